#pragma once

#include <QApplication>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vcl {

class CloseRequestWatch;
class Form;

// The title an executable gets from its file name: the folder dropped, the
// name cut at its first ".", every character after the first in lower case.
QString titleFromFileName(const QString& fileName);

// The text the error box shows for an error's message (UTF-8): a "." is
// appended when the message's last character sorts after ".".
std::string errorBoxText(std::string_view message);

// The application object: the title, and the default error handler that
// shows an error which leaves an event handler, after which the program goes
// on. Every handler wired through events.h runs inside runHandler.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);
    ~Application() override;

    // The application object of this process, or null when the process
    // made a plain QApplication (or none).
    static Application* current();

    const QString& title() const { return title_; }

    // Shows the main form and runs the message loop until the main form
    // closes; the loop's exit code. The form outlives the loop: whoever
    // made it destroys it once this has returned, so that nothing it does
    // on its way out runs inside a loop that is ending.
    int run(Form& mainForm);
    bool isMainForm(const Form* form) const { return form != nullptr && form == mainForm_; }

    // Runs an event handler; an error that leaves it is shown in the error
    // box, and the handler's caller goes on.
    void runHandler(const std::function<void()>& handler);
    bool isRunningHandler() const { return handlerDepth_ > 0; }

    // One critical message box with OK, titled with the title, showing the
    // error's errorBoxText.
    void showException(const std::exception& error);

private:
    QString title_;
    int handlerDepth_ = 0;
    std::unique_ptr<CloseRequestWatch> closeRequests_;
    Form* mainForm_ = nullptr;
};

} // namespace vcl
