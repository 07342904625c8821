/*
 * Filters native X11 events for the window manager's close messages and marks the addressed form
 * for closing while a handler runs. The constructor looks up the two atoms that identify such a
 * message before it installs the filter. The filter only observes: it returns false on every path,
 * so Qt still handles each event.
 */
#include "platform/vcl/close_request_watch.h"

#include "platform/vcl/application.h"
#include "platform/vcl/form.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace vcl {

namespace {
// Waits for the X server's answer. The reply is allocated by xcb and must be freed here; a failed
// request gives XCB_NONE.
std::uint32_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const std::uint32_t atom = reply != nullptr ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

Form* formOfWindow(xcb_window_t window) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<Form*>(widget);
        // internalWinId() does not create a native window, as winId() would, so the search leaves
        // unshown forms as they are.
        if (form != nullptr && form->internalWinId() == window)
            return form;
    }
    return nullptr;
}
} // namespace

CloseRequestWatch::CloseRequestWatch() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    protocolsAtom_ = internAtom(x11->connection(), "WM_PROTOCOLS");
    deleteWindowAtom_ = internAtom(x11->connection(), "WM_DELETE_WINDOW");
    qGuiApp->installNativeEventFilter(this);
    installed_ = true;
}

CloseRequestWatch::~CloseRequestWatch() {
    // The application object may already be gone when the watch is destroyed.
    if (installed_ && qGuiApp != nullptr)
        qGuiApp->removeNativeEventFilter(this);
}

bool CloseRequestWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit only marks an event sent by another client, so it is masked off before the type
    // is compared.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    auto* request = static_cast<xcb_client_message_event_t*>(message);
    if (request->format != 32 || request->type != protocolsAtom_ ||
        request->data.data32[0] != deleteWindowAtom_)
        return false;
    const Application* application = Application::current();
    if (application == nullptr || !application->isRunningHandler())
        return false;
    if (Form* form = formOfWindow(request->window))
        form->closeWhenHandlerEnds();
    // Qt goes on with the request as ever: a form that is not blocked gets
    // its close event, which it defers just the same.
    return false;
}

} // namespace vcl
