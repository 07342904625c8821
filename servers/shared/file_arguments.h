#pragma once

#include <QStringList>

namespace servershared {

// What a person passed besides the options: the files to open.
QStringList fileArguments(int argc, char** argv);

} // namespace servershared
