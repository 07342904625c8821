/*
 * Checks the RTF reader and writer on document models, without comparing files by eye. A document
 * is built by member name, written, and read into a second model; describe turns both into text so
 * that one comparison covers runs, pictures, tables, frames, bookmarks and page. Small
 * hand-written bodies go through reread and describe to pin down single control words, and
 * malformed ones have to end in an RtfError. Files of other word processors are opened through the
 * application object or read straight into models.
 */
#include "servers/word/document.h"
#include "servers/word/document_file.h"
#include "servers/word/document_model.h"
#include "servers/word/font.h"
#include "servers/word/frame_editing.h"
#include "servers/word/layout_units.h"
#include "servers/word/rtf_reader.h"
#include "servers/word/rtf_writer.h"
#include "servers/word/table_editing.h"
#include "word_test_support.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <memory>
#include <vector>

namespace wordservertest {
namespace {

using wordserver::DocumentModel;

// Everything a file keeps of a document, written out so that two documents
// compare as texts.
std::string describe(const DocumentModel& model) {
    QString out;
    QTextStream stream(&out);
    // Markup characters are escaped first, then control units become visible signs, so a framed
    // "ab" prints as "#ab#" and paragraph marks do not break the line.
    stream << "text: "
           << model.text().toHtmlEscaped().replace(u'\r', u'|').replace(u'\a', u'#').replace(u'\x01', u'@')
           << "\n";
    const QTextDocument& engine = model.engine();
    // Runs are listed by position and length, so formatting that starts or ends one character off
    // already makes two descriptions differ.
    for (QTextBlock block = engine.begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            QTextFragment piece = fragment.fragment();
            QTextCharFormat format = piece.charFormat();
            stream << "run " << piece.position() << "+" << piece.length();
            if (format.isImageFormat()) {
                QTextImageFormat image = format.toImageFormat();
                const wordserver::Picture* picture = model.picture(image.name());
                // The displayed size goes out in twips, twenty to a point, the unit RTF measures
                // in: 52 points print as 1040. Rounding keeps floating-point noise out of the
                // comparison.
                stream << " picture " << qRound(wordserver::toPoints(image.width()) * 20) << "x"
                       << qRound(wordserver::toPoints(image.height()) * 20) << " twips";
                // Pixel size, kind and first pixel stand for the image data. A name with no stored
                // picture prints just the displayed size.
                if (picture)
                    stream << " " << picture->image.width() << "x" << picture->image.height() << " "
                           << picture->kind << " " << picture->image.pixel(0, 0);
            } else {
                QStringList families = format.fontFamilies().toStringList();
                // A run without a size of its own prints 12, so an unset size and an explicit 12
                // compare as equal.
                stream << " bold " << (format.fontWeight() >= QFont::Bold) << " italic "
                       << format.fontItalic() << " size "
                       << (format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : 12)
                       << " colour " << wordserver::colorValue(format) << " font "
                       << (families.isEmpty() ? QStringLiteral("-") : families.front());
            }
            stream << "\n";
        }
    for (QTextTable* table : wordserver::documentTables(engine)) {
        stream << "table at " << table->firstPosition() << " " << table->rows() << "x" << table->columns()
               << ":";
        for (int row = 0; row < table->rows(); ++row)
            for (int column = 0; column < table->columns(); ++column)
                stream << " " << wordserver::cellTexture(table->cellAt(row, column));
        stream << "\n";
    }
    for (QTextFrame* frame : wordserver::documentFrames(engine)) {
        auto settings = wordserver::frameSettings(*frame);
        stream << "frame at " << frame->firstPosition() << " " << settings.width << " " << settings.height
               << " " << settings.horizontalPosition << " " << settings.verticalPosition << " "
               << settings.horizontalDistanceFromText << " " << settings.verticalDistanceFromText << "\n";
    }
    auto bookmarks = model.bookmarks().all();
    // Sorted by name, so that the order in which bookmarks are stored does not count as a
    // difference.
    std::sort(bookmarks.begin(), bookmarks.end(),
              [](auto* left, auto* right) { return left->name < right->name; });
    for (const auto* entry : bookmarks)
        stream << "bookmark " << entry->name << " " << entry->range->start() << "-" << entry->range->end()
               << "\n";
    const auto& page = model.pageSettings();
    // The order is width, height, top, bottom, left, right, orientation, and the expected strings
    // of the control word rows rely on it. A width of 283.45 points prints as 5669.
    stream << "page " << qRound(page.pageWidth * 20) << " " << qRound(page.pageHeight * 20) << " "
           << qRound(page.topMargin * 20) << " " << qRound(page.bottomMargin * 20) << " "
           << qRound(page.leftMargin * 20) << " " << qRound(page.rightMargin * 20) << " " << page.orientation
           << "\n";
    return out.toStdString();
}

// Each call fills a model of its own, so nothing carries over from an earlier read; an RtfError
// passes through to the caller.
std::unique_ptr<DocumentModel> reread(const QByteArray& rtf) {
    auto model = std::make_unique<DocumentModel>();
    wordserver::readRtf(rtf, *model);
    return model;
}

class Rtf : public WordTest {
protected:
    DocumentModel& modelOf(IDispatch* document) {
        // Reaches behind the interface for the model, which works because the object lives in this
        // process. The cast gives null for an object of another class, so the argument has to be
        // one of the server's documents.
        return dynamic_cast<wordserver::Document*>(document)->model();
    }
};

TEST_F(Rtf, WritingAndReadingGiveTheSameDocument) {
    // The text mixes braces and a backslash, which are RTF syntax and have to be escaped, with a
    // tab, Cyrillic letters and an emoji that takes two UTF-16 units.
    auto document =
        documentWith(u"Heading\rПривет, {braces} and \\ back\tslash; emoji \U0001F600\rPlain end");
    auto font = [&](int start, int end) {
        return getObject(range(document.get(), start, end).get(), "Font");
    };
    put(font(9, 15).get(), "Bold", Variant(1));
    // Italic overlaps the bold range: 9 to 11 is bold, 11 to 15 both, 15 to 20 italic, so the
    // attributes have to begin and end independently.
    put(font(11, 20).get(), "Italic", Variant(1));
    // 16.5 points is 33 in the half-points of \fs, a size that whole points would lose.
    put(font(20, 28).get(), "Size", Variant(16.5f));
    put(font(20, 28).get(), "Color", Variant(0x3366CC));
    put(font(30, 34).get(), "Name", Variant(u"Liberation Sans"));

    // A table with text, shading and a bookmark in a cell.
    Variant empty;
    // "Heading" and its mark take 0 to 8, so the table goes in before the second paragraph. It
    // comes after the font calls, whose offsets count the text without a table.
    auto table = callObject(getObject(document.get(), "Tables").get(), "Add",
                            {Variant(range(document.get(), 8, 8)), Variant(3), Variant(2),
                             Variant::byRef(&empty), Variant::byRef(&empty)});
    auto cell = [&](int row, int column) {
        return callObject(table.get(), "Cell", {Variant(row), Variant(column)});
    };
    put(getObject(cell(1, 1).get(), "Range").get(), "Text", Variant(u"first cell"));
    put(getObject(cell(3, 2).get(), "Range").get(), "Text", Variant(u"last\rtwo lines"));
    put(getObject(callObject(getObject(table.get(), "Rows").get(), "Item", {Variant(2)}).get(), "Shading")
            .get(),
        "Texture", Variant(200));
    auto bookmarks = getObject(document.get(), "Bookmarks");
    // Cell (2, 1) has no text, so this bookmark is collapsed. The next two are nested, with
    // "point" lying inside "span".
    call(bookmarks.get(), "Add", {Variant(getObject(cell(2, 1).get(), "Range")), Variant(u"inCell")});
    call(bookmarks.get(), "Add", {Variant(range(document.get(), 2, 5)), Variant(u"span")});
    call(bookmarks.get(), "Add", {Variant(range(document.get(), 4, 4)), Variant(u"point")});

    // A frame with exact measures holding a picture, and an inline picture.
    call(getObject(document.get(), "Frames").get(), "Add", {Variant(range(document.get(), 0, 1))});
    auto frame = callObject(getObject(document.get(), "Frames").get(), "Item", {Variant(1)});
    put(frame.get(), "Width", Variant(104.0f));
    put(frame.get(), "Height", Variant(108.0f));
    put(frame.get(), "VerticalPosition", Variant(30.0f));
    put(frame.get(), "HorizontalPosition", Variant(-50.0f));
    put(frame.get(), "HorizontalDistanceFromText", Variant(10.0f));
    // 10.05 points is 201 twips, so whole points would lose it; the horizontal position of -50
    // needs its sign kept.
    put(frame.get(), "VerticalDistanceFromText", Variant(10.05f));
    QImage picture = testImage(40, 20);
    // describe prints this pixel, so its colour tells whether the image data came through.
    picture.setPixelColor(0, 0, QColor(250, 10, 10));
    clipboard_.setImage(picture);
    call(range(document.get(), 3, 5).get(), "Select");
    call(selection().get(), "Paste");
    // Read after the first paste, which has changed the length. Three units before the end is the
    // place in front of the word "end" in the last paragraph.
    const int end = getInteger(
        callObject(document.get(), "Range", {Variant::missing(), Variant::missing()}).get(), "End");
    call(range(document.get(), end - 3, end - 3).get(), "Select");
    call(selection().get(), "Paste");

    auto page = getObject(document.get(), "PageSetup");
    // 283.45 points is 5669 twips and the margin of 70.85 is 1417, both whole numbers that a file
    // can hold.
    put(page.get(), "PageWidth", Variant(283.45f));
    put(page.get(), "PageHeight", Variant(400.0f));
    put(page.get(), "Orientation", Variant(1));
    put(page.get(), "LeftMargin", Variant(70.85f));

    const DocumentModel& original = modelOf(document.get());
    const QByteArray written = wordserver::writeRtf(original);
    // Equal descriptions show that the reader understands the writer; equal bytes also cover what
    // describe does not print.
    auto read = reread(written);
    EXPECT_EQ(describe(*read), describe(original)) << written.toStdString();
    // Written again, the document reads the same bytes.
    EXPECT_EQ(wordserver::writeRtf(*read).toStdString(), written.toStdString());
}

TEST_F(Rtf, MalformedInputFailsWithADescription) {
    struct Row {
        const char* label;
        QByteArray data;
        const char* failure;
    };
    // In the second row two groups are opened and one is closed, hence one missing brace. In the
    // third, the brace is byte 0 and "\rtf1 text" fills 1 to 10, which puts the lone backslash at
    // 11.
    const Row rows[] = {
        {"not RTF", "hello", "does not start with {\\rtf"},
        {"unclosed group", "{\\rtf1 {\\b bold}", "1 closing brace is missing"},
        {"backslash at the end", "{\\rtf1 text\\", "a backslash ends the data at byte 11"},
        {"bad hex", "{\\rtf1 \\'zz}", "two hexadecimal digits"},
        {"cut hex", "{\\rtf1 \\'4", "two hexadecimal digits"},
        {"long word", "{\\rtf1 \\" + QByteArray(40, 'a') + "}", "longer than 32 letters"},
        {"long number", "{\\rtf1 \\fs123456789012}", "more than 10 digits"},
        {"binary beyond the data", "{\\rtf1 {\\pict\\bin999 ab}}", "\\bin announces more bytes"},
        {"deep nesting", "{\\rtf1 " + QByteArray(2000, '{'), "nest deeper than 1024"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        DocumentModel model;
        try {
            // A normal return counts as a failure. An exception of another type is not caught
            // below and fails the test as well.
            wordserver::readRtf(row.data, model);
            ADD_FAILURE() << "read without failing";
        } catch (const wordserver::RtfError& error) {
            EXPECT_NE(std::string(error.what()).find(row.failure), std::string::npos) << error.what();
        }
    }
}

TEST_F(Rtf, ControlWordsOfTheBodyTakeEffect) {
    // Lengths are clamped to 22 inches; a word whose parameter is required
    // does nothing without it.
    struct Row {
        const char* label;
        QByteArray body;
        const char* present;
        // A part the description must not contain; null skips the check.
        const char* absent = nullptr;
    };
    // 22 inches are 31680 twips, or 1584 points. Frame positions measured from the page are stored
    // relative to the margins: \posx400 is 20 points, less the default left margin of 90 gives
    // -70, and \posnegy-100000 is clamped to -1584, less the top margin of 72 gives -1656. Where
    // two anchor words conflict the later one counts, so \phmrg after \phpg leaves -200 twips at
    // -10 points. A height of -200 is taken as 10 points, \clshdng2500 reads as texture 250, and
    // \fs0 falls back to 12 points.
    const Row rows[] = {
        {"page words", "\\paperw40000\\paperh0\\margt-20\\margb100000\\margl30\\margr40\\landscape x\\par",
         "page 31680 16838 0 31680 30 40 1"},
        {"page words of a section",
         "\\pgwsxn100\\pghsxn200\\margtsxn1\\margbsxn2\\marglsxn3\\margrsxn4\\lndscpsxn x\\par",
         "page 100 200 1 2 3 4 1"},
        {"words without their parameter", "\\paperw\\margl\\posx\\fs x\\par",
         "page 11906 16838 1440 1440 1800 1800 0", "frame at"},
        {"a frame placed from the page",
         "\\pard\\phpg\\pvpg\\absw40000\\absh-200\\posx400\\posnegy-100000\\dfrmtxtx60\\dfrmtxty80 f\\par",
         "frame at 1 1584 10 -70 -1656 3 4"},
        {"a frame placed from the margin",
         "\\pard\\phpg\\phmrg\\pvpg\\pvpara\\posnegx-200\\posy300\\absw1000\\absh400 f\\par",
         "frame at 1 50 20 -10 15 0 0"},
        {"a position word alone frames", "\\pard\\posyil f\\par", "frame at 1 "},
        {"symbols", "\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\tab x\\par",
         "text: \u2014\u2013\u2022\u2018\u2019\u201C\u201D\tx"},
        {"a shaded table row",
         "\\trowd\\clshdng2500\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row\\pard x\\par",
         "table at 1 1x2: 250 0"},
        {"character words", "\\b\\i\\fs0 a\\b0\\i0\\fs40000 b\\plain c\\par",
         "run 0+1 bold 1 italic 1 size 12", "run 2+1 bold 1"},
        {"character words", "\\b\\i\\fs0 a\\b0\\i0\\fs40000 b\\plain c\\par",
         "run 1+1 bold 0 italic 0 size 1638"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string described = describe(*reread("{\\rtf1 " + row.body + "}"));
        EXPECT_NE(described.find(row.present), std::string::npos) << described;
        if (row.absent) {
            EXPECT_EQ(described.find(row.absent), std::string::npos) << described;
        }
    }
}

TEST_F(Rtf, ReadsWhatWordProcessorsWrite) {
    // Code pages, \u with its stand-ins, skipped destinations, fields and
    // group inheritance, as common writers produce them.
    const QByteArray data =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}"
        "{\\f1\\fswiss\\fcharset0 Arial{\\*\\falt Helvetica};}}"
        "{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}{\\info{\\title Title text}}"
        "{\\*\\generator Some writer;}\\paperw11906\\paperh16838\\margl1134\\margr850\\margt1134\\margb1134"
        "\\pard\\plain \\f0\\fs24 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 {\\b bold {\\i both} bold}\\par"
        "\\pard\\uc1\\u1058?\\u1077?\\u1082?\\u1089?\\u1090?:\\uc0\\u8212 \\cf1 red\\cf0  "
        "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}\\par"
        "{\\f1\\'e9}\\par}";
    auto model = reread(data);
    EXPECT_EQ(model->text().toStdString(),
              QString::fromUtf16(u"Привет bold both bold\rТекст:—red link\r\u00e9").toStdString());
    EXPECT_NEAR(model->pageSettings().leftMargin, 56.7, 1e-9);
    // 7 to 11 is the first "bold", and 12 to 16 is "both", whose group adds italic without passing
    // it back to the outer one.
    auto formats = model->formats(7, 11);
    ASSERT_FALSE(formats.empty());
    EXPECT_EQ(formats.front().fontWeight(), QFont::Bold);
    EXPECT_FALSE(formats.front().fontItalic());
    EXPECT_TRUE(model->formats(12, 16).front().fontItalic());
    // "red" takes 29 to 32, so the first run found from 30 is the coloured one. Red is the lowest
    // byte of the value, hence 255.
    EXPECT_EQ(wordserver::colorValue(model->formats(30, 33).front()), 255);

    // Control characters carry no text: U+0001 stands only for pictures.
    EXPECT_EQ(reread("{\\rtf1 a\\'01b\\u1?c\\'09d\\par}")->text().toStdString(), "abc\td");
}

// The format text typed at a position takes is the one a cursor placed
// there reads, at every position: inside and between formatting runs, at
// the start of a paragraph, in empty paragraphs, around pictures, tables
// and frames.
TEST_F(Rtf, TheFormatBeforeAPositionIsTheOneACursorThereReads) {
    const QString files[] = {samplePath("3.doc"), samplePath("opit.doc"), samplePath("tables.doc"),
                             fixturePath("abiword.rtf")};
    std::vector<std::unique_ptr<DocumentModel>> models;
    // Written by hand to have empty paragraphs at the start and in the middle, and a bold
    // paragraph mark with no text of its own.
    models.push_back(reread("{\\rtf1 \\par{\\b bold}\\par\\par{\\i italic} plain{\\b\\par}\\par end\\par}"));
    for (const QString& path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        models.push_back(reread(file.readAll()));
    }
    for (const auto& model : models) {
        SCOPED_TRACE(model->text().left(40).toStdString());
        QTextCursor cursor(&model->engine());
        // Includes end(), the place after the last character. The assertion ends the test at the
        // first mismatch and names the position.
        for (int position = 0; position <= model->end(); ++position) {
            cursor.setPosition(position);
            ASSERT_EQ(model->formatBefore(position), wordserver::textFormatOnly(cursor.charFormat()))
                << "at " << position;
        }
    }
}

TEST_F(Rtf, FilesOfOtherWordProcessorsReadWithTheirTextAndTables) {
    struct Row {
        const char* file;
        const char16_t* text;
        const char16_t* marked; // what the bookmark covers: LibreOffice keeps an anchor as a point
    };
    const Row rows[] = {
        // AbiWord ends its documents with empty paragraphs of its own.
        {"abiword.rtf",
         u"Report of the week\rThe first paragraph has bold words, italic words and a Cyrillic greeting: "
         u"Привет, мир.\r\aName\aCount\aNote\aApples\a12\afresh\a\rThe paragraph after the table "
         u"has a marked place in it.\r\r\r",
         u"a marked place"},
        {"libreoffice.rtf",
         u"Report of the week\rThe first paragraph has bold words, italic words and a Cyrillic "
         u"greeting: Привет, мир.\r\aName\aCount\aNote\aApples\a12\afresh\aThe paragraph after "
         u"the table has a marked place in it.",
         u""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        auto document = open(fixturePath(row.file));
        EXPECT_EQ(documentText(document.get()), row.text);
        auto tables = getObject(document.get(), "Tables");
        // Stops here when the table is missing, since the lookups below depend on it.
        ASSERT_EQ(getInteger(tables.get(), "Count"), 1);
        auto table = callObject(tables.get(), "Item", {Variant(1)});
        EXPECT_EQ(getInteger(getObject(table.get(), "Rows").get(), "Count"), 2);
        EXPECT_EQ(getInteger(getObject(table.get(), "Columns").get(), "Count"), 3);
        auto cellText = [&](int row, int column) {
            return getText(
                getObject(callObject(table.get(), "Cell", {Variant(row), Variant(column)}).get(), "Range")
                    .get(),
                "Text");
        };
        EXPECT_EQ(cellText(1, 3), u"Note");
        EXPECT_EQ(cellText(2, 2), u"12");
        const std::u16string text = row.text;
        // Offsets come from the expected text, so they fit the document as long as the text
        // comparison above holds. Four units stay within the first word: "bold", "ital", "firs".
        auto fontAt = [&](const char16_t* words) {
            const int at = static_cast<int>(text.find(words));
            return getObject(range(document.get(), at, at + 4).get(), "Font");
        };
        // A set attribute reads as -1 and a clear one as 0.
        EXPECT_EQ(getInteger(fontAt(u"bold words").get(), "Bold"), -1);
        EXPECT_EQ(getInteger(fontAt(u"italic words").get(), "Italic"), -1);
        EXPECT_EQ(getInteger(fontAt(u"first paragraph").get(), "Bold"), 0);
        auto mark = callObject(getObject(document.get(), "Bookmarks").get(), "Item", {Variant(u"mark")});
        EXPECT_EQ(getText(getObject(mark.get(), "Range").get(), "Text"), row.marked);
        // Both files place the start in front of the marked words, even where the bookmark itself
        // is empty.
        EXPECT_EQ(getInteger(mark.get(), "Start"), static_cast<int>(text.find(u"a marked place")));
    }
    std::string failure = failureOf(getObject(application(), "Documents").get(), "Open",
                                    openArguments(fixturePath("libreoffice-binary.doc")));
    EXPECT_NE(failure.find("libreoffice-binary.doc\" cannot be opened: it is a binary Word document"),
              std::string::npos)
        << failure;
}

} // namespace
} // namespace wordservertest
