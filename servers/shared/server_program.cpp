/*
 * Moves a server program through its states: serving in a plain loop, serving from a socket
 * notifier once a Qt application exists, and ending. Both ways of serving go through the program's
 * own serveCalls(), which can start the desktop or end the program in mid-call, so the flags are
 * looked at again after each turn.
 */
#include "servers/shared/server_program.h"

#include "platform/com/running_object_table.h"

#include <QCoreApplication>

namespace servershared {

namespace {

// A read notifier that serves its descriptor itself as its event comes,
// without a signal and a connected slot in between: every served call
// pays for its turn of the event loop.
class CallNotifier final : public QSocketNotifier {
public:
    CallNotifier(int descriptor, std::function<void()> serve)
        : QSocketNotifier(descriptor, QSocketNotifier::Read), serve_(std::move(serve)) {}

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::SockAct)
            return QSocketNotifier::event(event);
        serve_();
        return true;
    }

private:
    std::function<void()> serve_;
};

} // namespace

ServerProgram::ServerProgram(int argc, char** argv) : server_(argc, argv) {}

ServerProgram::~ServerProgram() {
    revokeRunning();
}

bool ServerProgram::hasDesktop() {
    return QCoreApplication::instance() != nullptr;
}

void ServerProgram::startServing() {
    server_.onLastClientGone([this] { lastClientGone(); });
    serving_ = true;
    watchInEventLoop();
}

// Called both when serving starts and when the desktop does, as either may come first; the later
// of the two makes the notifier, and further calls change nothing.
void ServerProgram::watchInEventLoop() {
    if (!serving_ || notifier_ || !hasDesktop())
        return;
    notifier_ =
        std::make_unique<CallNotifier>(server_.descriptor(), [this] { serveCalls(CalledFrom::Notifier); });
    // The program may have ended while its desktop was starting.
    if (ending_)
        notifier_->setEnabled(false);
}

bool ServerProgram::serveReadyCalls(CalledFrom from) {
    return from == CalledFrom::Notifier ? server_.serveSignalled() : server_.serveReady(-1);
}

void ServerProgram::setDesktopStarter(std::function<void()> start) {
    startDesktop_ = std::move(start);
    // Meets a request that needDesktop() could only note down for want of a starter.
    if (desktopWanted_)
        needDesktop();
}

void ServerProgram::needDesktop() {
    if (hasDesktop())
        return;
    desktopWanted_ = true;
    if (!startDesktop_)
        return;
    startDesktop_();
    watchInEventLoop();
    desktopStarted();
}

void ServerProgram::serveWithoutDesktop() {
    while (serving_ && !ending_ && !hasDesktop()) {
        // A wait without limit ends with something served, or not at all.
        if (!serveCalls(CalledFrom::PlainLoop) && !ending_) {
            end();
            return;
        }
    }
}

void ServerProgram::registerRunning(com::IUnknown* object, const com::Guid& clsid) {
    registered_ = com::succeeded(com::RegisterActiveObject(object, clsid, &runningCookie_));
}

void ServerProgram::revokeRunning() {
    if (registered_) {
        com::RevokeActiveObject(runningCookie_);
        registered_ = false;
    }
}

void ServerProgram::end() {
    // The flag is set before the windows close, so a call to end() from their closing returns
    // here.
    if (ending_)
        return;
    ending_ = true;
    // Switched off and not deleted, since end() may be running inside this notifier's own event.
    if (notifier_)
        notifier_->setEnabled(false);
    closeWindows();
    revokeRunning();
    emit ended();
}

} // namespace servershared
