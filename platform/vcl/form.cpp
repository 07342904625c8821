/*
 * Builds fixed-size forms whose measurements are scaled from the design resolution, and controls
 * how they are shown and closed. Event handlers go through runHandler, which hands them to the
 * application and afterwards acts on a close request that was put off. closeEvent and runHandler
 * share the closeDeferred_ flag for this: the first sets it while a handler runs, the second
 * clears it and closes the form. An application object must exist before a form is made.
 */
#include "platform/vcl/form.h"

#include "platform/vcl/application.h"
#include "platform/vcl/text.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <stdexcept>

namespace vcl {

int screenPixelsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return designPixelsPerInch;
    return static_cast<int>(std::lround(screen->logicalDotsPerInch()));
}

// Rounds halves away from zero, alike on both sides: at 120 dpi, 2 becomes (240 + 48) / 96 = 3 and
// -2 becomes -3. The product is taken in long long so that it cannot overflow an int.
int scaled(int value, int pixelsPerInch) {
    const long long product = static_cast<long long>(value) * pixelsPerInch;
    const long long half = designPixelsPerInch / 2;
    return static_cast<int>(product >= 0 ? (product + half) / designPixelsPerInch
                                         : -((-product + half) / designPixelsPerInch));
}

namespace {
Application& requireApplication() {
    Application* application = Application::current();
    if (application == nullptr)
        throw std::logic_error("A form needs the application object (vcl::Application)");
    return *application;
}

// CustomizeWindowHint turns off the default decorations, so the frame has only the parts listed
// here and no maximise button.
constexpr Qt::WindowFlags fixedFrameFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                            Qt::WindowCloseButtonHint;
constexpr int fontPixelHeight = 10;
} // namespace

Form::Form(int clientWidth, int clientHeight, std::string_view caption, int pixelsPerInch)
    : QWidget(nullptr, fixedFrameFlags), pixelsPerInch_(pixelsPerInch) {
    requireApplication();
    setCaption(caption);
    setFixedSize(scaled(clientWidth), scaled(clientHeight));

    QPalette buttonFace = palette();
    // The automatic background fill paints with the Window role, so the button colour is copied
    // into it.
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);
    setAutoFillBackground(true);

    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setStyleHint(QFont::SansSerif);
    // A size in pixels follows the form's own scale, keeping text in proportion to the controls:
    // at 144 dpi, 10 becomes (1440 + 48) / 96 = 15.
    formFont.setPixelSize(scaled(fontPixelHeight));
    formFont.setWeight(QFont::Normal);
    formFont.setStyle(QFont::StyleNormal);
    setFont(formFont);
}

void Form::place(QWidget* control, Bounds bounds) const {
    control->setGeometry(scaled(bounds.left), scaled(bounds.top), scaled(bounds.width),
                         scaled(bounds.height));
}

std::string Form::caption() const {
    return windowTitle().toStdString();
}

void Form::setCaption(std::string_view caption) {
    setWindowTitle(toQString(caption));
}

void Form::setTabOrder(std::initializer_list<QWidget*> controls) {
    // Qt keeps the focus chain as a ring and puts each control after the one
    // before it; where the ring starts it leaves alone, so the first control
    // is given the focus on first show instead.
    tabOrder_.assign(controls.begin(), controls.end());
    // Links neighbours in pairs: for A, B, C the calls are (A, B) and then (B, C).
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (previous != nullptr)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

// Entries are guarded pointers: a destroyed control's entry turns null but keeps its slot, so the
// numbers of the others do not shift.
int Form::tabOrderOf(const QWidget* control) const {
    for (std::size_t index = 0; index < tabOrder_.size(); ++index) {
        if (tabOrder_[index] == control)
            return static_cast<int>(index);
    }
    return -1;
}

void Form::setCloseHandler(CloseHandler handler) {
    closeHandler_ = std::move(handler);
}

void Form::runHandler(const std::function<void()>& handler) {
    Application& application = requireApplication();
    application.runHandler(handler);
    // When handlers nest, the inner call still finds one running and leaves the request to the
    // outermost. The flag is cleared before close(), so that one request is acted on once.
    if (closeDeferred_ && !application.isRunningHandler()) {
        closeDeferred_ = false;
        close();
    }
}

void Form::showEvent(QShowEvent* event) {
    // Sent before the window is mapped, so the first position is already
    // the centred one.
    if (!shownBefore_) {
        // Later shows keep the position and focus the window had.
        shownBefore_ = true;
        centreOnScreen();
        if (!tabOrder_.empty() && tabOrder_.front() != nullptr)
            tabOrder_.front()->setFocus(Qt::TabFocusReason);
    }
    QWidget::showEvent(event);
}

void Form::centreOnScreen() {
    const QScreen* target = screen();
    if (target == nullptr)
        return;
    const QRect area = target->availableGeometry();
    const QSize outer = frameGeometry().size();
    // Centres the outer frame, not just the client area: a frame 400 wide in an area 1920 wide
    // starts 760 from its left edge.
    move(area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 2);
}

void Form::closeEvent(QCloseEvent* event) {
    Application& application = requireApplication();
    if (application.isRunningHandler()) {
        closeDeferred_ = true;
        event->ignore();
        return;
    }
    // The close handler may change this through its reference; without a handler the form hides.
    CloseAction action = CloseAction::Hide;
    if (closeHandler_)
        application.runHandler([&] { closeHandler_(this, action); });
    switch (action) {
    case CloseAction::None:
        event->ignore();
        break;
    case CloseAction::Hide:
        event->accept();
        break;
    case CloseAction::Free:
        event->accept();
        // Freeing the main form ends the program: the loop ends now and the
        // form is destroyed after it. Any other form goes once the loop is
        // back from this event.
        if (application.isMainForm(this))
            QCoreApplication::exit(0);
        else
            deleteLater();
        break;
    case CloseAction::Minimize:
        event->ignore();
        showMinimized();
        break;
    }
}

} // namespace vcl
