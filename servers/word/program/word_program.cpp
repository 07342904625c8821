#include "servers/word/program/word_program.h"

#include "platform/typelib/word_library.h"
#include "servers/shared/file_arguments.h"
#include "servers/shared/serving_call.h"
#include "servers/word/application.h"
#include "servers/word/document.h"
#include "servers/word/program/document_window.h"
#include "servers/word/program/server_classes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <exception>

namespace wordprogram {

WordProgram::WordProgram(int argc, char** argv)
    : ServerProgram(argc, argv), application_(com::makeObject<wordserver::Application>()),
      windows_(*application_) {
    application_->setClipboard(&clipboard_);
    application_->setObserver(this);

    server().addClass(typelib::word::applicationClass, applicationClassFactory(*application_));
    server().addClass(typelib::word::documentClass, documentClassFactory(*application_));
    startServing();

    com::ComPtr<com::IDispatch> running(application_);
    registerRunning(running.get(), typelib::word::applicationClass);

    if (!server().startedByActivation()) {
        const QStringList fileNames = servershared::fileArguments(argc, argv);
        // A person who named only files that were refused has been told
        // why; an empty window would be all there is left to show.
        if (openFiles(fileNames) == 0 && !fileNames.isEmpty()) {
            QTimer::singleShot(0, this, [this] { end(); });
            return;
        }
        application_->setVisible(true);
        windows_.update();
    }
}

WordProgram::~WordProgram() {
    revokeRunning();
    windows_.closeAll();
    if (hasDesktop())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    application_->setObserver(nullptr);
    application_->setClipboard(nullptr);
}

void WordProgram::serveCalls() {
    {
        servershared::ServingCall serving(windows_);
        server().serveReady();
    }
    if (!isEnding())
        windows_.update();
}

void WordProgram::lastClientGone() {
    // A Word that a person can see stays for the person.
    if (!application_->isVisible())
        end();
}

int WordProgram::openFiles(const QStringList& fileNames) {
    int opened = 0;
    for (const QString& fileName : fileNames) {
        try {
            application_->openFile(QFileInfo(fileName).absoluteFilePath(), wordserver::OpenOptions{})
                ->becomePersons();
            ++opened;
        } catch (const std::exception& error) {
            QMessageBox::warning(nullptr, programName(), QString::fromUtf8(error.what()));
        }
    }
    return opened;
}

void WordProgram::visibilityChanged(bool visible) {
    if (visible)
        needDesktop();
}

void WordProgram::documentAboutToBeMade() {
    needDesktop();
}

void WordProgram::documentClosing(wordserver::Document& document) {
    windows_.documentClosing(document);
}

void WordProgram::quitRequested() {
    end();
}

bool WordProgram::askBeforeQuitting() {
    windows_.askBeforeQuitting();
    return true;
}

void WordProgram::closeWindows() {
    windows_.closeAll();
}

} // namespace wordprogram
