#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>

namespace vcl {

// Sees the window manager's requests to close a form (its close button, the
// system menu, Alt+F4) as they arrive. While a handler runs, a modal box it
// shows (the server-busy box, an error box) blocks the form, and Qt drops a
// close request to a blocked window; this watch tells the form instead, so
// that it closes once the handler has returned. On the X11 platform only.
class CloseRequestWatch : public QAbstractNativeEventFilter {
public:
    // Installs itself on the application when it runs on X11.
    CloseRequestWatch();
    ~CloseRequestWatch() override;
    CloseRequestWatch(const CloseRequestWatch&) = delete;
    CloseRequestWatch& operator=(const CloseRequestWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool installed_ = false;
    std::uint32_t protocolsAtom_ = 0;
    std::uint32_t deleteWindowAtom_ = 0;
};

} // namespace vcl
