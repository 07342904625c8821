/*
 * Sets up a picture holder at its scaled place, unable to take the focus.
 */
#include "platform/vcl/image.h"

#include "platform/vcl/text.h"

namespace vcl {

Image::Image(Form* owner, std::string_view name, Bounds bounds) : QWidget(owner) {
    setObjectName(toQString(name));
    owner->place(this, bounds);
    setFocusPolicy(Qt::NoFocus);
}

} // namespace vcl
