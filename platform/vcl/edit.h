#pragma once

#include "platform/vcl/form.h"

#include <QLineEdit>
#include <string>
#include <string_view>

namespace vcl {

// A single-line edit box placed on a form.
class Edit : public QLineEdit {
    Q_OBJECT

public:
    Edit(Form* owner, std::string_view name, Bounds bounds, std::string_view content);

    std::string content() const;
    void setContent(std::string_view content);
};

} // namespace vcl
