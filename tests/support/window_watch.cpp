/*
 * Lets a test wait while Qt events keep running, and records and dismisses the message boxes that
 * appear meanwhile. The box timer fires only while some event loop runs, be it this wait or the
 * modal box's own.
 */
#include "tests/support/window_watch.h"

#include "tests/support/wait.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <fstream>

namespace testsupport {

bool processEnded(int process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/stat");
    std::string pid, name, state;
    // The read fails when the process is gone and its stat file with it.
    if (!(status >> pid >> name >> state))
        return true;
    return state == "Z" || state == "X";
}

bool waitRunningEvents(const std::function<bool()>& done, int milliseconds) {
    // Handling events replaces the sleep between checks, with 20 ms as the limit for a round.
    return waitFor(done, milliseconds, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
}

ErrorBoxes::ErrorBoxes() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        texts.push_back(box->text().toStdString());
        titles.push_back(box->windowTitle().toStdString());
        // The timer keeps running after the click, so later boxes are recorded too, with text and
        // title at the same index.
        box->button(QMessageBox::Ok)->click();
    });
    timer_.start();
}

std::string ErrorBoxes::all() const {
    std::string joined;
    for (const std::string& text : texts)
        joined += text + "\n";
    return joined;
}

} // namespace testsupport
