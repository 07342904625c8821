#include "platform/vcl/message_pump.h"

#include "platform/com/apartment.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <cerrno>
#include <poll.h>

namespace vcl {

namespace {
void blockUntilReadable(int descriptor) {
    pollfd entry{descriptor, POLLIN, 0};
    while (::poll(&entry, 1, -1) < 0 && errno == EINTR) {
    }
}
} // namespace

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
        blockUntilReadable(descriptor);
}

void installMessagePump() {
    com::setMessagePump(pumpUntilReadable);
}

} // namespace vcl
