// quenlow-word-desktop: Word's windows and the widget libraries they need,
// loaded by quenlow-word when it first shows itself. Everything else it
// uses is the executable's own.
#include "servers/word/program/word_desktop.h"

extern "C" __attribute__((visibility("default"))) const void* quenlowWordDesktopParts() {
    return &wordprogram::linkedDesktopParts();
}
