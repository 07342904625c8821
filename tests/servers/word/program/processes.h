#pragma once

#include "tests/support/processes.h"

namespace wordprogramtest {

using testsupport::childProcesses;
using testsupport::hasMapped;
using testsupport::isRunning;
using testsupport::residentBytes;
using testsupport::socketCount;
using testsupport::waitForExit;

// The Word this process started last; 0 when there is none.
int startedWord();

} // namespace wordprogramtest
