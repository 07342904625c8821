#include "platform/com/interface_library.h"
#include "platform/com/trace.h"
#include "tests/platform/com/remote/remote_fixture.h"
#include "tests/platform/com/remote/test_model.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quenlow::testserver {
namespace {

using com::Variant;

class TraceTest : public RemoteFixture {
protected:
    void SetUp() override {
        RemoteFixture::SetUp();
        trace_ = folder_ / "trace.jsonl";
        // Read when a connection opens; the server inherits it.
        ::setenv("QUENLOW_COM_TRACE", trace_.c_str(), 1);
        com::registerInterfaceInfo(testObjectInterface);
    }
    void TearDown() override {
        ::unsetenv("QUENLOW_COM_TRACE");
        RemoteFixture::TearDown();
    }
    std::vector<std::string> lines() const {
        std::ifstream file(trace_);
        std::vector<std::string> all;
        for (std::string line; std::getline(file, line);)
            all.push_back(line);
        return all;
    }
    std::filesystem::path trace_;
};

bool has(const std::string& line, const std::string& text) {
    return line.find(text) != std::string::npos;
}

// The text of a field of one trace line whose value holds no comma.
std::string field(const std::string& line, const std::string& name) {
    std::string key = "\"" + name + "\":";
    std::size_t at = line.find(key);
    if (at == std::string::npos)
        return "(missing)";
    at += key.size();
    return line.substr(at, line.find_first_of(",}", at) - at);
}

TEST_F(TraceTest, EachSideWritesOneLineForEveryCallItMakesOrServes) {
    auto server = createServer();
    ASSERT_TRUE(server);
    int serverPid = servers_.back();

    // By name: the lookup, then the call with a positional and a named argument.
    std::u16string names[] = {u"Fail", u"Description"};
    com::DispId ids[2];
    ASSERT_EQ(server->GetIDsOfNames(com::IID_NULL, names, 0, ids), com::S_OK);
    com::DispParams params;
    params.args = {Variant(u"Off \"the\" rails"), Variant(static_cast<std::int32_t>(0x800A0001))};
    params.namedIds = {ids[1]};
    com::ExcepInfo exception;
    EXPECT_EQ(
        server->Invoke(ids[0], com::IID_NULL, 0, com::DISPATCH_METHOD, params, nullptr, &exception, nullptr),
        com::DISP_E_EXCEPTION);
    // Typed: no lookup, the name comes from the object library.
    com::ComPtr<com::IUnknown> typed;
    ASSERT_EQ(server->QueryInterface(TEST_OBJECT_IID, typed.putVoid()), com::S_OK);
    auto* dispatch = static_cast<com::IDispatch*>(static_cast<void*>(typed.get()));
    ASSERT_EQ(put(dispatch, member::Value, Variant(2.5)), com::S_OK);
    typed = nullptr;
    server = nullptr;
    ASSERT_TRUE(waitForExit(serverPid, 10000)); // the server has written all it serves

    std::vector<std::string> client, served;
    std::vector<std::string> all = lines();
    bool releaseMade = false, releaseServed = false;
    for (const auto& line : all) {
        ASSERT_EQ(line.front(), '{');
        ASSERT_EQ(line.back(), '}');
        for (const char* field :
             {"\"pid\":", "\"side\":", "\"object\":", "\"interface\":", "\"call\":", "\"dispid\":",
              "\"name\":", "\"kind\":", "\"args\":", "\"named\":", "\"status\":", "\"us\":"})
            EXPECT_TRUE(has(line, field)) << field << " in " << line;
        if (has(line, "\"call\":\"release\"")) {
            (has(line, "\"side\":\"server\"") ? releaseServed : releaseMade) = true;
            continue;
        }
        (has(line, "\"side\":\"client\"") ? client : served).push_back(line);
    }
    // The first call on each side is the fixture's, which asks for the server's process id.
    ASSERT_FALSE(client.empty() || served.empty());
    EXPECT_TRUE(has(client[0], "\"name\":null") && has(client[0], "\"dispid\":15")) << client[0];
    // Reached as plain IDispatch, the call is still named where it is served,
    // from the served object's own member table.
    EXPECT_TRUE(has(served[0], "\"name\":\"Pid\"") && has(served[0], "\"dispid\":15")) << served[0];
    client.erase(client.begin());
    served.erase(served.begin());
    ASSERT_GE(client.size(), 4u);
    EXPECT_TRUE(has(client[0], "\"call\":\"lookup\"") && has(client[0], "\"name\":\"Fail\"") &&
                has(client[0], "\"named\":[\"Description\"]") && has(client[0], "\"dispid\":5"))
        << client[0];
    EXPECT_TRUE(has(client[1], "\"call\":\"invoke\"") && has(client[1], "\"name\":\"Fail\"") &&
                has(client[1], "\"kind\":\"method\"") && has(client[1], "\"status\":\"80020009\"") &&
                has(client[1],
                    "\"args\":[{\"kind\":\"Integer\",\"value\":-2146828287,\"byref\":false},"
                    "{\"kind\":\"String\",\"value\":\"Off \\\"the\\\" rails\",\"byref\":false}]") &&
                has(client[1], "\"named\":[\"Description\"]"))
        << client[1];
    EXPECT_TRUE(has(client[2], "\"call\":\"query\"") &&
                has(client[2], "\"interface\":\"{4B1F7C2E-9A3D-4E65-B8C1-2D7F0A9E6B32}\""))
        << client[2];
    EXPECT_TRUE(has(client[3], "\"call\":\"invoke\"") && has(client[3], "\"name\":\"Value\"") &&
                has(client[3], "\"kind\":\"put\"") &&
                has(client[3], "\"interface\":\"{4B1F7C2E-9A3D-4E65-B8C1-2D7F0A9E6B32}\"") &&
                has(client[3], "\"args\":[{\"kind\":\"Double\",\"value\":2.5,\"byref\":false}]") &&
                has(client[3], "\"status\":\"00000000\""))
        << client[3];
    EXPECT_TRUE(has(client[3], "\"pid\":" + std::to_string(::getpid())));

    ASSERT_GE(served.size(), 4u);
    EXPECT_TRUE(has(served[0], "\"call\":\"lookup\"") &&
                has(served[0], "\"pid\":" + std::to_string(serverPid)));
    EXPECT_TRUE(has(served[1], "\"call\":\"invoke\"") && has(served[1], "\"name\":\"Fail\"") &&
                has(served[1], "\"named\":[\"Description\"]"))
        << served[1];
    EXPECT_TRUE(has(served[3], "\"call\":\"invoke\"") && has(served[3], "\"name\":\"Value\"")) << served[3];
    EXPECT_TRUE(releaseMade);
    EXPECT_TRUE(releaseServed);
}

TEST_F(TraceTest, EveryLineTellsThePeerProcessAndItsPartInTheConnection) {
    auto server = createServer();
    ASSERT_TRUE(server);
    int serverPid = servers_.back();
    // The server calls back into the client: there the client serves a call
    // on the connection it opened, and the server makes one.
    auto sink = com::makeObject<TestSink>(Variant(u"answered"));
    EXPECT_EQ(call(server.get(), member::CallBack, {Variant(com::ComPtr<com::IDispatch>(sink.get()))}),
              Variant(u"answered"));
    // The server lets go of the sink once it has answered; a call after it
    // takes that release in, so that the connection can end.
    get(server.get(), member::Name);
    server = nullptr;
    sink = nullptr;
    ASSERT_TRUE(waitForExit(serverPid, 10000));

    std::string ours = std::to_string(::getpid()), theirs = std::to_string(serverPid);
    bool servedByTheClient = false, madeByTheServer = false;
    for (const auto& line : lines()) {
        bool client = field(line, "pid") == ours;
        ASSERT_TRUE(client || field(line, "pid") == theirs) << line;
        EXPECT_EQ(field(line, "peer_pid"), client ? theirs : ours) << line;
        EXPECT_EQ(field(line, "peer_role"), client ? "\"server\"" : "\"client\"") << line;
        if (field(line, "call") != "\"invoke\"" || field(line, "dispid") != "0")
            continue;
        if (client && field(line, "side") == "\"server\"") {
            servedByTheClient = true;
            EXPECT_EQ(field(line, "name"), "\"Value\"") << "named from the sink's own table: " << line;
        }
        if (!client && field(line, "side") == "\"client\"")
            madeByTheServer = true;
    }
    EXPECT_TRUE(servedByTheClient);
    EXPECT_TRUE(madeByTheServer);
}

TEST_F(TraceTest, ACallOnAPlainDispatchObjectIsNamedWhereItIsMadeOnceTheObjectIsKnown) {
    auto server = createServer();
    ASSERT_TRUE(server);
    int serverPid = servers_.back();
    Variant child = call(server.get(), member::Child);
    Variant other = call(server.get(), member::Child);
    ASSERT_EQ(child.type(), com::VarType::Dispatch);

    // Known by nothing yet: neither looked up nor reached through its interface.
    get(child.dispatch(), member::Name);
    // A lookup names that member of that object, and of no other.
    std::u16string echo[] = {u"Echo"};
    com::DispId echoId = com::DISPID_UNKNOWN;
    ASSERT_EQ(child.dispatch()->GetIDsOfNames(com::IID_NULL, echo, 0, std::span(&echoId, 1)), com::S_OK);
    call(child.dispatch(), echoId, {Variant(1)});
    call(other.dispatch(), echoId, {Variant(2)});
    // Once the object is found to answer an interface of the object library,
    // its calls through plain IDispatch are named from that table.
    com::ComPtr<com::IUnknown> typed;
    ASSERT_EQ(child.dispatch()->QueryInterface(TEST_OBJECT_IID, typed.putVoid()), com::S_OK);
    get(child.dispatch(), member::Value);
    typed = nullptr;
    child.clear();
    other.clear();
    server = nullptr;
    ASSERT_TRUE(waitForExit(serverPid, 10000));

    std::vector<std::pair<std::string, std::string>> calls; // dispid, name
    for (const auto& line : lines())
        if (field(line, "pid") == std::to_string(::getpid()) && field(line, "call") == "\"invoke\"")
            calls.emplace_back(field(line, "dispid"), field(line, "name"));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"9", "null"},
        {"2", "\"Echo\""},
        {"2", "null"},
        {"1", "\"Value\""},
    };
    ASSERT_GE(calls.size(), expected.size());
    EXPECT_EQ(std::vector(calls.end() - static_cast<std::ptrdiff_t>(expected.size()), calls.end()), expected);
}

TEST_F(TraceTest, ANewTraceFileIsTheUsersAlone) {
    mode_t umask = ::umask(0);
    auto tracer = com::remote::Tracer::fromEnvironment();
    ::umask(umask);
    ASSERT_TRUE(tracer);
    struct stat status {};
    ASSERT_EQ(::stat(trace_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// Another user's file, or a link that may lead anywhere, would receive
// every call's arguments: the process says so once and goes on untraced.
TEST_F(TraceTest, AFileThatIsNotTheUsersOwnIsNotTracedTo) {
    std::filesystem::path target = folder_ / "elsewhere.jsonl";
    std::ofstream(target).put('x');
    struct Case {
        const char* label;
        std::function<void()> prepare;
        std::string said;
    } cases[] = {
        {"another user's file",
         [&] {
             std::ofstream(trace_).put('x');
             ::chmod(trace_.c_str(), 0666);
             ASSERT_EQ(::chown(trace_.c_str(), 65534, 65534), 0);
         },
         "the file belongs to user 65534"},
        {"a symbolic link", [&] { std::filesystem::create_symlink(target, trace_); }, "symbolic link"},
        {"a folder", [&] { std::filesystem::create_directory(trace_); }, "Is a directory"},
        // Refused at once, where opening it to write would wait for a reader.
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(trace_.c_str(), 0600), 0); }, ""},
    };
    if (::geteuid() != 0)
        cases[0].prepare = nullptr; // only root gives a file away
    int round = 0;
    for (const auto& row : cases) {
        if (!row.prepare)
            continue;
        SCOPED_TRACE(row.label);
        trace_ = folder_ / ("trace-" + std::to_string(++round) + ".jsonl");
        ::setenv("QUENLOW_COM_TRACE", trace_.c_str(), 1);
        row.prepare();
        ::testing::internal::CaptureStderr();
        auto first = com::remote::Tracer::fromEnvironment();
        auto second = com::remote::Tracer::fromEnvironment();
        std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(first);
        EXPECT_FALSE(second);
        EXPECT_NE(said.find("not tracing to " + trace_.string() + ": "), std::string::npos) << said;
        EXPECT_NE(said.find(row.said), std::string::npos) << said;
        EXPECT_EQ(said.find("not tracing", said.find("not tracing") + 1), std::string::npos)
            << "said more than once: " << said;
    }
    // Calls go on, untraced; the file the link leads to is untouched.
    auto server = createServer();
    ASSERT_TRUE(server);
    EXPECT_EQ(get(server.get(), member::Name), Variant(u"Quenlow"));
    EXPECT_EQ(std::filesystem::file_size(target), 1u);
}

} // namespace
} // namespace quenlow::testserver
