/*
 * Places a push button on its owner form, scaled to the form's resolution, and passes its caption
 * to and from Qt's button text.
 */
#include "platform/vcl/button.h"

#include "platform/vcl/text.h"

namespace vcl {

Button::Button(Form* owner, std::string_view name, Bounds bounds, std::string_view caption)
    : QPushButton(owner) {
    setObjectName(toQString(name));
    owner->place(this, bounds);
    setCaption(caption);
}

std::string Button::caption() const {
    return text().toStdString();
}

void Button::setCaption(std::string_view caption) {
    setText(toQString(caption));
}

} // namespace vcl
