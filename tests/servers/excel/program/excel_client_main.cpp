// A client of quenlow-excel that a test can kill: it makes a new Excel
// (showing it with --visible), says "ready" on standard output, and holds
// the Excel until it is killed or its standard input ends.
#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/typelib/excel_library.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    const bool visible = argc > 1 && std::strcmp(argv[1], "--visible") == 0;
    com::CoInitialize();
    com::ComPtr<com::IDispatch> excel;
    if (com::failed(com::CoCreateInstance(typelib::excel::applicationClass, nullptr, com::CLSCTX_LOCAL_SERVER,
                                          com::IDispatch::iid, excel.putVoid())))
        return 2;
    if (visible) {
        com::DispParams params;
        params.args = {com::Variant(true)};
        params.namedIds = {com::DISPID_PROPERTYPUT};
        if (com::failed(excel->Invoke(typelib::excel::application.idOf("Visible"), com::IID_NULL, 0,
                                      com::DISPATCH_PROPERTYPUT, params, nullptr, nullptr, nullptr)))
            return 3;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
