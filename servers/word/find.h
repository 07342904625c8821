#pragma once

#include "platform/com/dispatch_object.h"

#include <QString>
#include <span>

namespace wordserver {

class Range;

// A range's search. Execute looks for the text inside the range only;
// when it finds it the range becomes the text found (or its replacement).
class Find final : public com::DispatchObject<Find> {
public:
    explicit Find(com::ComPtr<Range> range);
    ~Find() override;

    static std::span<const Binding> bindings();

    com::Variant text(com::Arguments& arguments);
    void putText(com::Arguments& arguments);
    com::Variant execute(com::Arguments& arguments);

private:
    com::ComPtr<Range> range_;
    QString text_;
};

} // namespace wordserver
