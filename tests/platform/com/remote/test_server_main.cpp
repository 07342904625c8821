// The test server: serves the test object model when a client starts it
// with -Embedding; with --running it registers an object as the class's
// running object and serves until told to exit; with --hold-children N it
// is a client that takes N children of the running object and keeps them
// until it is killed. --input-budget=BYTES and --frame-deadline-ms=N set
// its endpoint's input limits.
#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/com/endpoint.h"
#include "platform/com/interface_library.h"
#include "platform/com/local_server.h"
#include "platform/com/running_object_table.h"
#include "tests/platform/com/remote/test_model.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace {

using namespace quenlow::testserver;

int holdChildren(int count) {
    com::ComPtr<com::IUnknown> running;
    if (com::failed(com::GetActiveObject(TEST_CLSID, running.put())))
        return 2;
    auto object = running.query<com::IDispatch>();
    std::vector<com::Variant> children;
    for (int i = 0; i < count; ++i) {
        com::Variant child;
        if (com::failed(object->Invoke(member::Child, com::IID_NULL, 0, com::DISPATCH_METHOD, {}, &child,
                                       nullptr, nullptr)))
            return 3;
        children.push_back(std::move(child));
    }
    std::printf("held %d\n", count);
    std::fflush(stdout);
    for (;;)
        ::pause();
}

void setInputLimits(int argc, char** argv) {
    auto& endpoint = com::remote::Endpoint::current();
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.starts_with("--input-budget="))
            endpoint.setInputBudget(std::strtoull(argv[i] + 15, nullptr, 10));
        else if (argument.starts_with("--frame-deadline-ms="))
            endpoint.setFrameDeadline(std::chrono::milliseconds(std::atoi(argv[i] + 20)));
    }
}

int serve(int argc, char** argv, bool running) {
    setInputLimits(argc, argv);
    com::LocalServer server(argc, argv);
    server.addClass(TEST_CLSID, makeTestFactory());
    int exitCode = 0;
    onExitRequested([&](int code) {
        exitCode = code;
        server.stop();
    });
    // An invisible server that nobody holds and that holds nothing of its
    // own ends; one started to be the running object serves until told.
    server.onLastClientGone([&] {
        if (!running && activeRegistrations() == 0)
            server.stop();
    });
    com::ComPtr<TestObject> object;
    if (running) {
        object = com::makeObject<TestObject>();
        std::uint32_t cookie = 0;
        if (com::failed(
                com::RegisterActiveObject(static_cast<com::IDispatch*>(object.get()), TEST_CLSID, &cookie)))
            return 2;
        std::printf("ready %d\n", static_cast<int>(::getpid()));
        std::fflush(stdout);
    } else if (!server.startedByActivation()) {
        std::fprintf(stderr, "quenlow-test-server: start it with -Embedding, --running or --regserver\n");
        return 2;
    }
    server.run();
    return exitCode;
}

} // namespace

int main(int argc, char** argv) {
    static const com::ServerClass classes[] = {{TEST_PROGID, TEST_CLSID}};
    if (auto code = com::handleRegistrationArguments(argc, argv, classes))
        return *code;
    com::CoInitialize();
    // Names the members of typed calls in the trace.
    com::registerInterfaceInfo(testObjectInterface);
    int code;
    if (argc >= 3 && std::string_view(argv[1]) == "--hold-children")
        code = holdChildren(std::atoi(argv[2]));
    else
        code = serve(argc, argv, argc >= 2 && std::string_view(argv[1]) == "--running");
    com::CoUninitialize();
    return code;
}
