#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace wordprogram {

// The size a document's window asks for, and the empty window's.
inline constexpr QSize documentWindowSize(900, 700);
inline constexpr QSize emptyWindowSize(640, 480);

// Where the window that is `index`th in a cascade goes on a screen whose
// free area is `available`: its client area, when the window manager adds
// `frame` around it. The client's window is centred on the screen; while a
// side of the screen is wide enough, windows cascade there and leave the
// middle free. Every window stays inside the free area, shrunk to it when
// it is larger.
QRect placement(const QRect& available, QSize wanted, int index, const QMargins& frame);

// Places a top-level window so on its screen before it is shown.
void placeWindow(QWidget& window, QSize wanted, int index);

} // namespace wordprogram
