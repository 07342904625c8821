#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace vcl {

// A control's place in its form's client area, in pixels at 96 dpi.
struct Bounds {
    int left;
    int top;
    int width;
    int height;
};

// What a form does once its close handler has run. Free on the main form
// (Application::run) ends the message loop and leaves destroying the form
// to whoever made it.
enum class CloseAction { None, Hide, Free, Minimize };

// Layouts are designed at 96 pixels per inch.
inline constexpr int designPixelsPerInch = 96;
// The primary screen's logical resolution, or the design one without a screen.
int screenPixelsPerInch();
// `value` designed at 96 dpi, at `pixelsPerInch`, rounded to the nearest pixel.
int scaled(int value, int pixelsPerInch);

// The base of a program's windows: a fixed-size frame with a system menu and
// a minimise button, a client area of a given size, centred on the screen
// when first shown, with the button-face background and the forms' font.
// Controls are placed at exact pixel positions; on a screen that is not at
// 96 dpi the form and its controls are scaled in proportion.
class Form : public QWidget {
    Q_OBJECT

public:
    // Needs the application object (vcl::Application).
    Form(int clientWidth, int clientHeight, std::string_view caption,
         int pixelsPerInch = screenPixelsPerInch());

    int pixelsPerInch() const { return pixelsPerInch_; }
    int scaled(int value) const { return vcl::scaled(value, pixelsPerInch_); }
    // Places `control` (a child of this form) at `bounds`, scaled.
    void place(QWidget* control, Bounds bounds) const;

    std::string caption() const;
    void setCaption(std::string_view caption);

    // The controls in the order the Tab key visits them: the first gets tab
    // order 0 and has the focus when the form is first shown.
    void setTabOrder(std::initializer_list<QWidget*> controls);
    // The controls' tab order, -1 for a control the Tab key does not visit.
    int tabOrderOf(const QWidget* control) const;

    using CloseHandler = std::function<void(QObject* sender, CloseAction& action)>;
    void setCloseHandler(CloseHandler handler);

    // Runs an event handler of this form through the application's error
    // handling. A request to close the form that arrives while a handler
    // runs (a handler waiting for a server still delivers close events) is
    // acted on once the outermost handler has returned.
    void runHandler(const std::function<void()>& handler);
    bool isCloseDeferred() const { return closeDeferred_; }
    // Takes a close request that came while a handler runs but could not be
    // delivered (a modal box blocked the form): the form closes once the
    // outermost handler has returned.
    void closeWhenHandlerEnds() { closeDeferred_ = true; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void centreOnScreen();

    int pixelsPerInch_;
    bool shownBefore_ = false;
    bool closeDeferred_ = false;
    CloseHandler closeHandler_;
    std::vector<QPointer<QWidget>> tabOrder_;
};

} // namespace vcl
