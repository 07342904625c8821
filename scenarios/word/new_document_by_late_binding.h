#pragma once

namespace scenarios {

// "New doc + table + save doc (OleVariant)": a new document with two lines,
// a 5 x 3 table and the bookmark "klop", saved as ProgramFolder +
// "sample.doc"; every call by member name, on a Word of its own finding.
void Button2Click();

} // namespace scenarios
