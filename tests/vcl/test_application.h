#pragma once

#include "platform/vcl/application.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

namespace testing_support {

// The one application object of the test process.
vcl::Application& application();

// Runs the event loop until `done` holds or the deadline passes; says
// whether it holds.
bool processEventsUntil(const std::function<bool()>& done, int milliseconds = 10000);

// Watches for the next modal message box while it lives: what the box
// showed is read while it is open, then the box is dismissed with OK.
class ErrorBoxWatch {
public:
    ErrorBoxWatch();
    ~ErrorBoxWatch();
    ErrorBoxWatch(const ErrorBoxWatch&) = delete;
    ErrorBoxWatch& operator=(const ErrorBoxWatch&) = delete;

    bool shown = false;
    QString title;
    QString text;
    bool critical = false;
    bool onlyOk = false;

private:
    std::unique_ptr<QTimer> timer_;
};

} // namespace testing_support
