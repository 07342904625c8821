/*
 * Checks that a picture put on the clipboard can be read by another process, and that a picture
 * that cannot be decoded leaves the clipboard empty. A helper program is started with its output
 * on a pipe, and its single line tells what it found. This process owns the clipboard contents and
 * has to go on handling events while it waits, so the fixture installs the message pump before a
 * test and removes it afterwards.
 */
#include "platform/com/apartment.h"
#include "platform/vcl/clipboard.h"
#include "platform/vcl/message_pump.h"
#include "platform/vcl/picture.h"
#include "tests/support/test_application.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const std::string samplePicture = QUENLOW_SAMPLES_DIR "/AtExpl.jpg";

// Runs the reader program and waits for its line through the message pump,
// as the program waits for a server while that server reads the clipboard.
std::string readClipboardFromAnotherProgram() {
    int pipeEnds[2];
    // Both ends close themselves in the child at exec; the copy made on standard output does not
    // inherit that flag and stays open. The parent closes its own write end after the spawn, or
    // the read loop would never see the end of the output.
    EXPECT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    char program[] = CLIPBOARD_READER;
    char* arguments[] = {program, nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    EXPECT_EQ(spawned, 0);
    std::string line;
    for (;;) {
        // A plain blocking read could hang here: the reader may be waiting for this process to
        // hand over the clipboard data. The end of the output also counts as readable, so the loop
        // gets to its last read.
        com::pumpUntilReadable(pipeEnds[0]);
        char buffer[256];
        const ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (count <= 0)
            break;
        line.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    return line;
}

class ClipboardPicture : public ::testing::Test {
protected:
    void SetUp() override { vcl::installMessagePump(); }
    // The pump is shared by the whole process, so it is taken out again for the tests that follow.
    void TearDown() override { com::setMessagePump(nullptr); }

    std::string writeFile(const char* name, const QByteArray& bytes) {
        const QString path = folder.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is closed, and its bytes written out, as `file` is destroyed on return; it
        // lives until the fixture's temporary folder goes.
        return path.toStdString();
    }
    QByteArray sampleBytes() {
        QFile file(QString::fromStdString(samplePicture));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir folder;
};

TEST_F(ClipboardPicture, OffersThePictureAsAnImageThatAnotherProgramReads) {
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    vcl::Picture picture;
    picture.loadFromFile(samplePicture);
    vcl::Clipboard().assign(picture);

    // The same pixel the reader picks: 208 / 2 = 104 and 108 / 2 = 54.
    const QColor middle = picture.graphic()->bitmap().pixelColor(104, 54);
    const std::string expected = "image 208 108 " + std::to_string(middle.red()) + " " +
                                 std::to_string(middle.green()) + " " + std::to_string(middle.blue());
    EXPECT_EQ(readClipboardFromAnotherProgram(), expected);
    // A second copy offers it anew.
    vcl::Clipboard().assign(picture);
    EXPECT_EQ(readClipboardFromAnotherProgram(), expected);
}

TEST_F(ClipboardPicture, IsLeftEmptyWhenThePictureFailsToDecode) {
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ASSERT_EQ(readClipboardFromAnotherProgram(), "text before");

    vcl::Picture picture;
    const QByteArray whole = sampleBytes();
    // Loading half a file raises no error; decoding is left until the picture is assigned, which
    // is why the load stands outside the try block.
    picture.loadFromFile(writeFile("truncated.jpg", whole.left(whole.size() / 2)));
    try {
        vcl::Clipboard().assign(picture);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Premature end of JPEG file");
    }
    // The failed assignment has also removed the earlier text, so the clipboard does not go on
    // offering old contents.
    EXPECT_EQ(readClipboardFromAnotherProgram(), "empty");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(data == nullptr || data->formats().isEmpty());
}

} // namespace
