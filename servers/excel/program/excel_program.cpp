#include "servers/excel/program/excel_program.h"

#include "platform/com/running_object_table.h"
#include "platform/com/text.h"
#include "platform/typelib/excel_library.h"
#include "servers/excel/application_object.h"
#include "servers/excel/program/grid_font.h"
#include "servers/excel/program/server_classes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <exception>
#include <string_view>

namespace excelprogram {

namespace {

// What a person passed besides the options: the files to open.
QStringList fileArguments(int argc, char** argv) {
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.empty() || argument.front() == '-')
            continue;
        if (com::equalsIgnoringCase(com::utf16(argument), u"/Embedding") ||
            com::equalsIgnoringCase(com::utf16(argument), u"/Automation"))
            continue;
        files.push_back(QString::fromLocal8Bit(argv[i]));
    }
    return files;
}

// Marks a call being served for as long as it lasts.
class ServingCall {
public:
    explicit ServingCall(WindowSet& windows) : windows_(windows) { windows_.beginServingCall(); }
    ~ServingCall() { windows_.endServingCall(); }
    ServingCall(const ServingCall&) = delete;
    ServingCall& operator=(const ServingCall&) = delete;

private:
    WindowSet& windows_;
};

} // namespace

ExcelProgram::ExcelProgram(int argc, char** argv, WindowSet::Asker ask)
    : server_(argc, argv), application_(com::makeObject<excel::ApplicationObject>(gridTextWidth())),
      windows_(std::make_unique<WindowSet>(application_->session(), std::move(ask))) {
    session().addObserver(this);
    connect(windows_.get(), &WindowSet::personQuit, this, &ExcelProgram::end);

    if (server_.startedByActivation())
        server_.addClass(typelib::excel::applicationClass, applicationClassFactory(*application_));
    server_.onLastClientGone([this] { lastClientGone(); });
    notifier_ = std::make_unique<QSocketNotifier>(server_.descriptor(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &ExcelProgram::serve);

    com::ComPtr<com::IDispatch> running(application_);
    registered_ = com::succeeded(
        com::RegisterActiveObject(running.get(), typelib::excel::applicationClass, &runningCookie_));

    if (!server_.startedByActivation()) {
        // A person started it: it is theirs, with a workbook to work in.
        const QStringList files = fileArguments(argc, argv);
        if (files.isEmpty())
            session().addWorkbook(session().sheetsInNewWorkbook());
        else
            openFiles(files);
        session().setVisible(true);
        windows_->update();
    }
}

ExcelProgram::~ExcelProgram() {
    if (registered_)
        com::RevokeActiveObject(runningCookie_);
    windows_->closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    session().removeObserver(this);
}

excel::Session& ExcelProgram::session() const {
    return *application_->session();
}

void ExcelProgram::serve() {
    if (ending_)
        return;
    {
        ServingCall serving(*windows_);
        server_.serveReady();
    }
    // Quit is answered by now: the client has its reply before Excel goes.
    if (session().quitRequested())
        end();
    if (!ending_)
        windows_->update();
}

void ExcelProgram::visibilityChanged(bool visible) {
    // A visible Excel is the person's to keep; one made invisible again is
    // no one's but its clients'.
    session().setUserControl(visible);
}

void ExcelProgram::lastClientGone() {
    if (!session().visible() && !session().userControl())
        end();
}

void ExcelProgram::openFiles(const QStringList& fileNames) {
    for (const QString& fileName : fileNames) {
        try {
            session().openWorkbook(QFileInfo(fileName).absoluteFilePath().toStdString(), false);
        } catch (const std::exception& error) {
            QMessageBox::warning(nullptr, programName(), QString::fromUtf8(error.what()));
        }
    }
}

void ExcelProgram::end() {
    if (ending_)
        return;
    ending_ = true;
    // Nothing more is served: a client's next call finds the server gone.
    notifier_->setEnabled(false);
    windows_->closeAll();
    if (registered_) {
        com::RevokeActiveObject(runningCookie_);
        registered_ = false;
    }
    emit ended();
}

} // namespace excelprogram
