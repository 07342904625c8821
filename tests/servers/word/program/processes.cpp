/*
 * Finds this process's quenlow-word children and picks the highest pid among them.
 */
#include "processes.h"

#include <algorithm>
#include <unistd.h>

namespace wordprogramtest {

int startedWord() {
    std::vector<int> words = childProcesses(::getpid(), "quenlow-word");
    return words.empty() ? 0 : *std::max_element(words.begin(), words.end());
}

} // namespace wordprogramtest
