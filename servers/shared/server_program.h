#pragma once

#include "platform/com/guid.h"
#include "platform/com/local_server.h"
#include "platform/com/unknown.h"

#include <QObject>
#include <QSocketNotifier>
#include <cstdint>
#include <functional>
#include <memory>

namespace servershared {

// A server program while it runs: its local server served from the Qt
// event loop, its application object in the running-object table, and its
// end. What it serves, its windows and when its last client's going ends
// it are the program's own.
//
// A program started by activation serves its first calls before the
// desktop (the Qt application, its display connection and its fonts) is
// there, since starting it takes most of a cold start; the program asks
// for the desktop when it first needs it (to show a window, to lay text
// out), and from then on serves from the Qt event loop.
class ServerProgram : public QObject {
    Q_OBJECT

public:
    ~ServerProgram() override;
    ServerProgram(const ServerProgram&) = delete;
    ServerProgram& operator=(const ServerProgram&) = delete;

    bool isEnding() const { return ending_; }

    // How the desktop is started when the program first needs it; a
    // program that asked for it before it knew how gets it now.
    void setDesktopStarter(std::function<void()> start);
    // Serves the clients' calls, waiting for them without an event loop,
    // until the program needs the desktop or has ended. Returns at once
    // when the desktop is there.
    void serveWithoutDesktop();

signals:
    // The program has ended: its event loop may stop.
    void ended();

protected:
    // `argc` and `argv` as main has them.
    ServerProgram(int argc, char** argv);

    com::LocalServer& server() { return server_; }

    // Where serveCalls() is called from: the event loop's notifier, which
    // has seen the server's descriptor readable, or the loop that serves
    // without a desktop, which waits for something to serve.
    enum class CalledFrom { Notifier, PlainLoop };
    // What serveCalls() does inside its own brackets: serves what is
    // ready, waiting for it from a plain loop; false when nothing was.
    bool serveReadyCalls(CalledFrom from);

    // From now on the event loop serves the clients' calls through
    // serveCalls(), and tells lastClientGone() when the last one has gone.
    void startServing();
    // Puts `object` in the running-object table as the running `clsid`.
    void registerRunning(com::IUnknown* object, const com::Guid& clsid);
    void revokeRunning();

    // Starts the desktop unless it is there: before a window is shown, a
    // text laid out or measured, or the clipboard read.
    void needDesktop();
    static bool hasDesktop();

    // Ends the program, once: nothing more is served (a client's next call
    // finds the server gone), its windows close, it leaves the
    // running-object table and ended() is emitted.
    void end();

private:
    // The desktop has just started, while the program needed it.
    virtual void desktopStarted() {}
    // Serves what is ready (serveReadyCalls); false when nothing was.
    virtual bool serveCalls(CalledFrom from) = 0;
    virtual void lastClientGone() = 0;
    virtual void closeWindows() = 0;

    // Serves from the event loop, once there is one.
    void watchInEventLoop();

    com::LocalServer server_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> startDesktop_;
    std::uint32_t runningCookie_ = 0;
    bool registered_ = false;
    bool serving_ = false;
    bool desktopWanted_ = false;
    bool ending_ = false;
};

} // namespace servershared
