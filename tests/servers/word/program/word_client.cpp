// A second client of Word for the lifetime tests, in a process of its own:
//   word_client hold [visible]  starts a Word by activation (and shows it),
//                               prints "ready PID" with Word's process id,
//                               and holds Word until it is killed;
//   word_client count           finds the running Word and prints
//                               "documents N", or "unavailable".
#include "automation/call_by_name.h"
#include "automation/error.h"
#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/com/dispatch.h"
#include "platform/com/running_object_table.h"
#include "platform/typelib/word_library.h"
#include "processes.h"

#include <cstdio>
#include <string_view>
#include <unistd.h>

namespace {

int hold(bool visible) {
    com::ComPtr<com::IDispatch> word;
    if (com::failed(com::CoCreateInstance(typelib::word::applicationClass, nullptr, com::CLSCTX_LOCAL_SERVER,
                                          com::IDispatch::iid, word.putVoid())))
        return 2;
    const com::Variant application(word);
    if (visible)
        automation::put(application, "Visible", true);
    std::printf("ready %d\n", wordprogramtest::startedWord());
    std::fflush(stdout);
    for (;;)
        ::pause();
}

int count() {
    com::ComPtr<com::IUnknown> running;
    if (com::failed(com::GetActiveObject(typelib::word::applicationClass, running.put()))) {
        std::printf("unavailable\n");
        return 0;
    }
    const com::Variant application(running.query<com::IDispatch>());
    const com::Variant documents = automation::get(application, "Documents");
    std::printf("documents %d\n", automation::get(documents, "Count").i4());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    com::CoInitialize();
    int code = 2;
    try {
        const std::string_view mode = argc > 1 ? argv[1] : "";
        if (mode == "hold")
            code = hold(argc > 2 && std::string_view(argv[2]) == "visible");
        else if (mode == "count")
            code = count();
    } catch (const automation::Error& error) {
        std::printf("failed %s\n", error.what());
    }
    std::fflush(stdout);
    com::CoUninitialize();
    return code;
}
