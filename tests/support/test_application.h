#pragma once

#include "platform/vcl/application.h"

#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>

namespace testsupport {

// The one application object of the test process.
vcl::Application& application();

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

} // namespace testsupport
