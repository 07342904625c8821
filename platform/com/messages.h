/*
 * Defines the messages that two connected sides exchange, each a plain struct that states its Kind
 * and lists its members in a `fields` tuple. The tuple alone sets the wire layout, so reordering
 * it changes the protocol, while reordering the members does not. Message gathers the structs in
 * one variant, from which the list of kinds and kindOf are derived. A new message needs a number
 * in Kind, a struct and a place in Message, and an answer also needs a case in isReply.
 */
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/error_info.h"
#include "platform/com/message_fields.h"
#include "platform/com/object_reference.h"
#include "platform/com/wire_format.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace com::wire {

// A message's kind in its frame's header. Each message states its own;
// they are written down here, never derived from an order.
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
    static constexpr Kind kind = Kind::Bootstrap;
    Guid clsid;

    // A member left out of a `fields` tuple would not travel, yet the defaulted comparison would
    // still look at it, so a message and its decoded copy could differ.
    static constexpr auto fields = std::tuple{&Bootstrap::clsid};
    friend bool operator==(const Bootstrap&, const Bootstrap&) = default;
};
// Answers Bootstrap, CreateInstance and FindConnectionPoint; `shape` tells
// what the interface asked for is.
struct ObjectReply {
    static constexpr Kind kind = Kind::ObjectReply;
    HRESULT status = S_OK;
    Variant object; // Unknown
    Shape shape = Shape::None;

    static constexpr auto fields =
        std::tuple{&ObjectReply::status, AsObject{&ObjectReply::object}, &ObjectReply::shape};
    friend bool operator==(const ObjectReply&, const ObjectReply&) = default;
};
// Has the same fields as CreateInstance and FindConnectionPoint, an object and an interface id, so
// only the kind in the frame's header tells the three apart.
struct Query {
    static constexpr Kind kind = Kind::Query;
    ObjectId object = 0;
    Guid iid;

    static constexpr auto fields = std::tuple{&Query::object, &Query::iid};
    friend bool operator==(const Query&, const Query&) = default;
};
// Carries no object, unlike ObjectReply: only the status and the shape come back, so this answer
// hands over no reference.
struct QueryReply {
    static constexpr Kind kind = Kind::QueryReply;
    HRESULT status = S_OK;
    Shape shape = Shape::None;

    static constexpr auto fields = std::tuple{&QueryReply::status, &QueryReply::shape};
    friend bool operator==(const QueryReply&, const QueryReply&) = default;
};
struct Lookup {
    static constexpr Kind kind = Kind::Lookup;
    ObjectId object = 0;
    Guid iid;
    Lcid lcid = 0;
    std::vector<std::u16string> names;

    // At least one name is needed, as the first is the member and the others its named arguments.
    // A sender given an empty list, or more than MAX_NAMES, fails with E_INVALIDARG instead of
    // sending.
    static constexpr auto fields =
        std::tuple{&Lookup::object, &Lookup::iid, &Lookup::lcid,
                   List{&Lookup::names, 1, MAX_NAMES, "name lookup", E_INVALIDARG}};
    friend bool operator==(const Lookup&, const Lookup&) = default;
};
struct LookupReply {
    static constexpr Kind kind = Kind::LookupReply;
    HRESULT status = S_OK;
    std::vector<DispId> ids;

    // No ids at all is a well-formed answer, and the count is not tied here to the number of names
    // asked for. With no refusal given, a list that is too long is sent and left for the peer to
    // refuse.
    static constexpr auto fields =
        std::tuple{&LookupReply::status, List{&LookupReply::ids, 0, MAX_NAMES, "name lookup's answer"}};
    friend bool operator==(const LookupReply&, const LookupReply&) = default;
};

// Bits of Invoke::options, combined with or: WANTS_RESULT and WANTS_EXCEPTION together give 3. The
// four fill the mask 0x0F in Invoke::check, so a fifth option needs a wider mask there, or its
// calls are refused.
inline constexpr std::uint8_t WANTS_RESULT = 1;
inline constexpr std::uint8_t WANTS_EXCEPTION = 2;
inline constexpr std::uint8_t WANTS_ARGUMENT_ERROR = 4;
inline constexpr std::uint8_t ONE_WAY = 8;

struct Invoke {
    static constexpr Kind kind = Kind::Invoke;
    ObjectId object = 0;
    Guid iid;
    DispId member = 0;
    Lcid lcid = 0;
    std::uint16_t flags = 0;
    std::uint8_t options = 0;
    // Last-first as in DispParams; byRef[i] tells whether args[i] was
    // passed by reference (its value travels, and comes back changed).
    std::vector<Variant> args;
    // Has room for MAX_ARGUMENTS bits whatever the size of args; only the bits below args.size()
    // have a meaning.
    std::bitset<MAX_ARGUMENTS> byRef;
    // These belong to the first entries of args, as in DispParams: with three arguments and one
    // id, the id names args[0], the last argument written. This is why there may not be more ids
    // than arguments.
    std::vector<DispId> namedIds;

    // args and byRef make one field, in which each value follows its own flag. The bits therefore
    // need no field of their own, and a bit beyond the last argument is lost on the way.
    static constexpr auto fields = std::tuple{&Invoke::object,
                                              &Invoke::iid,
                                              &Invoke::member,
                                              &Invoke::lcid,
                                              &Invoke::flags,
                                              &Invoke::options,
                                              Arguments{&Invoke::args, &Invoke::byRef},
                                              List{&Invoke::namedIds, 0, MAX_ARGUMENTS, "named arguments"}};
    // A known kind of call with known options, and no more names than
    // arguments; throws FrameError.
    static void check(const Invoke& call);
    friend bool operator==(const Invoke&, const Invoke&) = default;
};
// Has fields but no kind, because it is not a message: it travels only as an item of InvokeReply's
// list.
struct ChangedArgument {
    std::uint32_t index = 0;
    Variant value;

    static constexpr auto fields = std::tuple{&ChangedArgument::index, &ChangedArgument::value};
    friend bool operator==(const ChangedArgument&, const ChangedArgument&) = default;
};
// The two optionals cost one flag each when they are absent, while result and argumentError travel
// in every answer, whether or not the call asked for them through its options.
struct InvokeReply {
    static constexpr Kind kind = Kind::InvokeReply;
    HRESULT status = S_OK;
    Variant result;
    std::vector<ChangedArgument> changed;
    std::optional<ExcepInfo> exception;
    std::uint32_t argumentError = 0;
    std::optional<ErrorInfo> errorInfo;

    static constexpr auto fields =
        std::tuple{&InvokeReply::status,
                   &InvokeReply::result,
                   List{&InvokeReply::changed, 0, MAX_ARGUMENTS, "changed arguments"},
                   &InvokeReply::exception,
                   &InvokeReply::argumentError,
                   &InvokeReply::errorInfo};
    friend bool operator==(const InvokeReply&, const InvokeReply&) = default;
};
// One message can give back several references to an object. The default count of 0 is one that
// check refuses, so a sender has to set it.
struct Release {
    static constexpr Kind kind = Kind::Release;
    ObjectId object = 0;
    std::uint32_t count = 0;

    static constexpr auto fields = std::tuple{&Release::object, &Release::count};
    // At least one reference; throws FrameError.
    static void check(const Release& release);
    friend bool operator==(const Release&, const Release&) = default;
};
struct CreateInstance {
    static constexpr Kind kind = Kind::CreateInstance;
    ObjectId object = 0;
    Guid iid;

    static constexpr auto fields = std::tuple{&CreateInstance::object, &CreateInstance::iid};
    friend bool operator==(const CreateInstance&, const CreateInstance&) = default;
};
struct FindConnectionPoint {
    static constexpr Kind kind = Kind::FindConnectionPoint;
    ObjectId object = 0;
    Guid iid;

    static constexpr auto fields = std::tuple{&FindConnectionPoint::object, &FindConnectionPoint::iid};
    friend bool operator==(const FindConnectionPoint&, const FindConnectionPoint&) = default;
};
// The sink travels as a bare object reference, so the kind of its Variant is lost: a Dispatch put
// in here arrives as an Unknown.
struct Advise {
    static constexpr Kind kind = Kind::Advise;
    ObjectId object = 0;
    Variant sink; // Unknown

    static constexpr auto fields = std::tuple{&Advise::object, AsObject{&Advise::sink}};
    friend bool operator==(const Advise&, const Advise&) = default;
};
struct AdviseReply {
    static constexpr Kind kind = Kind::AdviseReply;
    HRESULT status = S_OK;
    std::uint32_t cookie = 0;

    static constexpr auto fields = std::tuple{&AdviseReply::status, &AdviseReply::cookie};
    friend bool operator==(const AdviseReply&, const AdviseReply&) = default;
};
// The cookie is the one that AdviseReply brought for the connection to be ended, and it goes with
// the object that was advised.
struct Unadvise {
    static constexpr Kind kind = Kind::Unadvise;
    ObjectId object = 0;
    std::uint32_t cookie = 0;

    static constexpr auto fields = std::tuple{&Unadvise::object, &Unadvise::cookie};
    friend bool operator==(const Unadvise&, const Unadvise&) = default;
};
struct StatusReply {
    static constexpr Kind kind = Kind::StatusReply;
    HRESULT status = S_OK;

    static constexpr auto fields = std::tuple{&StatusReply::status};
    friend bool operator==(const StatusReply&, const StatusReply&) = default;
};
struct GetConnectionInterface {
    static constexpr Kind kind = Kind::GetConnectionInterface;
    ObjectId object = 0;

    static constexpr auto fields = std::tuple{&GetConnectionInterface::object};
    friend bool operator==(const GetConnectionInterface&, const GetConnectionInterface&) = default;
};
struct GuidReply {
    static constexpr Kind kind = Kind::GuidReply;
    HRESULT status = S_OK;
    Guid iid;

    static constexpr auto fields = std::tuple{&GuidReply::status, &GuidReply::iid};
    friend bool operator==(const GuidReply&, const GuidReply&) = default;
};
struct LockServer {
    static constexpr Kind kind = Kind::LockServer;
    ObjectId object = 0;
    bool lock = false;

    static constexpr auto fields = std::tuple{&LockServer::object, &LockServer::lock};
    friend bool operator==(const LockServer&, const LockServer&) = default;
};

using Message = std::variant<Bootstrap, ObjectReply, Query, QueryReply, Lookup, LookupReply, Invoke,
                             InvokeReply, Release, CreateInstance, FindConnectionPoint, Advise, AdviseReply,
                             Unadvise, StatusReply, GetConnectionInterface, GuidReply, LockServer>;

// Takes the alternatives out of the variant to collect their kinds. The general template has no
// body, so using it with anything but a variant does not compile, nor does an alternative without
// a `kind`.
template <class Alternatives> struct KindsOf;
template <class... Messages> struct KindsOf<std::variant<Messages...>> {
    static constexpr std::array<Kind, sizeof...(Messages)> kinds{Messages::kind...};
};
// Every message's kind, in the order of Message's alternatives.
inline constexpr auto MESSAGE_KINDS = KindsOf<Message>::kinds;

// Compares each kind with those after it, so every pair is met once. It is constexpr so that the
// assertion below can run it during the build.
constexpr bool kindsAreDistinct(const decltype(MESSAGE_KINDS)& kinds) {
    for (std::size_t i = 0; i < kinds.size(); ++i)
        for (std::size_t j = i + 1; j < kinds.size(); ++j)
            if (kinds[i] == kinds[j])
                return false;
    return true;
}
// An enum may give two names the same number, and a copied struct may keep the kind it was copied
// with; either would make two messages alike in the frame's header, so both stop the build here.
static_assert(kindsAreDistinct(MESSAGE_KINDS), "two messages of one kind");

// The visitor's parameter is a const reference, and decay strips it to the struct type whose
// static `kind` is read. A variant left without a value by an exception makes std::visit throw.
inline Kind kindOf(const Message& message) {
    return std::visit([](const auto& m) { return std::decay_t<decltype(m)>::kind; }, message);
}
// False for every kind its switch does not list, so a new answer that is not added there passes
// for a request without a warning.
bool isReply(Kind kind);

} // namespace com::wire
