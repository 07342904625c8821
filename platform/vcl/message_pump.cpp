#include "platform/vcl/message_pump.h"

#include "platform/com/apartment.h"

#include <QEventLoop>
#include <QSocketNotifier>

namespace vcl {

void pumpUntilReadable(int descriptor) {
    bool readable = false;
    QEventLoop loop;
    QSocketNotifier notifier(descriptor, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
        readable = true;
        notifier.setEnabled(false);
        loop.quit();
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop also returns at once while the application is quitting; the
    // answer is then waited for without the event loop.
    if (!readable)
        com::waitUntilReadable(descriptor);
}

void installMessagePump() {
    com::setMessagePump(pumpUntilReadable);
}

} // namespace vcl
