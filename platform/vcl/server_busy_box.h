#pragma once

#include <QString>

namespace vcl {

// The name of the program that runs as process `pid`: its executable's file
// name; empty when it cannot be told.
QString programName(int pid);

// The text of the box that asks what to do about a server that does not
// answer, naming it when its name is known.
QString serverBusyText(const QString& serverName);

// Asks, in a modal box titled with the application's title, whether to go
// on waiting for the program `serverName` (Retry) or to give up the call
// (Cancel); true to go on waiting. The box's object name is "ServerBusyBox".
bool askToKeepWaiting(const QString& serverName);

} // namespace vcl
