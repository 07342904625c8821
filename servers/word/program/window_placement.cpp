#include "servers/word/program/window_placement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace wordprogram {

namespace {

// The middle kept free: the client's 336-pixel window with its frame and
// a little room.
constexpr int keptMiddle = 380;
// The narrowest side a document's window is put in.
constexpr int narrowestSide = 400;
constexpr int cascadeStep = 28;
// The frame a window manager draws, until a shown window tells.
constexpr QMargins usualFrame(2, 26, 2, 2);

QRect freeArea(const QRect& available) {
    const int middleLeft = available.center().x() - keptMiddle / 2;
    const QRect right(QPoint(middleLeft + keptMiddle, available.top()), available.bottomRight());
    if (right.width() >= narrowestSide)
        return right;
    return available;
}

QMargins shownFrame() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isWindow() && window->frameGeometry() != window->geometry()) {
            const QRect outer = window->frameGeometry();
            const QRect inner = window->geometry();
            return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                            outer.right() - inner.right(), outer.bottom() - inner.bottom());
        }
    return usualFrame;
}

} // namespace

QRect placement(const QRect& available, QSize wanted, int index, const QMargins& frame) {
    const QRect area = freeArea(available);
    // A window larger than the area is shrunk so that a few more still
    // cascade below and beside it.
    auto side = [](int wanted, int room) {
        return std::min(wanted, std::max(room * 2 / 3, room - 2 * cascadeStep));
    };
    const int width = side(wanted.width() + frame.left() + frame.right(), area.width());
    const int height = side(wanted.height() + frame.top() + frame.bottom(), area.height());
    const int across = (area.width() - width) / cascadeStep + 1;
    const int down = (area.height() - height) / cascadeStep + 1;
    const int step = std::max(0, index) % std::max(1, std::min(across, down));
    const QRect outer(area.left() + step * cascadeStep, area.top() + step * cascadeStep, width, height);
    return outer.marginsRemoved(frame);
}

void placeWindow(QWidget& window, QSize wanted, int index) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window.resize(wanted);
        return;
    }
    window.setGeometry(placement(screen->availableGeometry(), wanted, index, shownFrame()));
}

} // namespace wordprogram
