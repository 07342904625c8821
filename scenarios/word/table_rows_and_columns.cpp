/*
 * Opens a document, adds a table at fixed character positions, reports the size of the document's
 * first table on a button, then fills and shades that table. The last steps work through Word's
 * selection, so a cell is selected before them.
 */
#include "scenarios/word/table_rows_and_columns.h"

#include "platform/typelib/word_library.h"
#include "word/application.h"
#include "word/open_sample_document.h"

#include <string>

namespace scenarios {

// The first table is always Tables, then Item 1, fetched afresh; the table
// that Add returns is only held.
void Button10Click(oleserver::WordApplication& WordApplication1, oleserver::WordDocument& WordDocument1,
                   vcl::Button& Button10) {
    namespace constants = typelib::word::constants;

    const word::SampleDocument sample =
        word::OpenSampleDocument(WordApplication1, WordDocument1, "tables.doc");
    word::application(WordApplication1).setVisible(true);

    // Positions count characters from 0, so the document has to reach at least 292.
    com::Variant rangeStart = 290;
    com::Variant rangeEnd = 292;
    const word::Range range = word::document(WordDocument1).Range(rangeStart, rangeEnd);
    // Never assigned: the empty value, for both behaviour arguments.
    com::Variant EmptyValue;
    const word::Table added =
        word::document(WordDocument1).Tables().Add(range, 10, 6, EmptyValue, EmptyValue);

    // Read after the add. The counts are 10 rows and 6 columns when the new table is the first in
    // the document; a table standing before it is counted and edited instead.
    const std::int32_t columnCount = word::document(WordDocument1).Tables().Item(1).Columns().Count();
    const std::int32_t rowCount = word::document(WordDocument1).Tables().Item(1).Rows().Count();
    // The caption is extended and not replaced, so each click appends another " - Rows: ...,
    // Columns: ..." to it.
    Button10.setCaption(Button10.caption() + " - Rows: " + std::to_string(rowCount) +
                        ", Columns: " + std::to_string(columnCount));

    word::document(WordDocument1).Tables().Item(1).Cell(2, 2).Range().setText(u"MaTriX");
    // Column 6 and row 6 have to exist in the first table. They cross in cell (6, 6), which gets
    // the same texture twice.
    word::document(WordDocument1)
        .Tables()
        .Item(1)
        .Columns()
        .Item(6)
        .Shading()
        .setTexture(constants::wdTexture20Percent);
    word::document(WordDocument1)
        .Tables()
        .Item(1)
        .Rows()
        .Item(6)
        .Shading()
        .setTexture(constants::wdTexture20Percent);
    word::document(WordDocument1).Tables().Item(1).Cell(1, 2).Select();

    // Selection now means cell (1, 2). The text goes in before the font is set, so the font calls
    // work on the selection as the new text leaves it.
    word::application(WordApplication1).Selection().setText(u"xXx");
    word::application(WordApplication1).Selection().Font().setColor(constants::wdColorRed);
    word::application(WordApplication1).Selection().Font().setItalic(1);
    word::application(WordApplication1).Selection().Font().setSize(16.0f);
}

} // namespace scenarios
