#pragma once

#include "platform/vcl/form.h"
#include "platform/vcl/picture.h"

#include <QWidget>
#include <string_view>

namespace vcl {

// A picture holder on a form. It keeps its laid-out size whatever the
// picture's size and draws nothing: it holds a picture for other uses.
class Image : public QWidget {
    Q_OBJECT

public:
    Image(Form* owner, std::string_view name, Bounds bounds);

    Picture& picture() { return picture_; }
    const Picture& picture() const { return picture_; }

private:
    Picture picture_;
};

} // namespace vcl
