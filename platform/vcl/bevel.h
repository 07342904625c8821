#pragma once

#include "platform/vcl/form.h"

#include <QWidget>
#include <string_view>

namespace vcl {

// A sunken line along one edge of its box, dividing a form into groups.
class Bevel : public QWidget {
    Q_OBJECT

public:
    enum class Shape { TopLine, BottomLine };

    Bevel(Form* owner, std::string_view name, Bounds bounds, Shape shape);

    Shape shape() const { return shape_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape shape_;
};

} // namespace vcl
