/*
 * Supplies the WordProgram constructor that takes its desktop parts from linkedDesktopParts.
 */
#include "servers/word/program/word_desktop.h"
#include "servers/word/program/word_program.h"

namespace wordprogram {

WordProgram::WordProgram(int argc, char** argv) : WordProgram(argc, argv, &linkedDesktopParts) {}

} // namespace wordprogram
