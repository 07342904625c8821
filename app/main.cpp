#include "app/wdof.h"
#include "platform/com/apartment.h"
#include "platform/typelib/excel_library.h"
#include "platform/typelib/word_library.h"
#include "platform/vcl/application.h"
#include "platform/vcl/message_pump.h"

#include <memory>

int main(int argc, char** argv) {
    // Module initialisation, which sets the omitted-argument marker, has run
    // before main.
    vcl::Application application(argc, argv);
    vcl::installMessagePump();

    // The call trace names the members of typed calls from the libraries.
    typelib::word::registerForTracing();
    typelib::excel::registerForTracing();
    // A failure is not reported; it only means no uninitialisation at the end.
    const bool apartmentInitialized = com::succeeded(com::CoInitialize());

    {
        // The loop ends when the window is closed; the window and its
        // components go after it, each component disconnecting once more.
        auto Form1 = std::make_unique<TForm1>();
        application.run(*Form1);
    }

    if (apartmentInitialized)
        com::CoUninitialize();
    return 0;
}
