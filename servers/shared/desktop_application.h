#pragma once

#include <QCoreApplication>
#include <memory>

namespace servershared {

// The desktop of a server program: the Qt application with its display
// connection, named `applicationName`, kept while its last window closes
// (the program decides when it ends). Without a display it is off screen.
std::unique_ptr<QCoreApplication> startDesktopApplication(int& argc, char** argv,
                                                          const char* applicationName);

} // namespace servershared
