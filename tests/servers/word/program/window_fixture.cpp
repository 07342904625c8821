/*
 * Hosts the application and its windows in the test process, with the fixture as observer and a
 * stored answer in place of a dialog.
 */
#include "window_fixture.h"

#include "platform/com/dispatch.h"
#include "servers/word/program/document_window.h"

#include <QCoreApplication>

namespace wordprogramtest {

WindowFixture::WindowFixture()
    : application(com::makeObject<wordserver::Application>()),
      windows(*application, [this](QWidget*, const QString& name) {
          asked.push_back(name);
          return answer;
      }) {
    application->setClipboard(&clipboard);
    application->setObserver(this);
}

WindowFixture::~WindowFixture() {
    windows.closeAll();
    // Windows marked for later deletion are destroyed now, while the application still has its
    // observer and clipboard.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    application->setObserver(nullptr);
    application->setClipboard(nullptr);
}

void WindowFixture::serve(const std::function<void()>& calls) {
    windows.beginServingCall();
    try {
        calls();
    } catch (...) {
        // A throwing call must still end the serving state, or later calls would find it open. The
        // windows are not updated then.
        windows.endServingCall();
        throw;
    }
    windows.endServingCall();
    windows.update();
}

com::Variant WindowFixture::word() const {
    return com::Variant(com::ComPtr<com::IDispatch>(application));
}

wordprogram::DocumentWindow& WindowFixture::onlyWindow() const {
    EXPECT_EQ(windows.documentWindows().size(), 1u);
    return *windows.documentWindows().front();
}

} // namespace wordprogramtest
