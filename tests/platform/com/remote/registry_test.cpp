/*
 * Checks how classes are registered and found, how an object is created from a factory in the same
 * process, and which runtime folder is accepted. The registry is a folder of files that
 * QUENLOW_COM_REGISTRY names, and the runtime folder lies under XDG_RUNTIME_DIR; tests redirect
 * either variable and the next call follows it. The fixture has already registered the test class,
 * while a second class id is left for tests to register themselves. Many tests spoil the folders
 * on purpose, with pipes, links, a full disk or a foreign owner, and check both the status and the
 * message.
 */
#include "platform/com/activation.h"
#include "platform/com/error_info.h"
#include "platform/com/registry.h"
#include "platform/com/running_object_table.h"
#include "platform/com/runtime_folder.h"
#include "platform/com/text.h"
#include "tests/platform/com/remote/remote_fixture.h"
#include "tests/platform/com/remote/test_model.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quenlow::testserver {
namespace {

// Registered only by the tests that need it, so whatever is found under this id was written by the
// test itself.
constexpr com::Guid OTHER_CLSID = com::guid("{0D8E2F41-7C3B-4A59-9E16-B4C2A7F3D0E5}");

using RegistryTest = RemoteFixture;

TEST_F(RegistryTest, FindsAClassByAnyOfItsProgIdsWithoutRegardToCase) {
    ASSERT_EQ(com::registerProgId(u"Other.Thing.2", OTHER_CLSID), com::S_OK);
    // The second ProgID is added to the class and does not replace the first, which is why the
    // count at the end is 2.
    ASSERT_EQ(com::registerProgId(u"Other.Thing", OTHER_CLSID), com::S_OK);
    com::Guid found;
    EXPECT_EQ(com::CLSIDFromProgID(u"other.THING.2", &found), com::S_OK);
    EXPECT_EQ(found, OTHER_CLSID);
    EXPECT_EQ(com::CLSIDFromProgID(u"Other.Thing", &found), com::S_OK);
    EXPECT_EQ(found, OTHER_CLSID);
    EXPECT_EQ(com::CLSIDFromProgID(TEST_PROGID, &found), com::S_OK);
    EXPECT_EQ(found, TEST_CLSID);
    EXPECT_EQ(com::progIdsOf(OTHER_CLSID).size(), 2u);
}

TEST_F(RegistryTest, AnUnknownProgIdIsAnInvalidClassString) {
    // Starts out as a real id so that the check for null below shows that a failed look-up clears
    // it.
    com::Guid found = OTHER_CLSID;
    EXPECT_EQ(com::CLSIDFromProgID(u"Word.Application.10", &found), com::CO_E_CLASSSTRING);
    EXPECT_EQ(com::systemMessage(com::CO_E_CLASSSTRING), "Invalid class string");
    EXPECT_TRUE(found.isNull());
    EXPECT_EQ(com::CLSIDFromProgID(u"", &found), com::CO_E_CLASSSTRING);
    ::setenv("QUENLOW_COM_REGISTRY", (folder_ / "missing").c_str(), 1);
    // A registry folder that does not exist reads like an empty one: the class is unknown, with no
    // separate error.
    EXPECT_EQ(com::CLSIDFromProgID(TEST_PROGID, &found), com::CO_E_CLASSSTRING);
}

TEST_F(RegistryTest, StoresTheServerRelativeToTheFolderSoThatTheTreeCanMove) {
    std::filesystem::create_directories(folder_ / "tree" / "bin");
    // An empty file is enough, as this test never starts the server.
    std::ofstream(folder_ / "tree" / "bin" / "server") << "";
    ::setenv("QUENLOW_COM_REGISTRY", (folder_ / "tree" / "bin" / "registry").c_str(), 1);
    ASSERT_EQ(com::registerLocalServer(u"Other.Thing", OTHER_CLSID, folder_ / "tree" / "bin" / "server"),
              com::S_OK);

    // The file is named by the class id in capitals, without braces. The server's path is written
    // as seen from the registry folder, so tree/bin/server becomes ../server from
    // tree/bin/registry.
    std::ifstream file(folder_ / "tree" / "bin" / "registry" / "0D8E2F41-7C3B-4A59-9E16-B4C2A7F3D0E5.class");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("LocalServer=../server\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ProgID=Other.Thing\n"), std::string::npos) << text;

    // Registry and server move together, so the relative path between them stays true; an absolute
    // path would still point into the old tree.
    std::filesystem::rename(folder_ / "tree", folder_ / "moved");
    ::setenv("QUENLOW_COM_REGISTRY", (folder_ / "moved" / "bin" / "registry").c_str(), 1);
    auto server = com::localServerOf(OTHER_CLSID);
    ASSERT_TRUE(server.has_value());
    // Paths are compared by their text, not by the file they lead to, so the result must come back
    // with the .. already resolved: moved/bin/registry/../server would not be equal.
    EXPECT_EQ(*server, folder_ / "moved" / "bin" / "server");
}

TEST_F(RegistryTest, UnregisteringRemovesTheClass) {
    ASSERT_EQ(com::unregisterClass(TEST_CLSID), com::S_OK);
    com::Guid found;
    EXPECT_EQ(com::CLSIDFromProgID(TEST_PROGID, &found), com::CO_E_CLASSSTRING);
    EXPECT_FALSE(com::localServerOf(TEST_CLSID).has_value());
    // Removing a class that is no longer there succeeds, so callers can repeat it freely.
    EXPECT_EQ(com::unregisterClass(TEST_CLSID), com::S_OK);
}

TEST_F(RegistryTest, AFileThatIsNotARegistrationIsSkipped) {
    // Each file fails on one point only. The first has the right extension but an id that cannot
    // be read; the second has sound content but the wrong extension. Neither may spoil the look-up
    // of the good registration beside them.
    std::ofstream(registry_ / "broken.class") << "ProgID=Broken\nCLSID=not a guid\n";
    std::ofstream(registry_ / "notes.txt") << "ProgID=Notes\nCLSID={0D8E2F41-7C3B-4A59-9E16-B4C2A7F3D0E5}\n";
    com::Guid found;
    EXPECT_EQ(com::CLSIDFromProgID(u"Broken", &found), com::CO_E_CLASSSTRING);
    EXPECT_EQ(com::CLSIDFromProgID(u"Notes", &found), com::CO_E_CLASSSTRING);
    EXPECT_EQ(com::CLSIDFromProgID(TEST_PROGID, &found), com::S_OK);
}

TEST_F(RegistryTest, AFifoNamedAsARegistrationIsSkippedWithoutWaitingOnIt) {
    // The test class's own file is a FIFO now, and another sits beside it.
    std::filesystem::path own = registry_ / "4B1F7C2E-9A3D-4E65-B8C1-2D7F0A9E6B31.class";
    // The regular file has to go first, since mkfifo fails when the path already exists.
    std::filesystem::remove(own);
    ASSERT_EQ(::mkfifo(own.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((registry_ / "other.class").c_str(), 0600), 0);
    ASSERT_EQ(com::registerProgId(u"Other.Thing", OTHER_CLSID), com::S_OK);

    // Opening a FIFO for reading normally blocks until a writer appears, so the look-ups run on a
    // thread of their own where a time limit can catch them. They must still find the other class
    // past both FIFOs, and report no server and no ProgID for the class whose file is one.
    auto lookUps = std::async(std::launch::async, [] {
        com::Guid found;
        bool foundOther = com::CLSIDFromProgID(u"Other.Thing", &found) == com::S_OK && found == OTHER_CLSID;
        return foundOther && !com::localServerOf(TEST_CLSID).has_value() &&
               com::progIdsOf(TEST_CLSID).empty();
    });
    // A future from std::async waits for its thread when destroyed, so failing at once would hang
    // the test. The loop opens each FIFO for writing and closes it, which gives a blocked reader
    // an end of file; without a reader the non-blocking open fails at once. It repeats because one
    // look-up after another may block.
    if (lookUps.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Lets the readers blocked on the FIFOs go before failing.
        while (lookUps.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            for (const char* name : {"4B1F7C2E-9A3D-4E65-B8C1-2D7F0A9E6B31.class", "other.class"})
                ::close(::open((registry_ / name).c_str(), O_WRONLY | O_NONBLOCK));
        FAIL() << "a look-up waits on a FIFO in the registry";
    }
    EXPECT_TRUE(lookUps.get());
}

TEST_F(RegistryTest, AFullDiskIsSaidSo) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small file system to fill";
    std::filesystem::path small = folder_ / "small";
    std::filesystem::create_directory(small);
    if (::mount("quenlow-test", small.c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a file system here: " << std::strerror(errno);
    {
        std::ofstream filler(small / "filler");
        std::string block(4096, 'x');
        // Flushing each block makes a failed write show up at once instead of staying in the
        // stream's buffer. At most four blocks of 4096 bytes fit in 16k, so the loop soon ends.
        // The braces close the file before the file system is unmounted.
        while (filler << block && filler.flush()) {
        }
    }
    ::setenv("QUENLOW_COM_REGISTRY", small.c_str(), 1);
    // The status is kept and checked only after the unmount, so a failed check does not leave the
    // file system mounted.
    com::HRESULT hr = com::registerProgId(u"Other.Thing", OTHER_CLSID);
    ::umount2(small.c_str(), MNT_DETACH);
    EXPECT_EQ(hr, com::ERROR_DISK_FULL_HR);
    // The usual form of a Win32 error as an HRESULT: 0x8007 in front and the code behind it, here
    // 0x70, which is 112, disk full.
    EXPECT_EQ(static_cast<std::uint32_t>(hr), 0x80070070u);
    EXPECT_EQ(com::systemMessage(hr), "No space left on device");
}

TEST_F(RegistryTest, AServerRegistersItselfFromItsCommandLine) {
    // The fixture's registration is removed first, so the one found below can only come from the
    // server's own command line. The child process inherits the environment and therefore writes
    // to the same registry.
    ASSERT_EQ(com::unregisterClass(TEST_CLSID), com::S_OK);
    std::string command = std::string(QUENLOW_TEST_SERVER) + " --regserver";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto server = com::localServerOf(TEST_CLSID);
    ASSERT_TRUE(server.has_value());
    // Both sides are made canonical because the stored path and the built-in one may spell the
    // same file differently.
    EXPECT_EQ(std::filesystem::canonical(*server), std::filesystem::canonical(QUENLOW_TEST_SERVER));
    command = std::string(QUENLOW_TEST_SERVER) + " --unregserver";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_FALSE(com::localServerOf(TEST_CLSID).has_value());
}

using InProcessActivationTest = RemoteFixture;

TEST_F(InProcessActivationTest, AFactoryRegisteredInTheProcessComesFirst) {
    std::uint32_t cookie = 0;
    auto factory = makeTestFactory();
    ASSERT_EQ(com::CoRegisterClassObject(TEST_CLSID, factory.get(), &cookie), com::S_OK);
    std::int32_t before = liveObjects();
    {
        com::ComPtr<com::IDispatch> object;
        // Both contexts are allowed, and the class also has a registered local server, so this
        // shows that the factory in the process is preferred. The process id and the live object
        // count below confirm where the object was made.
        ASSERT_EQ(com::CoCreateInstance(TEST_CLSID, nullptr,
                                        com::CLSCTX_INPROC_SERVER | com::CLSCTX_LOCAL_SERVER,
                                        com::IDispatch::iid, object.putVoid()),
                  com::S_OK);
        // In this process, not a server of its own.
        EXPECT_EQ(liveObjects(), before + 1);
        EXPECT_EQ(get(object.get(), member::Pid).i4(), ::getpid());
    }
    EXPECT_EQ(com::CoRevokeClassObject(cookie), com::S_OK);
    // A cookie is good for one revocation.
    EXPECT_EQ(com::CoRevokeClassObject(cookie), com::E_INVALIDARG);
    com::ComPtr<com::IDispatch> object;
    // Asks for the in-process context alone: with the local server allowed too, creation could
    // still succeed by starting that server.
    EXPECT_EQ(com::CoCreateInstance(TEST_CLSID, nullptr, com::CLSCTX_INPROC_SERVER, com::IDispatch::iid,
                                    object.putVoid()),
              com::REGDB_E_CLASSNOTREG);
}

TEST_F(InProcessActivationTest, AnInterfaceTheObjectLacksIsRefused) {
    std::uint32_t cookie = 0;
    auto factory = makeTestFactory();
    ASSERT_EQ(com::CoRegisterClassObject(TEST_CLSID, factory.get(), &cookie), com::S_OK);
    com::ComPtr<com::IUnknown> object;
    // The factory has IClassFactory but the objects it makes do not, so the request must be judged
    // by the object. The check is not fatal, so the factory is revoked even when it fails.
    EXPECT_EQ(com::CoCreateInstance(TEST_CLSID, nullptr, com::CLSCTX_INPROC_SERVER, com::IClassFactory::iid,
                                    object.putVoid()),
              com::E_NOINTERFACE);
    // The registration belongs to the whole process and would otherwise be found by tests that run
    // later.
    com::CoRevokeClassObject(cookie);
}

using RuntimeFolderTest = RemoteFixture;

TEST_F(RuntimeFolderTest, IsMadeForTheUserAlone) {
    std::filesystem::path folder;
    ASSERT_EQ(com::runtimeFolder(&folder), com::S_OK);
    EXPECT_EQ(folder, runtime_ / "quenlow-com");
    // An exact match, mode 0700: any right for the group or for others fails the test.
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
}

TEST_F(RuntimeFolderTest, WithoutARuntimeDirectoryUsesOneInTmpNamedForTheUser) {
    ::unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::path folder;
    ASSERT_EQ(com::runtimeFolder(&folder), com::S_OK);
    EXPECT_EQ(folder, std::filesystem::path("/tmp/quenlow-com-" + std::to_string(::geteuid())));
}

// The refusal the thread's error information holds, or "" without one.
std::string refusalText() {
    // An empty text makes the searches in the tests below fail, so missing error information is
    // noticed as well.
    auto info = com::GetErrorInfo();
    return info ? com::utf8(info->description) : std::string();
}

TEST_F(RuntimeFolderTest, RefusesAFolderOthersCanEnterOrThatIsNotAFolderAndSaysWhy) {
    const std::string path = (runtime_ / "quenlow-com").string();
    const std::string owner = "user " + std::to_string(::geteuid());
    const std::string remedy = "remove it or set XDG_RUNTIME_DIR to a folder of your own";
    std::filesystem::path folder;
    std::filesystem::create_directory(runtime_ / "quenlow-com");
    // Set in a separate step because the mode of a newly created folder is narrowed by the umask,
    // and the message is expected to say exactly 0777.
    std::filesystem::permissions(runtime_ / "quenlow-com", std::filesystem::perms::all);
    EXPECT_EQ(com::runtimeFolder(&folder), com::E_ACCESSDENIED);
    std::string text = refusalText();
    // Searching backwards from position 0 can only match at the start, so this checks how the
    // message begins.
    EXPECT_EQ(text.rfind("The runtime folder " + path + " belongs to " + owner, 0), 0u) << text;
    EXPECT_NE(text.find("has mode 0777; it must be yours with mode 0700: " + remedy), std::string::npos)
        << text;
    std::filesystem::remove(runtime_ / "quenlow-com");

    std::filesystem::create_directory(folder_ / "elsewhere");
    // The link's target has the right owner and mode, which leaves the link itself as the only
    // ground for refusal.
    std::filesystem::permissions(folder_ / "elsewhere", std::filesystem::perms::owner_all);
    std::filesystem::create_directory_symlink(folder_ / "elsewhere", runtime_ / "quenlow-com");
    EXPECT_EQ(com::runtimeFolder(&folder), com::E_ACCESSDENIED);
    text = refusalText();
    EXPECT_NE(text.find(path + " is a symbolic link"), std::string::npos) << text;
    EXPECT_NE(text.find(remedy), std::string::npos) << text;
    // Removes the link and not the folder it leads to.
    std::filesystem::remove(runtime_ / "quenlow-com");

    ::setenv("XDG_RUNTIME_DIR", (folder_ / "missing").c_str(), 1);
    // Only the last folder of the path is made. A missing parent is reported, not created.
    EXPECT_EQ(com::runtimeFolder(&folder), com::ERROR_PATH_NOT_FOUND_HR);
    text = refusalText();
    EXPECT_NE(text.find((folder_ / "missing" / "quenlow-com").string() + " cannot be made"),
              std::string::npos)
        << text;
}

TEST_F(RuntimeFolderTest, RefusesAFolderAnotherUserOwns) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another user";
    std::filesystem::create_directory(runtime_ / "quenlow-com");
    std::filesystem::permissions(runtime_ / "quenlow-com", std::filesystem::perms::owner_all);
    // The mode is already right, so the foreign owner is the only thing wrong with the folder.
    // Just root may give a folder away, hence the skip above.
    ASSERT_EQ(::chown((runtime_ / "quenlow-com").c_str(), 65534, 65534), 0);
    std::filesystem::path folder;
    // What a client that looks for a running object reads.
    com::ComPtr<com::IUnknown> running;
    // The refusal has to come through a public call unchanged, with its status and its text, and
    // not turn into a report that no object is running.
    EXPECT_EQ(com::GetActiveObject(TEST_CLSID, running.put()), com::E_ACCESSDENIED);
    std::string text = refusalText();
    EXPECT_NE(text.find("belongs to user 65534"), std::string::npos) << text;
    EXPECT_NE(text.find("and has mode 0700; it must be yours"), std::string::npos) << text;
}

} // namespace
} // namespace quenlow::testserver

namespace quenlow::testserver {
namespace {

TEST_F(RegistryTest, TheBuildWritesRegistrationsTheRuntimeReads) {
    std::filesystem::path bin = folder_ / "bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "quenlow-other") << "";
    // Runs the build's own CMake script through the shell. The quotes around the ProgIDs keep the
    // shell from taking | as a pipe. The class id is in lower case here, yet the runtime has to
    // find it under the same id.
    std::string command =
        std::string(QUENLOW_CMAKE_COMMAND) + " -DREGISTRY=" + (bin / "registry").string() +
        " -DEXECUTABLE=" + (bin / "quenlow-other").string() +
        " -DCLSID={0d8e2f41-7c3b-4a59-9e16-b4c2a7f3d0e5} '-DPROGIDS=Other.Thing.10|Other.Thing'" + " -P " +
        QUENLOW_WRITE_REGISTRATION;
    ASSERT_EQ(std::system(command.c_str()), 0);
    ::setenv("QUENLOW_COM_REGISTRY", (bin / "registry").c_str(), 1);
    com::Guid found;
    EXPECT_EQ(com::CLSIDFromProgID(u"Other.Thing", &found), com::S_OK);
    EXPECT_EQ(found, OTHER_CLSID);
    EXPECT_EQ(com::CLSIDFromProgID(u"Other.Thing.10", &found), com::S_OK);
    // The script and the runtime must agree on how the server's path is stored, since this
    // compares the resolved path with the executable given above.
    EXPECT_EQ(com::localServerOf(OTHER_CLSID), bin / "quenlow-other");
}

} // namespace
} // namespace quenlow::testserver
