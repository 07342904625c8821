#include "platform/vcl/application.h"

#include "platform/vcl/close_request_watch.h"
#include "platform/vcl/form.h"

#include <QFileInfo>
#include <QFont>
#include <QMessageBox>

namespace vcl {

QString titleFromFileName(const QString& fileName) {
    QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    const qsizetype firstLength = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(firstLength) + name.mid(firstLength).toLower();
}

std::string errorBoxText(std::string_view message) {
    std::string text(message);
    // In UTF-8 the last byte is ASCII exactly when the last character is, and
    // every other character sorts after "." as its bytes do.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        text += '.';
    return text;
}

namespace {
// The forms ask for "MS Sans Serif"; an installed sans-serif family stands
// in for it at the same pixel height.
void substituteFonts() {
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
}
} // namespace

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), title_(titleFromFileName(applicationFilePath())),
      closeRequests_(std::make_unique<CloseRequestWatch>()) {
    substituteFonts();
}

Application::~Application() = default;

Application* Application::current() {
    return dynamic_cast<Application*>(QCoreApplication::instance());
}

int Application::run(Form& mainForm) {
    // The main form's closing ends the loop, and nothing else: the quit Qt
    // posts when the last window closes would otherwise outlive the loop and
    // close the form again in whatever loop runs while it is destroyed.
    const bool quitOnLastWindow = quitOnLastWindowClosed();
    setQuitOnLastWindowClosed(false);
    mainForm_ = &mainForm;
    mainForm.show();
    const int exitCode = exec();
    mainForm_ = nullptr;
    setQuitOnLastWindowClosed(quitOnLastWindow);
    return exitCode;
}

void Application::runHandler(const std::function<void()>& handler) {
    struct Depth {
        int& count;
        explicit Depth(int& counter) : count(++counter) {}
        ~Depth() { --count; }
    } depth(handlerDepth_);
    try {
        handler();
    } catch (const std::exception& error) {
        showException(error);
    }
}

void Application::showException(const std::exception& error) {
    QMessageBox box(QMessageBox::Critical, title_, QString::fromStdString(errorBoxText(error.what())),
                    QMessageBox::Ok, activeWindow());
    box.exec();
}

} // namespace vcl
