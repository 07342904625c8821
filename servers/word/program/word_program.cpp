/*
 * Runs Word as a server: makes the application object, offers its classes and the running object
 * to clients, and opens the files a person named. The desktop may be made late, so several methods
 * test `desktop_` before they use it. Each round of calls is served with the desktop told of it,
 * and the windows are brought in line afterwards. The program ends when a quit is requested or
 * when the last client leaves an invisible Word.
 */
#include "servers/word/program/word_program.h"

#include "platform/typelib/word_library.h"
#include "servers/shared/file_arguments.h"
#include "servers/shared/serving_on_desktop.h"
#include "servers/word/application.h"
#include "servers/word/document.h"
#include "servers/word/program/server_classes.h"
#include "servers/word/program/word_desktop.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <exception>

namespace wordprogram {

namespace {
using ServingOnDesktop = servershared::ServingOnDesktop<WordDesktop>;
} // namespace

WordProgram::WordProgram(int argc, char** argv, DesktopLoader load)
    : ServerProgram(argc, argv), loadDesktop_(std::move(load)),
      application_(com::makeObject<wordserver::Application>()) {
    // The application is given pointers into this object, before the classes are offered to
    // clients; the destructor takes them back.
    application_->setClipboard(&clipboard_);
    application_->setObserver(this);
    if (hasDesktop())
        makeDesktop();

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
            // Runs from the event loop, after the constructor has returned.
            QTimer::singleShot(0, this, [this] { end(); });
            return;
        }
        application_->setVisible(true);
        desktop_->update();
    }
}

WordProgram::~WordProgram() {
    revokeRunning();
    if (desktop_)
        desktop_->closeAll();
    // Objects released with deleteLater() would otherwise wait for an event loop to delete them;
    // this does it now, while the application still stands.
    if (hasDesktop())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Clients may still hold the application object, so it must not keep pointers to this program
    // or its clipboard.
    application_->setObserver(nullptr);
    application_->setClipboard(nullptr);
    desktop_.reset();
}

void WordProgram::makeDesktop() {
    // Reached from the constructor and from desktopStarted(); the test keeps a desktop that is
    // already there.
    if (!desktop_)
        desktop_ = loadDesktop_().makeDesktop(*application_);
}

void WordProgram::desktopStarted() {
    makeDesktop();
}

bool WordProgram::serveCalls(CalledFrom from) {
    bool served;
    {
        // The inner block ends `serving` before update() below, so the windows are brought in line
        // once the calls are done.
        ServingOnDesktop serving(desktop_.get());
        served = serveReadyCalls(from);
    }
    if (!isEnding() && desktop_)
        desktop_->update();
    return served;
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
            // Reached when nothing threw: of three names with one refused the count is 2, and 0
            // tells the constructor that none opened.
            ++opened;
        } catch (const std::exception& error) {
            desktop_->warn(QString::fromUtf8(error.what()));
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
    if (desktop_)
        desktop_->documentClosing(document);
}

void WordProgram::quitRequested() {
    end();
}

bool WordProgram::askBeforeQuitting() {
    // Only a visible Word asks, and a visible Word has its desktop.
    needDesktop();
    desktop_->askBeforeQuitting();
    return true;
}

void WordProgram::closeWindows() {
    if (desktop_)
        desktop_->closeAll();
}

} // namespace wordprogram
