#include "servers/excel/program/excel_program.h"

#include "platform/typelib/excel_library.h"
#include "servers/excel/application_object.h"
#include "servers/excel/program/excel_desktop.h"
#include "servers/excel/program/server_classes.h"
#include "servers/shared/file_arguments.h"
#include "servers/shared/serving_on_desktop.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <exception>
#include <stdexcept>

namespace excelprogram {

namespace {
using ServingOnDesktop = servershared::ServingOnDesktop<ExcelDesktop>;
} // namespace

ExcelProgram::ExcelProgram(int argc, char** argv, DesktopLoader load, WindowSet::Asker ask)
    : ServerProgram(argc, argv), loadDesktop_(std::move(load)), ask_(std::move(ask)),
      application_(com::makeObject<excelserver::ApplicationObject>(
          [program = QPointer<ExcelProgram>(this)](std::u16string_view text) {
              // Without a program, as without a font, every character counts seven pixels.
              return program ? program->measure(text) : 7.0 * static_cast<double>(text.size());
          })) {
    session().addObserver(this);
    if (hasDesktop())
        makeDesktop();
    else
        session().setWorkbookWriter(
            [program = this](excelserver::Workbook& workbook, const std::filesystem::path& file) {
                // Making the desktop replaces this writer while it runs: only
                // the copy of the program on the stack is used after that.
                ExcelProgram* saving = program;
                saving->save(workbook, file);
            });

    if (server().startedByActivation())
        server().addClass(typelib::excel::applicationClass, applicationClassFactory(*application_));
    startServing();

    com::ComPtr<com::IDispatch> running(application_);
    registerRunning(running.get(), typelib::excel::applicationClass);

    if (!server().startedByActivation()) {
        // A person started it: it is theirs, with a workbook to work in.
        session().setStartedByPerson();
        const QStringList files = servershared::fileArguments(argc, argv);
        if (files.isEmpty())
            session().addWorkbook(session().sheetsInNewWorkbook());
        else
            openFiles(files);
        session().setVisible(true);
        desktop_->update();
    }
}

ExcelProgram::~ExcelProgram() {
    revokeRunning();
    if (desktop_)
        desktop_->closeAll();
    if (hasDesktop())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    session().removeObserver(this);
    desktop_.reset();
}

excelserver::Session& ExcelProgram::session() const {
    return *application_->session();
}

WindowSet& ExcelProgram::windows() {
    return desktop_->windows();
}

void ExcelProgram::makeDesktop() {
    if (desktop_)
        return;
    desktop_ = loadDesktop_().makeDesktop(application_->session(), ask_, [this] { end(); });
}

void ExcelProgram::desktopStarted() {
    makeDesktop();
}

double ExcelProgram::measure(std::u16string_view text) {
    needDesktop();
    return desktop_ ? desktop_->measure(text) : 7.0 * static_cast<double>(text.size());
}

void ExcelProgram::save(excelserver::Workbook& workbook, const std::filesystem::path& file) {
    needDesktop();
    if (!desktop_)
        throw std::runtime_error("Excel cannot save without its desktop");
    // The desktop's window set has put its writer in place of this one.
    session().saveWorkbook(workbook, file);
}

bool ExcelProgram::serveCalls(CalledFrom from) {
    if (isEnding())
        return false;
    bool served;
    {
        ServingOnDesktop serving(desktop_.get());
        served = serveReadyCalls(from);
    }
    // Quit is answered by now: the client has its reply before Excel goes.
    if (session().quitRequested())
        end();
    if (!isEnding() && desktop_)
        desktop_->update();
    return served;
}

void ExcelProgram::visibilityChanged(bool visible) {
    if (visible)
        needDesktop();
    // A visible Excel is the person's to keep; one made invisible again is
    // no one's but its clients'.
    session().setUserControl(visible);
}

void ExcelProgram::quitAsksFirst() {
    // The window set asks; one made just now was not yet listening.
    if (desktop_)
        return;
    needDesktop();
    desktop_->quitAsksFirst();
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
            desktop_->warn(QString::fromUtf8(error.what()));
        }
    }
}

void ExcelProgram::closeWindows() {
    if (desktop_)
        desktop_->closeAll();
}

} // namespace excelprogram
