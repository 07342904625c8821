#include "servers/word/program/word_program.h"

#include "platform/com/running_object_table.h"
#include "platform/com/text.h"
#include "platform/typelib/word_library.h"
#include "servers/word/application.h"
#include "servers/word/document.h"
#include "servers/word/program/document_window.h"
#include "servers/word/program/server_classes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <exception>
#include <string_view>

namespace wordprogram {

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

WordProgram::WordProgram(int argc, char** argv)
    : server_(argc, argv), application_(com::makeObject<wordserver::Application>()), windows_(*application_) {
    application_->setClipboard(&clipboard_);
    application_->setObserver(this);

    server_.addClass(typelib::word::applicationClass, applicationClassFactory(*application_));
    server_.addClass(typelib::word::documentClass, documentClassFactory(*application_));
    server_.onLastClientGone([this] { lastClientGone(); });
    notifier_ = std::make_unique<QSocketNotifier>(server_.descriptor(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &WordProgram::serve);

    com::ComPtr<com::IDispatch> running(application_);
    registered_ = com::succeeded(
        com::RegisterActiveObject(running.get(), typelib::word::applicationClass, &runningCookie_));

    if (!server_.startedByActivation()) {
        openFiles(fileArguments(argc, argv));
        application_->setVisible(true);
        windows_.update();
    }
}

WordProgram::~WordProgram() {
    if (registered_)
        com::RevokeActiveObject(runningCookie_);
    windows_.closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    application_->setObserver(nullptr);
    application_->setClipboard(nullptr);
}

void WordProgram::serve() {
    {
        ServingCall serving(windows_);
        server_.serveReady();
    }
    if (!ending_)
        windows_.update();
}

void WordProgram::lastClientGone() {
    // A Word that a person can see stays for the person.
    if (!application_->isVisible())
        end();
}

void WordProgram::openFiles(const QStringList& fileNames) {
    for (const QString& fileName : fileNames) {
        try {
            application_->openFile(QFileInfo(fileName).absoluteFilePath(), wordserver::OpenOptions{});
        } catch (const std::exception& error) {
            QMessageBox::warning(nullptr, programName(), QString::fromUtf8(error.what()));
        }
    }
}

void WordProgram::documentClosing(wordserver::Document& document) {
    windows_.documentClosing(document);
}

void WordProgram::quitRequested() {
    end();
}

void WordProgram::end() {
    if (ending_)
        return;
    ending_ = true;
    // Nothing more is served: a client's next call finds the server gone.
    notifier_->setEnabled(false);
    windows_.closeAll();
    if (registered_) {
        com::RevokeActiveObject(runningCookie_);
        registered_ = false;
    }
    emit ended();
}

} // namespace wordprogram
