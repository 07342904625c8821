#pragma once

#include "platform/com/object_reference.h"
#include "platform/com/variant.h"
#include "platform/com/wire_bytes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace com::wire {

// The references a frame made, the first in place: most frames make none
// or one.
class MadeReferences {
public:
    void add(const ObjectRef& ref) {
        if (count_++ == 0)
            first_ = ref;
        else
            more_.push_back(ref);
    }
    template <class Visit> void forEach(Visit visit) const {
        if (count_ == 0)
            return;
        visit(first_);
        for (const ObjectRef& ref : more_)
            visit(ref);
    }

private:
    std::size_t count_ = 0;
    ObjectRef first_;
    std::vector<ObjectRef> more_;
};

// Writes values and object references after the fields before them,
// exporting the objects they hold; remembers the references it made, so
// that they can be taken back when the frame is not sent.
class ValueEncoder {
public:
    ValueEncoder(Bytes& out, ObjectMarshaler& marshaler) : writer_(out), marshaler_(marshaler) {}

    Writer& writer() { return writer_; }
    const MadeReferences& exported() const { return exported_; }

    void object(IUnknown* object);
    // Throws FrameError for a value that cannot travel (see refusalOf), or
    // when the frame's arrays hold too many elements together.
    void value(const Variant& value, std::size_t depth);

private:
    void array(const Variant& value, std::size_t depth);
    void element(const Variant& element, std::size_t depth);
    void packedValues(const PackedValues& values);
    void elements(std::span<const Variant> elements, std::size_t depth);

    Writer writer_;
    ObjectMarshaler& marshaler_;
    MadeReferences exported_;
    std::size_t elements_ = 0;
};

} // namespace com::wire
