/*
 * Places a single-line edit box on its owner form, scaled to the form's resolution, and converts
 * its content to and from Qt's text.
 */
#include "platform/vcl/edit.h"

#include "platform/vcl/text.h"

namespace vcl {

Edit::Edit(Form* owner, std::string_view name, Bounds bounds, std::string_view content) : QLineEdit(owner) {
    setObjectName(toQString(name));
    owner->place(this, bounds);
    setContent(content);
}

std::string Edit::content() const {
    return text().toStdString();
}

void Edit::setContent(std::string_view content) {
    setText(toQString(content));
}

} // namespace vcl
