/*
 * Runs the Word server the way an automation client does, calling members by name and checking the
 * documents, the files on disk and the wording of failures. Files are written to the test's own
 * folder, opened or saved through the server, and then read back, often after closing the
 * document, because opening a file that is already open returns the open document instead of
 * reading it. Subscribers and an observer note what the server reports as documents open and
 * close. Tests that need another user or a small disk skip themselves where these cannot be set
 * up.
 */
#include "file_hazards.h"
#include "platform/com/connection_point.h"
#include "platform/com/text.h"
#include "platform/typelib/word_library.h"
#include "servers/word/application_observer.h"
#include "word_test_support.h"

#include <QDir>
#include <QFile>
#include <chrono>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace wordservertest {
namespace {

// An event subscriber that notes which events arrive.
class EventRecorder : public com::Implements<com::IDispatch> {
public:
    // Events come in by number through Invoke, so the recorder has no names to look up.
    com::HRESULT GetIDsOfNames(const com::Guid&, std::span<const std::u16string>, com::Lcid,
                               std::span<com::DispId>) override {
        return com::E_NOTIMPL;
    }
    com::HRESULT Invoke(com::DispId member, const com::Guid&, com::Lcid, std::uint16_t,
                        const com::DispParams& params, Variant*, com::ExcepInfo*, std::uint32_t*) override {
        // The two lists grow together, so one index finds both an event and its argument count.
        // Only the count is kept, not the arguments, so the recorder holds on to no document.
        events.push_back(member);
        arguments.push_back(params.args.size());
        return com::S_OK;
    }
    std::vector<com::DispId> events;
    std::vector<std::size_t> arguments;
};

// Takes the usual steps of a COM subscription: ask the source for its container, find the
// connection point for the event interface, and hand it the recorder. The cookie is not passed on,
// so a caller cannot end the subscription.
ComPtr<EventRecorder> subscribe(IDispatch* source, const com::Guid& events) {
    auto container = ComPtr<IDispatch>(source).query<com::IConnectionPointContainer>();
    // These checks are EXPECT and not ASSERT, because gtest allows ASSERT only in functions that
    // return nothing.
    EXPECT_TRUE(container);
    ComPtr<com::IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(events, point.put()), com::S_OK);
    auto recorder = com::makeObject<EventRecorder>();
    std::uint32_t cookie = 0;
    EXPECT_EQ(point->Advise(recorder.get(), &cookie), com::S_OK);
    return recorder;
}

class Documents : public WordTest {};

// A zip container's local entry, stored uncompressed.
QByteArray zipEntry(const QByteArray& name, const QByteArray& content) {
    // Zip headers store numbers with the lowest byte first: little(20, 2) gives the bytes 0x14 and
    // 0x00.
    auto little = [](unsigned value, int bytes) {
        QByteArray out;
        for (int index = 0; index < bytes; ++index)
            out += char((value >> (8 * index)) & 0xFF);
        return out;
    };
    // The size is written twice, as packed and as unpacked size, which are equal for a stored
    // entry. The checksum stays zero and no central directory follows, so the entry serves for
    // recognising a container by its names and not for unpacking it.
    return QByteArray("PK\x03\x04", 4) + little(20, 2) + little(0, 2) + little(0, 2) + little(0, 4) +
           little(0, 4) + little(unsigned(content.size()), 4) + little(unsigned(content.size()), 4) +
           little(unsigned(name.size()), 2) + little(0, 2) + name + content;
}

TEST_F(Documents, OpenReadsRtfAndPlainTextAndRefusesWhatItCannotRead) {
    struct Row {
        const char* label;
        const char* name;
        QByteArray content;
        // Passed as the Format argument: the rows use 0 to let the server find the format out, 3
        // to insist on RTF and 4 to take the content as plain text.
        int format;
        const char16_t* text; // what the document reads, when it opens
        const char* failure;  // what the failure says, when it does not
    };
    // The content decides and not the extension. The byte 0xE9 alone is not valid UTF-8, so that
    // file is read as Western text, and both kinds of line end become a single carriage return.
    // Content with zero bytes is given its length, since a plain literal would end at the first
    // zero.
    const Row rows[] = {
        {"RTF", "a.doc", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello\\par World\\par}", 0,
         u"Hello\rWorld", nullptr},
        {"UTF-8 text", "b.txt", "\xd0\x9f\xd1\x80\xd0\xb8\r\nline\nend", 0, u"\u041f\u0440\u0438\rline\rend",
         nullptr},
        {"Western text", "c.txt", "caf\xe9", 0, u"caf\u00e9", nullptr},
        {"RTF read as text", "d.doc", "{\\rtf1 x}", 4, u"{\\rtf1 x}", nullptr},
        {"binary Word", "e.doc", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12), 0, nullptr,
         "binary Word document"},
        {"text as RTF", "f.doc", "plain", 3, nullptr, "does not start with {\\rtf"},
        {"broken RTF", "g.doc", "{\\rtf1 never closed", 0, nullptr, "closing brace is missing"},
        {"binary data", "h.bin", QByteArray("ab\0cd", 5), 0, nullptr, "binary data"},
        {"DOCX", "i.docx",
         zipEntry("[Content_Types].xml", "<Types/>") + zipEntry("word/document.xml", "<w:document/>"), 0,
         nullptr,
         "it is a DOCX (Office Open XML) document, which this program does not read; save it as RTF"},
        {"ODT named .doc", "j.doc",
         zipEntry("mimetype", "application/vnd.oasis.opendocument.text") + zipEntry("content.xml", "<x/>"), 0,
         nullptr, "it is an ODT (OpenDocument Text) document, which this program does not read"},
        {"other zip", "k.doc", zipEntry("notes.txt", "hello"), 0, nullptr, "binary data"},
    };
    auto documents = getObject(application(), "Documents");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        QString path = writeFile(QString::fromUtf8(row.name), row.content);
        auto arguments = openArguments(path);
        // Arguments go by position, and Format is the tenth.
        arguments[9] = Variant(row.format);
        if (row.text) {
            auto document = callObject(documents.get(), "Open", arguments);
            EXPECT_EQ(documentText(document.get()), row.text);
            EXPECT_EQ(getText(document.get(), "Name"), QString::fromUtf8(row.name).toStdU16String());
            EXPECT_TRUE(get(document.get(), "Saved").boolean());
        } else {
            std::string failure = failureOf(documents.get(), "Open", arguments);
            EXPECT_NE(failure.find(row.failure), std::string::npos) << failure;
            // The failure must name the file as well as the reason, so that a user can tell which
            // of several files was refused.
            EXPECT_NE(failure.find(path.toStdString()), std::string::npos) << failure;
        }
    }
    std::string missing = failureOf(documents.get(), "Open", openArguments(folder() + "/missing.doc"));
    EXPECT_NE(missing.find("missing.doc\" cannot be opened: there is no such file"), std::string::npos)
        << missing;
}

TEST_F(Documents, AnOpenFileIsNotReadAgain) {
    QString path = writeFile("same.doc", "{\\rtf1 original\\par}");
    auto first = open(path);
    // The unsaved insertion at the start is the marker: if the file were read again, the text
    // would be back to "original".
    put(range(first.get(), 0, 0).get(), "Text", Variant(u"changed "));
    // Another document becomes active here, so the checks below also show that opening an open
    // file brings its document to the front. The "./" in the path makes sure that files are
    // matched by place and not by spelling.
    newDocument();
    auto again = open(QDir(folder()).filePath("./same.doc"));
    EXPECT_EQ(again.get(), first.get());
    EXPECT_EQ(activeDocument().get(), first.get());
    EXPECT_EQ(documentText(again.get()), u"changed original");
    // The two are same.doc and the new document; the second Open added none.
    EXPECT_EQ(getInteger(getObject(application(), "Documents").get(), "Count"), 2);

    auto arguments = openArguments(path);
    arguments[6] = Variant(true); // Revert
    auto reverted = callObject(getObject(application(), "Documents").get(), "Open", arguments);
    EXPECT_EQ(documentText(reverted.get()), u"original");
    // Revert closes the old document and opens the file afresh, so a reference from before no
    // longer works and says why.
    std::string closed = failureOf(first.get(), "Range");
    EXPECT_NE(closed.find("\"same.doc\" has been closed"), std::string::npos) << closed;
}

TEST_F(Documents, AddMakesAnEmptyActiveDocument) {
    EXPECT_NE(failureOf(application(), "ActiveDocument").find("no document is open"), std::string::npos);
    auto first = newDocument();
    auto second = newDocument();
    EXPECT_EQ(getText(first.get(), "Name"), u"Document1");
    // A document that was never saved has no folder, so its full name is just its name.
    EXPECT_EQ(getText(second.get(), "FullName"), u"Document2");
    EXPECT_EQ(activeDocument().get(), second.get());
    EXPECT_EQ(documentText(second.get()), u"");
    EXPECT_EQ(getInteger(selection().get(), "Start"), 0);
    auto documents = getObject(application(), "Documents");
    EXPECT_EQ(callObject(documents.get(), "Item", {Variant(1)}).get(), first.get());
    // The name is given in lower case, as documents are found by name without regard to case.
    EXPECT_EQ(callObject(documents.get(), "Item", {Variant(u"document2")}).get(), second.get());
    call(first.get(), "Activate");
    EXPECT_EQ(activeDocument().get(), first.get());
}

TEST_F(Documents, SaveAsWritesRtfUnderTheNewName) {
    auto document = documentWith(u"Saved text\rsecond");
    auto other = open(writeFile("other.doc", "{\\rtf1 other\\par}"));
    // Opening other.doc made it the active document, so the one to be saved is brought back first.
    call(document.get(), "Activate");
    const QString target = QDir(folder()).filePath("other.doc");
    // Saving over another open document's file is allowed.
    call(document.get(), "SaveAs", {Variant(target.toStdU16String())});
    EXPECT_EQ(getText(document.get(), "Name"), u"other.doc");
    EXPECT_EQ(getText(document.get(), "FullName"), target.toStdU16String());
    EXPECT_TRUE(get(document.get(), "Saved").boolean());
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("{\\rtf1"));
    // The new document had no file of its own, so other.doc must be the single file in the folder.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 1) << "no half-written file is left beside it";

    // The argument 0 means closing without saving. Both documents that carry this file name have
    // to go before it is opened again, or Open would hand back one of them and nothing would be
    // read from disk.
    call(document.get(), "Close", {Variant(0)});
    call(other.get(), "Close");
    auto reread = open(target);
    EXPECT_EQ(documentText(reread.get()), u"Saved text\rsecond");

    std::string failure =
        failureOf(reread.get(), "SaveAs", {Variant((folder() + "/no/such/folder.doc").toStdU16String())});
    EXPECT_NE(failure.find("folder.doc\" cannot be written"), std::string::npos) << failure;
    // The format is refused by its number, and the message repeats it.
    failure =
        failureOf(reread.get(), "SaveAs", {Variant((folder() + "/x.doc").toStdU16String()), Variant(9)});
    EXPECT_NE(failure.find("file format 9"), std::string::npos) << failure;
}

// A named pipe, a device or a folder would hold Word for good (a pipe no
// one writes to) or until memory ran out (/dev/zero): Open refuses each at
// once and says what it is.
TEST_F(Documents, OpenRefusesWhatIsNoFileAtOnceAndSaysWhatItIs) {
    const std::filesystem::path pipe = folder().toStdString() + "/pipe.doc";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {pipe.string(), "it is a named pipe (FIFO), not a file"},
        {"/dev/zero", "it is a device, not a file"},
        {folder().toStdString(), "it is a folder, not a file"},
    };
    auto documents = getObject(application(), "Documents");
    for (const Case& row : cases) {
        SCOPED_TRACE(row.path);
        std::string failure;
        // Opening a pipe for reading waits until someone writes to it, so the call runs under a
        // limit of ten seconds. The second function is there to free a reader stuck on the pipe,
        // so that a failure can be reported instead of hanging the run.
        const bool inTime = filehazards::endsWithin(
            std::chrono::seconds(10),
            [&] {
                failure = failureOf(documents.get(), "Open", openArguments(QString::fromStdString(row.path)));
            },
            [&] { filehazards::releaseReaderOf(pipe); });
        EXPECT_TRUE(inTime) << "Open waited on it";
        EXPECT_NE(failure.find("\"" + row.path + "\" cannot be opened: " + row.reason), std::string::npos)
            << failure;
    }
    // A refused Open must not leave an entry behind in the collection.
    EXPECT_EQ(getInteger(documents.get(), "Count"), 0);
}

// A link that another user made in a shared folder such as /tmp could lead
// to any file of this user's: a save never follows one (as the system's
// rule for such links has it), and follows every other link to its target.
TEST_F(Documents, SaveAsFollowsNoLinkThatAnotherUserPlantedInASharedFolder) {
    // Giving a file to another user takes rights that an ordinary test run may lack; the test then
    // skips and says why.
    filehazards::OtherUser other;
    if (!other.made())
        GTEST_SKIP() << other.whyNot;
    const std::filesystem::path root = folder().toStdString();
    const std::filesystem::path shared = filehazards::makeSharedFolder(root / "shared");
    const std::filesystem::path own = root / "own";
    std::filesystem::create_directory(own);
    struct Case {
        const char* label;
        bool othersLink;
        bool inSharedFolder;
        bool throughOwnLink; // saved through a link of one's own to the link
        bool followed;
    };
    // Two things together stop a save: the link belongs to another user and it lies in a shared
    // folder. Either one alone is followed. The second case shows that the rule holds for each
    // link on the way and not just for the path that was given.
    const Case cases[] = {
        {"another user's link in a shared folder", true, true, false, false},
        {"one's own link to that link", true, true, true, false},
        {"one's own link in a shared folder", false, true, false, true},
        {"another user's link in a folder of one's own", true, false, false, true},
    };
    auto document = documentWith(u"written through");
    // Numbers the files, so that each case has its own target and links and meets nothing from the
    // case before.
    int made = 0;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        ++made;
        const std::filesystem::path target = root / ("target" + std::to_string(made) + ".doc");
        {
            // The inner scope closes the file, which puts its text on disk before the save runs.
            QFile file(QString::fromStdString(target.string()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("untouched");
        }
        const std::filesystem::path link =
            (row.inSharedFolder ? shared : own) / ("link" + std::to_string(made) + ".doc");
        filehazards::makeLinkOf(row.othersLink ? other.uid : ::geteuid(),
                                row.othersLink ? other.gid : ::getegid(), link, target);
        std::filesystem::path saved = link;
        if (row.throughOwnLink) {
            saved = own / ("to-link" + std::to_string(made) + ".doc");
            // The path saved to now leads over two links: one's own, then the other user's, then
            // the target.
            std::filesystem::create_symlink(link, saved);
        }

        const Variant name(com::utf16(saved.string()));
        if (row.followed) {
            call(document.get(), "SaveAs", {name});
        } else {
            const std::string failure = failureOf(document.get(), "SaveAs", {name});
            // The message names the link that was refused, which in the second case is not the
            // path handed to SaveAs but the one behind it.
            EXPECT_NE(failure.find(link.string() + "\" is a link that another user"), std::string::npos)
                << failure;
            EXPECT_NE(failure.find("it is not followed"), std::string::npos) << failure;
        }
        QFile file(QString::fromStdString(target.string()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        if (row.followed)
            EXPECT_TRUE(content.startsWith("{\\rtf1")) << content.toStdString();
        else
            EXPECT_EQ(content, "untouched");
        // A save that renamed a new file over the path would put a plain file in place of the link
        // and leave the target as it was; the link must remain in either outcome.
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link was replaced";
    }
}

// A save that finds the disk full says so, with the status of a full disk,
// and leaves the file it would have replaced as it was.
TEST_F(Documents, ASaveThatFillsTheDiskFailsAsADiskFullAndKeepsTheOldFile) {
    const std::filesystem::path disk = folder().toStdString() + "/disk";
    // The disk holds 65,536 bytes. Mounting one takes special rights, so the test skips where that
    // fails.
    filehazards::SmallDisk small(disk, 64 * 1024);
    if (!small.mounted())
        GTEST_SKIP() << small.whyNot;
    const std::u16string path = com::utf16((disk / "full.doc").string());
    auto document = documentWith(u"small");
    // The first save fits and leaves the old file that the failing one must preserve.
    call(document.get(), "SaveAs", {Variant(path)});
    // The text has 204,800 characters. At one byte or more for each in RTF, it needs over three
    // times the room on the disk.
    call(selection().get(), "TypeText", {Variant(std::u16string(200 * 1024, u'x'))});

    // Starts as success, so a Save that wrongly went through would fail the comparison of the
    // status below.
    com::HRESULT status = com::S_OK;
    std::string failure;
    try {
        call(document.get(), "Save");
    } catch (const CallFailure& error) {
        status = error.status;
        failure = error.what();
    }
    // The low half, 0x70, is the Windows error 112 for a full disk, wrapped as an HRESULT.
    EXPECT_EQ(status, com::hresult(0x80070070)) << failure;
    EXPECT_NE(failure.find("full.doc\" cannot be written: No space left on device"), std::string::npos)
        << failure;
    // The typed text is still unsaved, and the document must go on saying so, or closing it could
    // lose the text without a question.
    EXPECT_FALSE(get(document.get(), "Saved").boolean());
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(disk))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"full.doc"}) << "a partial file was left";
    // Closing without saving drops the long text, so the Open that follows has to read what is on
    // the disk.
    call(document.get(), "Close", {Variant(0)});
    EXPECT_EQ(documentText(open(QString::fromStdU16String(path)).get()), u"small");
}

TEST_F(Documents, EventsReachTheirSubscribers) {
    using namespace typelib::word;
    // The subscription comes before the first Open, or the events of that Open would be missed.
    // The document's own recorder can only be attached once the document exists, so it sees
    // nothing of the opening.
    auto recorder = subscribe(application(), applicationEvents.iid);
    auto document = open(writeFile("events.doc", "{\\rtf1 x\\par}"));
    auto documentRecorder = subscribe(document.get(), documentEvents.iid);
    newDocument();
    call(document.get(), "Close");
    call(application(), "Quit", {Variant(0)});
    // Order counts. Open gives the first pair and the new document the second, with DocumentChange
    // ahead of the more specific event in both; one more change follows as the documents go, and
    // Quit comes last.
    const std::vector<com::DispId> expected = {
        applicationEvents.idOf("DocumentChange"), applicationEvents.idOf("DocumentOpen"),
        applicationEvents.idOf("DocumentChange"), applicationEvents.idOf("NewDocument"),
        applicationEvents.idOf("DocumentChange"), applicationEvents.idOf("Quit")};
    EXPECT_EQ(recorder->events, expected);
    // Index 1 is DocumentOpen in the list above.
    EXPECT_EQ(recorder->arguments[1], 1u) << "DocumentOpen carries the document";
    EXPECT_EQ(documentRecorder->events, std::vector<com::DispId>{documentEvents.idOf("Close")});
    EXPECT_TRUE(application_->hasQuit());
}

TEST_F(Documents, QuitClosesEveryDocumentAndTellsTheProgram) {
    struct Observer : wordserver::ApplicationObserver {
        void documentOpened(wordserver::Document&) override { ++opened; }
        void documentClosing(wordserver::Document&) override { ++closing; }
        void visibilityChanged(bool visible) override { shown = visible; }
        void quitRequested() override { quit = true; }
        int opened = 0;
        int closing = 0;
        bool shown = false;
        bool quit = false;
    } observer;
    // The application is handed a pointer to a local object, so the test takes it back in its last
    // step, before the observer goes out of scope.
    application_->setObserver(&observer);
    put(application(), "Visible", Variant(true));
    EXPECT_TRUE(get(application(), "Visible").boolean());
    auto kept = newDocument();
    newDocument();
    // Passes the first argument as left out, the way a client calls Quit without saying whether to
    // save.
    call(application(), "Quit", {Variant::missing()});
    // Documents that were newly made count as opened too, though no file was read.
    EXPECT_EQ(observer.opened, 2);
    EXPECT_EQ(observer.closing, 2);
    EXPECT_TRUE(observer.shown);
    EXPECT_TRUE(observer.quit);
    EXPECT_EQ(getInteger(getObject(application(), "Documents").get(), "Count"), 0);
    // The reference kept from before still points to a live object after Quit, but the document
    // behind it is closed and its members answer with that failure.
    EXPECT_NE(failureOf(kept.get(), "Name").find("has been closed"), std::string::npos);
    application_->setObserver(nullptr);
}

} // namespace
} // namespace wordservertest
