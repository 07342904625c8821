#pragma once

// What tests that click the real window and wait on real servers share.

#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Gone, or ended and waiting for the runtime that started it to reap it.
bool processEnded(int process);

// waitFor for a test with windows: runs the event loop between checks.
bool waitRunningEvents(const std::function<bool()>& done, int milliseconds = 15000);

// Watches for error boxes while it lives: each box's text and title are
// read, then it is dismissed with OK.
class ErrorBoxes {
public:
    ErrorBoxes();
    // Every text read, one a line.
    std::string all() const;

    std::vector<std::string> texts;
    std::vector<std::string> titles;

private:
    QTimer timer_;
};

} // namespace testsupport
