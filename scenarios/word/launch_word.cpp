/*
 * Connects the Word component first, since the application made visible is reached through it.
 */
#include "scenarios/word/launch_word.h"

#include "word/application.h"

namespace scenarios {

void Button11Click(oleserver::WordApplication& WordApplication1) {
    WordApplication1.Connect();
    word::application(WordApplication1).setVisible(true);
}

} // namespace scenarios
