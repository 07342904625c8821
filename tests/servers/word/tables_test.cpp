/*
 * Drives tables through late-bound calls, as an automation client would, and checks the document's
 * text, the selection and the cell properties that result. Tests type their starting text, add a
 * table over a range and then fetch cells by row and column, both counted from 1. In the text a
 * table shows as \a marks, one closing each cell and one more closing each row, so a table of one
 * cell reads as \a\a. Error cases look for the part of the message that tells the client what was
 * wrong.
 */
#include "word_test_support.h"

namespace wordservertest {
namespace {

class Tables : public WordTest {
protected:
    // The last two arguments are references to an empty Variant, which has to outlive the call and
    // is therefore a local here.
    ComPtr<IDispatch> addTable(IDispatch* document, int start, int end, int rows, int columns) {
        Variant empty;
        return callObject(getObject(document, "Tables").get(), "Add",
                          {Variant(range(document, start, end)), Variant(rows), Variant(columns),
                           Variant::byRef(&empty), Variant::byRef(&empty)});
    }
    ComPtr<IDispatch> cellRange(IDispatch* table, int row, int column) {
        return getObject(callObject(table, "Cell", {Variant(row), Variant(column)}).get(), "Range");
    }
};

TEST_F(Tables, AddPutsTheTableInPlaceOfTheRange) {
    struct Row {
        const char* label;
        const char16_t* text;
        int start;
        int end;
        const char16_t* expected;
    };
    // The first row deletes "cd" and splits the paragraph: "ab" gets its own mark, then come the
    // two table marks, then "ef". At a paragraph's end the existing mark is used, so no empty
    // paragraph appears before the table, while an empty paragraph already at the range stays
    // after it. No mark is expected for the last paragraph of the document.
    const Row rows[] = {
        {"a range's text is replaced", u"abcdef", 2, 4, u"ab\r\a\aef"},
        {"inside a paragraph it splits it", u"abcdef", 3, 3, u"abc\r\a\adef"},
        {"at a paragraph's end it follows it", u"abc\rdef", 3, 3, u"abc\r\a\adef"},
        {"after the last paragraph", u"abc", 3, 3, u"abc\r\a\a"},
        {"at a paragraph's start it precedes it", u"abc\rdef", 4, 4, u"abc\r\a\adef"},
        {"an empty paragraph follows it", u"abc\r\rdef", 4, 4, u"abc\r\a\a\rdef"},
        {"at the very start", u"abc", 0, 0, u"\a\aabc"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // Each case gets a new document, so a table left by the one before cannot upset the count
        // of 1.
        auto document = documentWith(row.text);
        addTable(document.get(), row.start, row.end, 1, 1);
        EXPECT_EQ(documentText(document.get()), row.expected);
        EXPECT_EQ(getInteger(getObject(document.get(), "Tables").get(), "Count"), 1);
    }
}

TEST_F(Tables, ARangeInsideATablePutsTheNewTableBeforeIt) {
    auto document = documentWith(u"abc\rdef");
    auto first = addTable(document.get(), 4, 4, 2, 2);
    // The word marks this table, so that it can be recognised later when its place in the list has
    // changed.
    put(cellRange(first.get(), 2, 2).get(), "Text", Variant(u"old"));
    const int inside = getInteger(cellRange(first.get(), 2, 2).get(), "Start");
    // The range covers the "o" of "old". The new table must neither nest in the cell nor replace
    // that letter, unlike a range in plain text.
    auto second = addTable(document.get(), inside, inside + 1, 1, 3);
    auto tables = getObject(document.get(), "Tables");
    EXPECT_EQ(getInteger(tables.get(), "Count"), 2);
    // Tables are listed by their place in the document, not by age: the newer one, with 3 columns,
    // comes first.
    auto listedFirst = callObject(tables.get(), "Item", {Variant(1)});
    EXPECT_EQ(getInteger(getObject(listedFirst.get(), "Columns").get(), "Count"), 3);
    auto listedSecond = callObject(tables.get(), "Item", {Variant(2)});
    EXPECT_EQ(getText(cellRange(listedSecond.get(), 2, 2).get(), "Text"), u"old");
    std::string failure = failureOf(tables.get(), "Item", {Variant(3)});
    EXPECT_NE(failure.find("there are 2 tables"), std::string::npos) << failure;
}

// The selection stands exactly where the table goes. Afterwards it must be an insertion point in
// the first cell, which is why both Start and End are compared.
TEST_F(Tables, TheSelectionInsideTheRangeMovesToTheFirstCell) {
    auto document = documentWith(u"abc\rdef");
    call(range(document.get(), 3, 3).get(), "Select");
    auto table = addTable(document.get(), 3, 3, 2, 2);
    const int firstCell = getInteger(cellRange(table.get(), 1, 1).get(), "Start");
    EXPECT_EQ(getInteger(selection().get(), "Start"), firstCell);
    EXPECT_EQ(getInteger(selection().get(), "End"), firstCell);

    // A selection elsewhere only follows the edit.
    call(range(document.get(), 1, 2).get(), "Select");
    addTable(document.get(), 0, 0, 1, 1);
    // The new table stands before the selected letter and shifts its position, so the text is
    // compared instead of the numbers.
    EXPECT_EQ(getText(selection().get(), "Text"), u"b");
}

TEST_F(Tables, MoveRightGoesThroughTheCellsInRowOrder) {
    auto document = documentWith(u"text");
    auto table = addTable(document.get(), 4, 4, 2, 2);
    put(cellRange(table.get(), 1, 2).get(), "Text", Variant(u"b"));
    put(cellRange(table.get(), 2, 1).get(), "Text", Variant(u"c"));
    call(callObject(table.get(), "Cell", {Variant(1), Variant(1)}).get(), "Select");
    // From cell (1, 1) the steps lead to (1, 2), then over the row's end to (2, 1), then to (2,
    // 2), which was left empty. Each step selects the content of the cell it reaches.
    const char16_t* expected[] = {u"b", u"c", u""};
    for (const char16_t* text : expected) {
        EXPECT_EQ(callNamed(selection().get(), "MoveRight", {{"Unit", Variant(12)}}).i4(), 1);
        EXPECT_EQ(getText(selection().get(), "Text"), text);
    }
    // The last cell is empty, so its text could not show whether the selection moved; its start
    // position can. The result is the number of steps made, hence 0 at the end of the table.
    const int last = getInteger(selection().get(), "Start");
    EXPECT_EQ(callNamed(selection().get(), "MoveRight", {{"Unit", Variant(12)}}).i4(), 0) << "the last cell";
    EXPECT_EQ(getInteger(selection().get(), "Start"), last);
    EXPECT_EQ(call(selection().get(), "MoveLeft", {Variant(12)}).i4(), 1);
    EXPECT_EQ(getText(selection().get(), "Text"), u"c");

    // Outside the table the same method moves by characters with unit 1, here from position 1 by 2
    // to position 3, but refuses to move by cells with unit 12.
    call(range(document.get(), 1, 1).get(), "Select");
    EXPECT_EQ(call(selection().get(), "MoveRight", {Variant(1), Variant(2)}).i4(), 2);
    EXPECT_EQ(getInteger(selection().get(), "Start"), 3);
    std::string failure = failureOf(selection().get(), "MoveRight", {Variant(12)});
    EXPECT_NE(failure.find("not in a table"), std::string::npos) << failure;
}

TEST_F(Tables, RowsColumnsCellsAndShading) {
    auto document = documentWith(u"text");
    auto table = addTable(document.get(), 4, 4, 3, 4);
    auto rows = getObject(table.get(), "Rows");
    auto columns = getObject(table.get(), "Columns");
    EXPECT_EQ(getInteger(rows.get(), "Count"), 3);
    EXPECT_EQ(getInteger(columns.get(), "Count"), 4);

    // The shaded column and the shaded row cross in cell (3, 4), which must still read 200 and not
    // a sum.
    put(getObject(callObject(columns.get(), "Item", {Variant(4)}).get(), "Shading").get(), "Texture",
        Variant(200));
    put(getObject(callObject(rows.get(), "Item", {Variant(3)}).get(), "Shading").get(), "Texture",
        Variant(200));
    auto texture = [&](int row, int column) {
        return getInteger(
            getObject(callObject(table.get(), "Cell", {Variant(row), Variant(column)}).get(), "Shading")
                .get(),
            "Texture");
    };
    EXPECT_EQ(texture(1, 4), 200);
    EXPECT_EQ(texture(3, 1), 200);
    EXPECT_EQ(texture(3, 4), 200);
    EXPECT_EQ(texture(1, 1), 0);
    // Row 1 holds the textures 0, 0, 0 and 200. No single number fits a mixed row, so 9999999
    // comes back.
    EXPECT_EQ(
        getInteger(getObject(callObject(rows.get(), "Item", {Variant(1)}).get(), "Shading").get(), "Texture"),
        9999999);

    // A cell's range covers its content only; replacing it keeps the cell.
    auto cell = cellRange(table.get(), 2, 3);
    // The same range object is written twice: after the first write it must cover "MaTriX", or the
    // second would add to the old text. The empty neighbour and the unchanged column count show
    // that the cell's end mark survived.
    put(cell.get(), "Text", Variant(u"MaTriX"));
    put(cell.get(), "Text", Variant(u"again"));
    EXPECT_EQ(getText(cellRange(table.get(), 2, 3).get(), "Text"), u"again");
    EXPECT_EQ(getText(cellRange(table.get(), 2, 4).get(), "Text"), u"");
    EXPECT_EQ(getInteger(columns.get(), "Count"), 4);

    std::string failure = failureOf(table.get(), "Cell", {Variant(4), Variant(1)});
    EXPECT_NE(failure.find("3 rows and 4 columns"), std::string::npos) << failure;
    // The property flag makes failureOf assign the value instead of calling a method. The message
    // must repeat the refused value.
    failure = failureOf(getObject(callObject(rows.get(), "Item", {Variant(1)}).get(), "Shading").get(),
                        "Texture", {Variant(1001)}, com::DISPATCH_PROPERTYPUT);
    EXPECT_NE(failure.find("1001"), std::string::npos) << failure;
    failure = failureOf(columns.get(), "Item", {Variant(5)});
    EXPECT_NE(failure.find("there are 4 columns"), std::string::npos) << failure;
}

} // namespace
} // namespace wordservertest
