/*
 * Speaks the wire format by hand to a running test server, to check that bad input and foreign
 * users cost only the connection they came on. The helpers assemble frames byte by byte, so a test
 * can get a single field wrong, which the regular client would not do. Each test also keeps an
 * ordinary proxy to the same server and calls it afterwards to show that the server still works.
 */
#include "platform/com/unique_fd.h"
#include "platform/com/wire_format.h"
#include "tests/platform/com/remote/remote_fixture.h"
#include "tests/platform/com/remote/test_model.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quenlow::testserver {
namespace {

using com::UniqueFd;

// Gives each test one running server, a proxy to it in server_ and the path of its socket in
// entry_.
class SecurityTest : public RemoteFixture {
protected:
    void SetUp() override {
        RemoteFixture::SetUp();
        startRunningServer();
        // A fatal failure inside a helper only leaves that helper, so it has to be checked for
        // here to stop SetUp as well.
        ASSERT_NO_FATAL_FAILURE(findRunningServer(server_, entry_));
    }
    void TearDown() override {
        // The proxy is let go while its server still runs; the base class then kills the server.
        server_ = nullptr;
        RemoteFixture::TearDown();
    }

    // Connects without the client library, so nothing is sent except what the test writes. Returns
    // an empty descriptor when the connection fails.
    UniqueFd connectRaw(const std::filesystem::path& path) const {
        UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        if (::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return UniqueFd();
        return socket;
    }

    com::ComPtr<com::IDispatch> server_;
    std::filesystem::path entry_;
};

// Twelve bytes in the machine's own byte order: body length at 0, version at 4, kind at 6, call
// number at 8. The length leaves out the header and is not checked against anything, so
// header(100, 1, 7) can announce 100 bytes that never follow.
std::string header(std::uint32_t length, std::uint16_t version, std::uint16_t kind, std::uint32_t call = 1) {
    std::string bytes(12, '\0');
    std::memcpy(bytes.data(), &length, 4);
    std::memcpy(bytes.data() + 4, &version, 2);
    std::memcpy(bytes.data() + 6, &kind, 2);
    std::memcpy(bytes.data() + 8, &call, 4);
    return bytes;
}

// The well-formed case: the length always matches the body, and only kind and version are left to
// the caller.
std::string frame(std::uint16_t kind, const std::string& body, std::uint16_t version = com::wire::VERSION) {
    return header(static_cast<std::uint32_t>(body.size()), version, kind) + body;
}

// Copies the value's bytes as they lie in memory. The width on the wire is the width of T, so
// callers name T for literals, which would otherwise go out as int.
template <class T> std::string bytesOf(T value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// Written field by field, so that padding or member order in Guid cannot reach the wire.
std::string guidBytes(const com::Guid& guid) {
    std::string bytes = bytesOf(guid.data1) + bytesOf(guid.data2) + bytesOf(guid.data3);
    bytes.append(reinterpret_cast<const char*>(guid.data4.data()), 8);
    return bytes;
}

// A call of member 9 (Name) on `object`, with one argument of `value` bytes.
std::string invokeBody(std::uint64_t object, const std::string& arguments, std::uint32_t count) {
    // The argument count is sent as given and not derived from `arguments`, so the two can be made
    // to disagree. The final zero says that there are no named arguments. Without arguments the
    // body is 8 + 16 + 4 + 4 + 2 + 1 + 4 + 4 = 43 bytes.
    return bytesOf(object) + std::string(16, '\0') + bytesOf<std::int32_t>(member::Name) +
           bytesOf<std::uint32_t>(0) + bytesOf<std::uint16_t>(2) + bytesOf<std::uint8_t>(1) + bytesOf(count) +
           arguments + bytesOf<std::uint32_t>(0);
}

std::string nestedArrays(int depth) {
    // Each level adds 11 bytes and announces a single element, which is the next level; the last
    // element is a plain value of kind 0. A depth of 40 takes 40 * 11 + 2 = 442 bytes, so it is
    // the nesting and not the size that stands out.
    std::string value;
    for (int i = 0; i < depth; ++i)
        value += bytesOf<std::uint16_t>(0x200C) + bytesOf<std::uint8_t>(1) + bytesOf<std::int32_t>(0) +
                 bytesOf<std::uint32_t>(1);
    return value + bytesOf<std::uint16_t>(0);
}

// True when the peer closes the connection within a few seconds.
bool closedByPeer(int socket) {
    // Data that still arrives, such as the rest of a reply, is read and dropped until the end
    // shows. Silence for 5 seconds counts as still open.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd entry{socket, POLLIN, 0};
        if (::poll(&entry, 1, 5000) <= 0)
            return false;
        ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
        // A Unix socket reports ECONNRESET when the peer closes with unread data in its queue, so
        // that is a close too.
        if (count == 0 || (count < 0 && errno == ECONNRESET))
            return true;
        if (count < 0)
            return false;
    }
    return false;
}

TEST_F(SecurityTest, AMalformedFrameClosesThatConnectionOnly) {
    // A well-formed argument, so that in the row using it the object id is the only thing wrong.
    const std::string validName = bytesOf<std::uint8_t>(0) + bytesOf<std::uint16_t>(0);
    // A truncated frame looks like a slow sender until writing ends, so those rows shut down their
    // side. The others leave it open, and the server has to close on the bytes alone: for the
    // oversized frame, on the announced length without waiting for a body.
    struct Case {
        const char* label;
        std::string bytes;
        bool shutDown; // the sender stops writing after the bytes
    } cases[] = {
        {"truncated header", std::string("\x05\x00\x00", 3), true},
        {"truncated body", header(100, 1, 7) + std::string(10, '\0'), true},
        {"oversized", header(0xFFFFFFF0u, 1, 7), false},
        {"wrong version", frame(7, invokeBody(1, "", 0), com::wire::VERSION + 1), false},
        {"unknown kind", frame(99, ""), false},
        {"a reply to no call", frame(15, bytesOf<std::int32_t>(0)), false},
        {"bytes past the body's end", frame(9, bytesOf<std::uint64_t>(1) + bytesOf<std::uint32_t>(1) + "xx"),
         false},
        {"unknown value kind",
         frame(7, invokeBody(1, bytesOf<std::uint8_t>(0) + bytesOf<std::uint16_t>(77), 1)), false},
        {"arrays nested too deep", frame(7, invokeBody(1, bytesOf<std::uint8_t>(0) + nestedArrays(40), 1)),
         false},
        {"an array larger than its frame",
         frame(7, invokeBody(1,
                             bytesOf<std::uint8_t>(0) + bytesOf<std::uint16_t>(0x200C) +
                                 bytesOf<std::uint8_t>(2) + bytesOf<std::int32_t>(0) +
                                 bytesOf<std::uint32_t>(0xFFFFFFFF) + bytesOf<std::int32_t>(0) +
                                 bytesOf<std::uint32_t>(0xFFFFFFFF),
                             1)),
         false},
        {"a string longer than its frame",
         frame(7, invokeBody(
                      1, bytesOf<std::uint8_t>(0) + bytesOf<std::uint16_t>(8) + bytesOf<std::uint32_t>(1000),
                      1)),
         false},
        {"a Boolean of 5",
         frame(7,
               invokeBody(1, bytesOf<std::uint8_t>(0) + bytesOf<std::uint16_t>(11) + bytesOf<std::int16_t>(5),
                          1)),
         false},
        {"wrong object id", frame(7, invokeBody(987654, validName, 1)), false},
        {"a reference to an object never sent",
         frame(7, invokeBody(1,
                             bytesOf<std::uint8_t>(0) + bytesOf<std::uint16_t>(9) + bytesOf<std::uint8_t>(2) +
                                 bytesOf<std::uint64_t>(424242),
                             1)),
         false},
        {"more named arguments than arguments",
         frame(7, bytesOf<std::uint64_t>(1) + std::string(16, '\0') + bytesOf<std::int32_t>(member::Name) +
                      bytesOf<std::uint32_t>(0) + bytesOf<std::uint16_t>(2) + bytesOf<std::uint8_t>(1) +
                      bytesOf<std::uint32_t>(0) + bytesOf<std::uint32_t>(1) + bytesOf<std::int32_t>(0)),
         false},
        {"a release of more than is held", frame(9, bytesOf<std::uint64_t>(1) + bytesOf<std::uint32_t>(1000)),
         false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        // A new connection for each row, as the server is expected to close it.
        UniqueFd socket = connectRaw(entry_);
        ASSERT_TRUE(socket);
        // Bootstrap first, so that object 1 (the running object) is held.
        std::string bootstrap = frame(1, guidBytes(TEST_CLSID));
        ASSERT_EQ(::send(socket.get(), bootstrap.data(), bootstrap.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bootstrap.size()));
        char reply[64];
        pollfd entry{socket.get(), POLLIN, 0};
        // Waiting for the reply makes sure the bootstrap has been handled before the bad bytes go
        // out, so the close that follows is due to them.
        ASSERT_GT(::poll(&entry, 1, 5000), 0);
        ASSERT_GT(::recv(socket.get(), reply, sizeof reply, 0), 0);

        ::send(socket.get(), row.bytes.data(), row.bytes.size(), MSG_NOSIGNAL);
        if (row.shutDown)
            ::shutdown(socket.get(), SHUT_WR);
        EXPECT_TRUE(closedByPeer(socket.get()));
        // The server goes on serving its other client.
        EXPECT_EQ(get(server_.get(), member::Name), com::Variant(u"Quenlow"));
    }
}

TEST_F(SecurityTest, AnotherUserIsRefusedBeforeItsFirstFrameIsRead) {
    passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP()
            << "cannot switch users here (needs root and a user 'nobody'): the credential check is untested";
    // A folder the other user can reach, holding a link to the server's own
    // socket, so that the runtime folder's mode is not what stops it.
    char pattern[] = "/tmp/quenlow-open-XXXXXX";
    // mkdtemp fills in the name in place and makes the folder with mode 0700, which is why it is
    // opened up next.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    std::filesystem::path open = pattern;
    std::filesystem::permissions(open, std::filesystem::perms::all);
    std::filesystem::path link = open / "socket";
    // A hard link is a second name for the same socket, so connecting here reaches the same
    // server. The chmod below therefore changes the mode seen through both names.
    ASSERT_EQ(::link(entry_.c_str(), link.c_str()), 0);
    ASSERT_EQ(::chmod(link.c_str(), 0777), 0);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Groups and group id go before the user id, because once root is given up they can no longer
    // be changed. The child leaves through _exit, so the exit handlers and buffered output copied
    // from the parent do not run a second time.
    if (child == 0) {
        // Only system calls from here on: the child is a copy of a threaded test process.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            ::_exit(10);
        int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The zeroed address supplies the terminating null; the path is 31 characters long and
        // fits easily.
        std::memcpy(address.sun_path, link.c_str(), link.string().size());
        if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(11);
        std::string bootstrap = frame(1, std::string(16, '\0'));
        ::send(socket, bootstrap.data(), bootstrap.size(), MSG_NOSIGNAL);
        char reply[64];
        // End of file or an error means the server hung up without answering. A single byte
        // received is enough to fail with 12.
        ssize_t count = ::recv(socket, reply, sizeof reply, 0);
        ::_exit(count <= 0 ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit status to read, so this is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "10: could not switch users, 11: could not connect, 12: was answered";
    EXPECT_EQ(get(server_.get(), member::Name), com::Variant(u"Quenlow"));
    std::error_code ignored;
    // Removes only the second name of the socket; the server's own entry stays.
    std::filesystem::remove_all(open, ignored);
}

} // namespace
} // namespace quenlow::testserver
