#pragma once

namespace vcl {

// Installs the apartment's message pump for a Qt program: while a call waits
// for its answer, a nested event loop runs everything but user input until
// the answer's descriptor is readable, so that the windows repaint, timers
// run and the clipboard stays served. Input that arrives meanwhile waits in
// the queue until the handler has returned.
void installMessagePump();

// One wait of that pump, for `descriptor` to become readable.
void pumpUntilReadable(int descriptor);

} // namespace vcl
