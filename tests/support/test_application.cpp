/*
 * Registers, during static initialisation, an environment that creates the application before the
 * first test and deletes it after the last. application() dereferences that pointer, so it may be
 * called only in between. The box watch polls with a timer, because a modal box blocks its caller
 * but runs an event loop that still delivers timeouts.
 */
#include "tests/support/test_application.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace testsupport {

namespace {
int argumentCount = 1;
char programName[] = "platform_vcl_tests";
char* arguments[] = {programName, nullptr};
vcl::Application* theApplication = nullptr;

class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { theApplication = new vcl::Application(argumentCount, arguments); }
    void TearDown() override {
        delete theApplication;
        theApplication = nullptr;
    }
};

[[maybe_unused]] const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);
} // namespace

vcl::Application& application() {
    return *theApplication;
}

ErrorBoxWatch::ErrorBoxWatch() : timer_(std::make_unique<QTimer>()) {
    timer_->setInterval(10);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No box yet, or one not shown so far: the next tick, 10 ms later, looks again.
        if (box == nullptr || !box->isVisible())
            return;
        // Stopping here limits a watch to one box.
        timer_->stop();
        shown = true;
        title = box->windowTitle();
        text = box->text();
        critical = box->icon() == QMessageBox::Critical;
        onlyOk = box->buttons().size() == 1 && box->standardButtons() == QMessageBox::Ok;
        // Clicking closes the box, so everything is read from it beforehand.
        box->button(QMessageBox::Ok)->click();
    });
    timer_->start();
}

ErrorBoxWatch::~ErrorBoxWatch() = default;

} // namespace testsupport
