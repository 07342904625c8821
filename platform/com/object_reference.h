#pragma once

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

#include <cstdint>

namespace com::wire {

// An object's id on the wire, given by the side that exports it.
using ObjectId = std::uint64_t;

// What an interface of a remote object is, as far as a proxy needs to know.
enum class Shape : std::uint8_t {
    None = 0, // not supported
    Unknown = 1,
    Dispatch = 2,
    ClassFactory = 3,
    ConnectionPointContainer = 4,
    ConnectionPoint = 5,
};
inline constexpr std::uint8_t shapeBit(Shape shape) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(shape));
}

// An object reference as it travels: owned by the side that sends it (a new
// reference for the receiver, with the standard interfaces it answers), or
// by the side that receives it (one the receiver exported earlier).
enum class Owner : std::uint8_t { None = 0, Sender = 1, Receiver = 2 };
struct ObjectRef {
    Owner owner = Owner::None;
    ObjectId id = 0;
    std::uint8_t shapes = 0;
};

// Turns objects into references and back while values are encoded and
// decoded; the connection implements it.
class ObjectMarshaler {
public:
    virtual ObjectRef exportObject(IUnknown* object) = 0;
    // Takes back a reference made by exportObject for a frame that was not sent.
    virtual void abandonExport(const ObjectRef& ref) = 0;
    // A value of `kind` (Dispatch or Unknown) holding the referenced object;
    // throws FrameError for a reference that names no object.
    virtual Variant importObject(const ObjectRef& ref, VarType kind) = 0;

protected:
    ~ObjectMarshaler() = default;
};

} // namespace com::wire
