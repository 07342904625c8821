/*
 * Draws a two-pixel groove, dark over light, along the top or bottom edge of a widget that never
 * takes the focus.
 */
#include "platform/vcl/bevel.h"

#include "platform/vcl/text.h"

#include <QPainter>

namespace vcl {

Bevel::Bevel(Form* owner, std::string_view name, Bounds bounds, Shape shape) : QWidget(owner), shape_(shape) {
    setObjectName(toQString(name));
    owner->place(this, bounds);
    setFocusPolicy(Qt::NoFocus);
}

void Bevel::paintEvent(QPaintEvent*) {
    // Sunken: the shadow line above, the highlight line under it.
    const int top = shape_ == Shape::TopLine ? 0 : height() - 2;
    // In a box 20 pixels high, a bottom line fills rows 18 and 19.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, top, width() - 1, top);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, top + 1, width() - 1, top + 1);
}

} // namespace vcl
