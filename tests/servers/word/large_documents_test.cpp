// Large documents: a file is laid out after it is read, with the pages a
// layout made at once would give, and bookmarks are found by name among
// many.
#include "servers/word/bookmark_list.h"
#include "servers/word/document.h"
#include "servers/word/document_model.h"
#include "servers/word/page_layout.h"
#include "word_test_support.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <memory>

namespace wordservertest {
namespace {

QByteArray rtf(const QByteArray& body) {
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24\n" + body + "}";
}

QByteArray prose(int length) {
    const QByteArray sentence = "The quick brown fox jumps over the lazy dog again and again. ";
    QByteArray text;
    while (text.size() < length)
        text += sentence;
    text.truncate(length);
    return text;
}

// The pages and lines of `engine` laid out afresh, all at once, on the same
// pages.
std::pair<int, int> laidOutAtOnce(const QTextDocument& engine) {
    const std::unique_ptr<QTextDocument> copy(engine.clone());
    copy->setDefaultFont(engine.defaultFont());
    copy->setDocumentMargin(engine.documentMargin());
    copy->setPageSize(engine.pageSize());
    const int pages = copy->pageCount();
    int lines = 0;
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next())
        if (!block.text().isEmpty())
            lines += block.layout()->lineCount();
    return {pages, lines};
}

class LargeDocuments : public WordTest {};

// `count` paragraphs of 600 characters, every tenth in bold.
QByteArray paragraphs(int count) {
    QByteArray body;
    for (int i = 0; i < count; ++i)
        body += (i % 10 == 0 ? "{\\b " : "{") + prose(600) + "}\\par\n";
    return body;
}

TEST_F(LargeDocuments, AFileIsLaidOutAsTheSameTextLaidOutAtOnce) {
    const struct {
        const char* name;
        QString path;
    } files[] = {
        {"3.doc", samplePath("3.doc")},
        {"opit.doc", samplePath("opit.doc")},
        {"tables.doc", samplePath("tables.doc")},
        {"one long paragraph", writeFile("paragraph.doc", rtf(prose(300000) + "\\par\n"))},
        {"many paragraphs", writeFile("paragraphs.doc", rtf(paragraphs(300)))},
        {"its own page setup",
         writeFile("setup.doc", rtf("\\paperw8000\\paperh6000\\margl1000\\margr1000\\margt900\\margb900\n" +
                                    paragraphs(30)))},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const ComPtr<IDispatch> document = open(file.path);
        const QTextDocument& engine = static_cast<wordserver::Document*>(document.get())->model().engine();
        const wordserver::DocumentModel& model = static_cast<wordserver::Document*>(document.get())->model();
        const int pages = call(document.get(), "ComputeStatistics", {Variant(2)}).i4();
        const int lines = call(document.get(), "ComputeStatistics", {Variant(1)}).i4();
        EXPECT_EQ(engine.pageSize(), wordserver::PageLayout::of(model.pageSettings()).textArea.size())
            << "the pages are not the file's";
        EXPECT_EQ(std::make_pair(pages, lines), laidOutAtOnce(engine));
        EXPECT_EQ(get(document.get(), "Saved").boolean(), com::VARIANT_TRUE) << "reading left a change";
        EXPECT_EQ(engine.availableUndoSteps(), 0) << "reading left something to undo";
        call(document.get(), "Close", {Variant(0)});
    }
}

// Nothing is laid out until pages are asked for: edits and a page setup
// made before then give the pages a layout made at once would, and so do
// edits made after.
TEST_F(LargeDocuments, ADocumentIsLaidOutOnceItsPagesAreAskedFor) {
    const ComPtr<IDispatch> document = open(writeFile("later.doc", rtf(paragraphs(40))));
    const wordserver::DocumentModel& model = static_cast<wordserver::Document*>(document.get())->model();
    const QTextDocument& engine = model.engine();
    const auto linesLaidOut = [&] {
        int lines = 0;
        for (QTextBlock block = engine.begin(); block.isValid(); block = block.next())
            lines += block.layout() ? block.layout()->lineCount() : 0;
        return lines;
    };
    const ComPtr<IDispatch> content = getObject(document.get(), "Content");
    call(content.get(), "InsertAfter", {Variant(u"\r" + std::u16string(3000, u'w'))});
    call(content.get(), "InsertBefore", {Variant(u"A first paragraph.\r")});
    put(getObject(document.get(), "PageSetup").get(), "TopMargin", Variant(200.0f));
    EXPECT_FALSE(model.isLaidOut());
    EXPECT_EQ(linesLaidOut(), 0) << "an edit laid its paragraph out before any page was asked for";

    const auto pagesAndLines = [&] {
        return std::make_pair(call(document.get(), "ComputeStatistics", {Variant(2)}).i4(),
                              call(document.get(), "ComputeStatistics", {Variant(1)}).i4());
    };
    const auto asked = pagesAndLines();
    EXPECT_TRUE(model.isLaidOut());
    EXPECT_EQ(engine.pageSize(), wordserver::PageLayout::of(model.pageSettings()).textArea.size());
    EXPECT_EQ(asked, laidOutAtOnce(engine));
    EXPECT_GT(asked.first, 1);

    call(content.get(), "InsertAfter", {Variant(u"\r" + std::u16string(5000, u'v'))});
    put(getObject(document.get(), "PageSetup").get(), "BottomMargin", Variant(150.0f));
    const auto after = pagesAndLines();
    EXPECT_EQ(after, laidOutAtOnce(engine));
    EXPECT_GT(after.first, asked.first);
    call(document.get(), "Close", {Variant(0)});
}

TEST_F(LargeDocuments, AFileThatFailsToReadLeavesNoDocument) {
    const QString broken = writeFile("broken.doc", "{\\rtf1 " + prose(5000) + "{\\b unclosed");
    EXPECT_FALSE(
        failureOf(getObject(application(), "Documents").get(), "Open", openArguments(broken)).empty());
    EXPECT_EQ(getInteger(getObject(application(), "Documents").get(), "Count"), 0);
}

TEST(BookmarkListOfMany, FindsEachByNameWhateverItsCaseAndListsThemInOrder) {
    QTextDocument engine;
    QTextCursor(&engine).insertText(QString(20000, u'x'));
    wordserver::BookmarkList list(engine);
    constexpr int count = 5000;
    for (int i = count - 1; i >= 0; --i)
        list.add(QStringLiteral("Mark%1").arg(i, 4, 10, QLatin1Char('0')), i * 4, i * 4 + 2);
    for (int i : {0, 1, 2500, count - 1}) {
        const QString name = QStringLiteral("mARK%1").arg(i, 4, 10, QLatin1Char('0'));
        ASSERT_TRUE(list.exists(name)) << name.toStdString();
        EXPECT_EQ(list.find(name)->start(), i * 4);
        EXPECT_EQ(list.entry(name)->name, QStringLiteral("Mark%1").arg(i, 4, 10, QLatin1Char('0')));
    }
    EXPECT_FALSE(list.exists(QStringLiteral("Mark5000")));

    // The same name in another case moves the bookmark and renames it.
    list.add(QStringLiteral("MARK0007"), 1, 3);
    EXPECT_EQ(list.entry(QStringLiteral("mark0007"))->name, QStringLiteral("MARK0007"));
    EXPECT_EQ(list.find(QStringLiteral("mark0007"))->start(), 1);

    list.add(QStringLiteral("_hidden"), 0, 1);
    const auto& byName = list.listed();
    ASSERT_EQ(byName.size(), std::size_t{count});
    EXPECT_EQ(byName.front()->name, QStringLiteral("Mark0000"));
    EXPECT_EQ(byName.back()->name, QStringLiteral("Mark4999"));
    list.setShowHidden(true);
    EXPECT_EQ(list.listed().size(), std::size_t{count + 1});
    EXPECT_EQ(list.listed().front()->name, QStringLiteral("_hidden"));

    list.remove(QStringLiteral("mark2500"));
    EXPECT_FALSE(list.exists(QStringLiteral("Mark2500")));
    ASSERT_EQ(list.listed().size(), std::size_t{count});
    EXPECT_EQ(list.listed()[2501]->name, QStringLiteral("Mark2501"));
    list.add(QStringLiteral("Mark2500a"), 0, 0);
    EXPECT_EQ(list.listed()[2501]->name, QStringLiteral("Mark2500a"));
    EXPECT_EQ(list.all().size(), std::size_t{count + 1});
}

TEST(BookmarkListOfMany, ByLocationFollowsTheEditsThatMoveThem) {
    QTextDocument engine;
    // Characters all different, so that an edit made past the model is
    // found where it was made.
    QString text;
    for (int index = 0; index < 100; ++index)
        text += QChar(u'A' + index);
    QTextCursor(&engine).insertText(text);
    wordserver::BookmarkList list(engine);
    list.add(QStringLiteral("late"), 50, 52);
    list.add(QStringLiteral("early"), 10, 12);
    list.add(QStringLiteral("between"), 30, 31);
    list.setDefaultSorting(1);
    auto names = [&] {
        QStringList shown;
        for (const auto* entry : list.listed())
            shown << entry->name;
        return shown.join(u' ').toStdString();
    };
    EXPECT_EQ(names(), "early between late");
    // Deleting what lies between them brings two to one place: there they
    // are in the order of their names.
    QTextCursor cut(&engine);
    cut.setPosition(9);
    cut.setPosition(53, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    EXPECT_EQ(names(), "between early late");
    list.add(QStringLiteral("first"), 0, 1);
    list.add(QStringLiteral("last"), 40, 41);
    EXPECT_EQ(names(), "first between early late last");
    list.remove(QStringLiteral("EARLY"));
    EXPECT_EQ(names(), "first between late last");
    list.add(QStringLiteral("early"), 9, 9);
    list.setDefaultSorting(0);
    EXPECT_EQ(names(), "between early first last late");
    list.add(QStringLiteral("after"), 60, 61);
    EXPECT_EQ(names(), "after between early first last late");
}

// A window's text is read from where the document keeps it, a character at
// a time for a short window and a piece at a time for a long one; either way
// it is the document's own characters, formatting runs and paragraph ends
// included.
TEST_F(LargeDocuments, AWindowReadsTheDocumentsCharactersWhereverItLies) {
    const QByteArray longRun = prose(5000);
    const QByteArray body = "{\\b Bold} plain {\\i italic} " + longRun + " {\\b end}\\par\n" + prose(600) +
                            "\\par\n{\\b " + prose(300) + "}\\par\nlast";
    const ComPtr<IDispatch> document = open(writeFile("windows.rtf", rtf(body)));
    const auto wide = [](const QByteArray& text) { return std::u16string(text.begin(), text.end()); };
    const std::u16string paragraphs[] = {
        u"Bold plain italic " + wide(longRun) + u" end",
        wide(prose(600)),
        wide(prose(300)),
        u"last",
    };
    std::u16string expected;
    for (const auto& paragraph : paragraphs)
        expected += (expected.empty() ? u"" : u"\r") + paragraph;
    ASSERT_EQ(documentText(document.get()), expected);
    const int firstEnd = static_cast<int>(paragraphs[0].size());
    const struct {
        int start;
        int end;
    } windows[] = {
        {0, 7},                           // across formatting runs
        {2000, 2007},                     // inside the long run
        {2000, 2500},                     // a long window, a small part of its piece
        {firstEnd - 3, firstEnd + 4},     // across a paragraph's end
        {firstEnd - 400, firstEnd + 400}, // a long window across it
        {10, firstEnd + 700},             // most of two paragraphs and all of a third
        {static_cast<int>(expected.size()) - 5, static_cast<int>(expected.size())}, // the last
    };
    for (const auto& window : windows)
        EXPECT_EQ(getText(range(document.get(), window.start, window.end).get(), "Text"),
                  expected.substr(window.start, window.end - window.start))
            << window.start << " to " << window.end;
}

} // namespace
} // namespace wordservertest
