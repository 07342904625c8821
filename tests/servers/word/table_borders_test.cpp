// The grid and the shading of tables as files carry them: written so that
// other word processors draw what this one draws, and read back.
#include "servers/word/document.h"
#include "servers/word/document_model.h"
#include "servers/word/table_editing.h"
#include "word_test_support.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTextTable>

namespace wordservertest {
namespace {

// Builds a table through the automation interface and checks it in three places: the bytes of the
// saved file, the Qt table of the reopened document, and the page another program makes of it.
class TableBorders : public WordTest {
protected:
    // A 3 x 2 table under a line of text, its second row shaded 20 per cent.
    ComPtr<IDispatch> shadedTable() {
        // The line has 15 letters and spaces and one paragraph mark, 16 positions in all, so the
        // range from 16 to 16 below is the start of the empty paragraph after it.
        auto document = documentWith(u"Above the table\r");
        Variant empty;
        auto table = callObject(getObject(document.get(), "Tables").get(), "Add",
                                {Variant(range(document.get(), 16, 16)), Variant(3), Variant(2),
                                 Variant::byRef(&empty), Variant::byRef(&empty)});
        auto row = callObject(getObject(table.get(), "Rows").get(), "Item", {Variant(2)});
        put(getObject(row.get(), "Shading").get(), "Texture", Variant(200));
        // Cells are counted row by row: 3 gives row (3 + 1) / 2 = 2 and column 2 - 1 = 1, 4 gives
        // row 2 and column 2 - 0 = 2.
        for (int cell = 1; cell <= 6; ++cell)
            put(getObject(
                    callObject(table.get(), "Cell", {Variant((cell + 1) / 2), Variant(2 - cell % 2)}).get(),
                    "Range")
                    .get(),
                "Text", Variant(u"cell"));
        return document;
    }
    // A caller may pass the pointer of a temporary document, which lives until the whole call
    // expression ends and so outlasts SaveAs.
    QString saved(IDispatch* document, const char* name) {
        const QString path = folder() + "/" + name;
        call(document, "SaveAs", {Variant(path.toStdU16String())});
        return path;
    }
    // Goes past the automation interface to the text engine, where the grid and the shading can be
    // read from Qt's own table. Gives null for a document without tables. The table belongs to the
    // engine, so the caller must not delete it.
    static QTextTable* firstTable(IDispatch* document) {
        auto& engine = dynamic_cast<wordserver::Document*>(document)->model().engine();
        auto tables = wordserver::documentTables(engine);
        return tables.empty() ? nullptr : tables.front();
    }
};

TEST_F(TableBorders, EveryCellIsWrittenWithTheLinesItIsDrawnWithAndReadBackSo) {
    const QString path = saved(shadedTable().get(), "grid.doc");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // The name ends in .doc, yet the content is RTF, so its control words can be counted as bytes.
    // One match is one cell with its top, left, bottom and right lines in that order, each 10
    // twips or half a point wide; 3 rows of 2 cells make 6.
    EXPECT_EQ(written.count("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                            "\\clbrdrr\\brdrs\\brdrw10"),
              6);
    // RTF gives shading in hundredths of a per cent and Texture in tenths, so 200 is written as
    // 2000, once for each of the two cells in the shaded row.
    EXPECT_EQ(written.count("\\clshdng2000"), 2);

    auto reread = open(path);
    QTextTable* table = firstTable(reread.get());
    ASSERT_NE(table, nullptr);
    EXPECT_GT(table->format().border(), 0);
    // cellAt counts from 0, so its row 1 is the one shaded as row 2. The row above shows that the
    // shading did not spread.
    EXPECT_EQ(wordserver::cellTexture(table->cellAt(1, 0)), 200);
    EXPECT_EQ(wordserver::cellTexture(table->cellAt(0, 0)), 0);

    // A file whose cells have no lines gives a table without a grid, and
    // writes it back so.
    auto plain =
        open(writeFile("plain.doc", "{\\rtf1\\ansi\\trowd\\clbrdrt\\brdrnone\\clbrdrb\\brdrw0\\cellx2000"
                                    "\\pard\\intbl x\\cell\\row\\pard\\par}"));
    // The file states a missing line in two ways, \brdrnone at the top and a width of 0 at the
    // bottom, and neither may bring a grid.
    ASSERT_NE(firstTable(plain.get()), nullptr);
    EXPECT_EQ(firstTable(plain.get())->format().border(), 0);
    QFile again(saved(plain.get(), "plain-again.doc"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_TRUE(again.readAll().contains("\\clbrdrt\\brdrnone"));

    // A file that says nothing of borders keeps the grid this program draws.
    auto silent = open(
        writeFile("silent.doc", "{\\rtf1\\ansi\\trowd\\cellx2000\\pard\\intbl x\\cell\\row\\pard\\par}"));
    EXPECT_GT(firstTable(silent.get())->format().border(), 0);
}

TEST_F(TableBorders, TexturesAreDrawnAsTheGreyTheyStandFor) {
    struct Shade {
        int texture;
        int grey;
    };
    // Black is mixed in by tenths of a per cent and the fraction is dropped: 50 gives 255 * 0.95 =
    // 242.25, so 242, and 500 gives 127.5, so 127.
    for (const Shade shade : {Shade{50, 242}, Shade{200, 204}, Shade{500, 127}, Shade{1000, 0}}) {
        const QBrush brush = wordserver::textureBrush(shade.texture);
        EXPECT_EQ(brush.style(), Qt::SolidPattern) << shade.texture;
        EXPECT_EQ(brush.color(), QColor(shade.grey, shade.grey, shade.grey)) << shade.texture;
    }
    // Texture 0 must give no brush rather than a white one, so that nothing is painted behind the
    // cell.
    EXPECT_EQ(wordserver::textureBrush(0).style(), Qt::NoBrush);
}

// Another word processor reads the saved file: its HTML shows a line on
// every side of every cell and the shaded row in light grey.
TEST_F(TableBorders, AnotherWordProcessorDrawsTheGridAndTheShading) {
    const QString path = saved(shadedTable().get(), "for-others.rtf");
    QProcess office;
    office.setProgram(QStringLiteral("soffice"));
    // A profile of its own keeps this run apart from the user's settings and from an soffice
    // already running with them.
    office.setArguments({QStringLiteral("-env:UserInstallation=file://") + folder() + "/office-profile",
                         QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("html"),
                         QStringLiteral("--outdir"), folder() + "/html", path});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), folder());
    office.setProcessEnvironment(environment);
    office.start();
    ASSERT_TRUE(office.waitForStarted(20000)) << "soffice cannot be started: scripts/setup.sh installs it";
    ASSERT_TRUE(office.waitForFinished(120000)) << "soffice did not finish";
    // The page takes its name from the input, for-others.rtf becoming for-others.html. If no page
    // was written, the test stops here and shows what soffice reported.
    QFile html(folder() + "/html/for-others.html");
    ASSERT_TRUE(html.open(QIODevice::ReadOnly)) << office.readAllStandardError().toStdString();
    const QString page = QString::fromUtf8(html.readAll());

    const QRegularExpression cell(QStringLiteral("<td[^>]*>"));
    int cells = 0;
    int grey = 0;
    for (auto found = cell.globalMatch(page); found.hasNext();) {
        const QString tag = found.next().captured(0);
        ++cells;
        // Equal sides may be written as one shorthand or side by side; in the second form the top
        // and bottom lines are looked for.
        const bool lined = tag.contains(QStringLiteral("border: 1px solid")) ||
                           (tag.contains(QStringLiteral("border-top: 1px solid")) &&
                            tag.contains(QStringLiteral("border-bottom: 1px solid")));
        EXPECT_TRUE(lined) << "a cell without its lines: " << tag.toStdString();
        // Texture 200 leaves 255 * 0.8 = 204, which is cc in hexadecimal, for red, green and blue
        // alike.
        if (tag.contains(QStringLiteral("#cccccc"), Qt::CaseInsensitive))
            ++grey;
    }
    EXPECT_EQ(cells, 6);
    EXPECT_EQ(grey, 2) << "the shaded row is not light grey";
}

} // namespace
} // namespace wordservertest
