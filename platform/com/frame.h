#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/error_info.h"
#include "platform/com/wire_format.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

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

enum class Kind : std::uint16_t {
    Bootstrap = 1,
    ObjectReply = 2,
    Query = 3,
    QueryReply = 4,
    Lookup = 5,
    LookupReply = 6,
    Invoke = 7,
    InvokeReply = 8,
    Release = 9,
    CreateInstance = 10,
    FindConnectionPoint = 11,
    Advise = 12,
    AdviseReply = 13,
    Unadvise = 14,
    StatusReply = 15,
    GetConnectionInterface = 16,
    GuidReply = 17,
    LockServer = 18,
};

// Asks a listening side for its root object: the class object of `clsid`
// (activation) or the running object registered for it.
struct Bootstrap {
    Guid clsid;
};
// Answers Bootstrap, CreateInstance and FindConnectionPoint; `shape` tells
// what the interface asked for is.
struct ObjectReply {
    HRESULT status = S_OK;
    Variant object; // Unknown
    Shape shape = Shape::None;
};
struct Query {
    ObjectId object = 0;
    Guid iid;
};
struct QueryReply {
    HRESULT status = S_OK;
    Shape shape = Shape::None;
};
struct Lookup {
    ObjectId object = 0;
    Guid iid;
    Lcid lcid = 0;
    std::vector<std::u16string> names;
};
struct LookupReply {
    HRESULT status = S_OK;
    std::vector<DispId> ids;
};

inline constexpr std::uint8_t WANTS_RESULT = 1;
inline constexpr std::uint8_t WANTS_EXCEPTION = 2;
inline constexpr std::uint8_t WANTS_ARGUMENT_ERROR = 4;
inline constexpr std::uint8_t ONE_WAY = 8;

struct Invoke {
    ObjectId object = 0;
    Guid iid;
    DispId member = 0;
    Lcid lcid = 0;
    std::uint16_t flags = 0;
    std::uint8_t options = 0;
    // Last-first as in DispParams; byRef[i] tells whether args[i] was
    // passed by reference (its value travels, and comes back changed).
    std::vector<Variant> args;
    std::vector<bool> byRef;
    std::vector<DispId> namedIds;
};
struct ChangedArgument {
    std::uint32_t index = 0;
    Variant value;
};
struct InvokeReply {
    HRESULT status = S_OK;
    Variant result;
    std::vector<ChangedArgument> changed;
    std::optional<ExcepInfo> exception;
    std::uint32_t argumentError = 0;
    std::optional<ErrorInfo> errorInfo;
};
struct Release {
    ObjectId object = 0;
    std::uint32_t count = 0;
};
struct CreateInstance {
    ObjectId object = 0;
    Guid iid;
};
struct FindConnectionPoint {
    ObjectId object = 0;
    Guid iid;
};
struct Advise {
    ObjectId object = 0;
    Variant sink; // Unknown
};
struct AdviseReply {
    HRESULT status = S_OK;
    std::uint32_t cookie = 0;
};
struct Unadvise {
    ObjectId object = 0;
    std::uint32_t cookie = 0;
};
struct StatusReply {
    HRESULT status = S_OK;
};
struct GetConnectionInterface {
    ObjectId object = 0;
};
struct GuidReply {
    HRESULT status = S_OK;
    Guid iid;
};
struct LockServer {
    ObjectId object = 0;
    bool lock = false;
};

using Message = std::variant<Bootstrap, ObjectReply, Query, QueryReply, Lookup, LookupReply, Invoke,
                             InvokeReply, Release, CreateInstance, FindConnectionPoint, Advise, AdviseReply,
                             Unadvise, StatusReply, GetConnectionInterface, GuidReply, LockServer>;

Kind kindOf(const Message& message);
bool isReply(Kind kind);

// A whole frame, header included. Throws FrameError (having taken back any
// reference it exported) when a value cannot travel: a kind that has no
// wire form, a reference inside an array, too deep, too many items, too
// large.
std::vector<std::uint8_t> encodeFrame(const Message& message, std::uint32_t callId,
                                      ObjectMarshaler& marshaler);

// The body of a frame whose header has been read; throws FrameError for
// anything malformed.
Message decodeBody(const FrameHeader& header, std::span<const std::uint8_t> body, ObjectMarshaler& marshaler);

// The same checks as encoding makes, without encoding: S_OK or
// DISP_E_BADVARTYPE.
HRESULT checkTravels(const Variant& value);

} // namespace com::wire
