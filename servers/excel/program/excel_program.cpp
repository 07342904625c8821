#include "servers/excel/program/excel_program.h"

#include "platform/typelib/excel_library.h"
#include "servers/excel/application_object.h"
#include "servers/excel/program/grid_font.h"
#include "servers/excel/program/server_classes.h"
#include "servers/shared/file_arguments.h"
#include "servers/shared/serving_call.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <exception>

namespace excelprogram {

ExcelProgram::ExcelProgram(int argc, char** argv, WindowSet::Asker ask)
    : ServerProgram(argc, argv),
      application_(com::makeObject<excelserver::ApplicationObject>(
          [program = QPointer<ExcelProgram>(this), measure = gridTextWidth()](std::u16string_view text) {
              if (program)
                  program->needDesktop();
              return measure(text);
          })),
      windows_(std::make_unique<WindowSet>(application_->session(), std::move(ask))) {
    session().addObserver(this);
    connect(windows_.get(), &WindowSet::personQuit, this, &ExcelProgram::end);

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
        windows_->update();
    }
}

ExcelProgram::~ExcelProgram() {
    revokeRunning();
    windows_->closeAll();
    if (hasDesktop())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    session().removeObserver(this);
}

excelserver::Session& ExcelProgram::session() const {
    return *application_->session();
}

void ExcelProgram::serveCalls() {
    if (isEnding())
        return;
    {
        servershared::ServingCall serving(*windows_);
        server().serveReady();
    }
    // Quit is answered by now: the client has its reply before Excel goes.
    if (session().quitRequested())
        end();
    if (!isEnding())
        windows_->update();
}

void ExcelProgram::visibilityChanged(bool visible) {
    if (visible)
        needDesktop();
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

void ExcelProgram::closeWindows() {
    windows_->closeAll();
}

} // namespace excelprogram
