#pragma once

#include <QStringList>

namespace servershell {

// What a person passed besides the options: the files to open.
QStringList fileArguments(int argc, char** argv);

} // namespace servershell
