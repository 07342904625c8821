/*
 * Opens a document through the shared helper and holds the returned value until the handler ends.
 */
#include "scenarios/word/open_document.h"

#include "word/open_sample_document.h"

namespace scenarios {

void Button1Click(oleserver::WordApplication& WordApplication1, oleserver::WordDocument& WordDocument1) {
    const word::SampleDocument sample = word::OpenSampleDocument(WordApplication1, WordDocument1, "3.doc");
}

} // namespace scenarios
