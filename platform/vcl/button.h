#pragma once

#include "platform/vcl/form.h"

#include <QPushButton>
#include <string>
#include <string_view>

namespace vcl {

// A push button placed on a form.
class Button : public QPushButton {
    Q_OBJECT

public:
    Button(Form* owner, std::string_view name, Bounds bounds, std::string_view caption);

    std::string caption() const;
    void setCaption(std::string_view caption);
};

} // namespace vcl
