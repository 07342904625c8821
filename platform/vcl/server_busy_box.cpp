/*
 * Finds a readable name for the process that keeps a call waiting and asks the user whether to go
 * on. The name comes from the proc file system and may be empty; the message then speaks of the
 * other program without naming it.
 */
#include "platform/vcl/server_busy_box.h"

#include "platform/vcl/application.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

namespace vcl {

QString programName(int pid) {
    if (pid <= 0)
        return {};
    const QString process = QStringLiteral("/proc/%1/").arg(pid);
    // The link's target is the full path of the running executable; only its last part is shown.
    const QString executable = QFileInfo(process + QStringLiteral("exe")).symLinkTarget();
    if (!executable.isEmpty())
        return QFileInfo(executable).fileName();
    // The kernel's short name, when the executable cannot be read.
    QFile command(process + QStringLiteral("comm"));
    if (!command.open(QIODevice::ReadOnly))
        return {};
    // The kernel ends the name with a newline, which trimmed() removes.
    return QString::fromUtf8(command.readAll()).trimmed();
}

QString serverBusyText(const QString& serverName) {
    const QString who = serverName.isEmpty() ? QStringLiteral("The other program")
                                             : QStringLiteral("The other program, %1,").arg(serverName);
    return who + QStringLiteral(" is not answering.\n\n"
                                "Choose Retry to go on waiting for it, or Cancel to give up this action.");
}

bool askToKeepWaiting(const QString& serverName) {
    const Application* application = Application::current();
    const QString title = application != nullptr ? application->title() : QApplication::applicationName();
    QMessageBox box(QMessageBox::Warning, title, serverBusyText(serverName),
                    QMessageBox::Retry | QMessageBox::Cancel, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ServerBusyBox"));
    box.setDefaultButton(QMessageBox::Retry);
    // Closing the box or pressing Escape counts as Cancel, so only Retry gives true.
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Retry;
}

} // namespace vcl
