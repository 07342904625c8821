#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/error_info.h"
#include "platform/com/hresult.h"

#include <cstddef>
#include <tuple>

namespace com::wire {

// A message describes its fields once, in the order they travel, as a
// tuple: a pointer to a member travels as its type does (integers
// little-endian at their width, a bool as a u8 flag, a Guid, a text as a
// u32 count of UTF-16 units and the units, a Variant as a value, an
// optional as a flag and then what it holds, a struct as its own fields);
// the wrappers below say how the other fields travel. The encoder and the
// decoder both run over that description.

// A vector as a u32 count and its items. The count must lie between
// `least` and `most`, or the frame is malformed; a sender that is given a
// list outside them refuses it with `refusal` when that is a failure, and
// otherwise sends it for the peer to refuse.
template <class Member> struct List {
    Member member;
    std::size_t least;
    std::size_t most;
    const char* what;
    HRESULT refusal = S_OK;
};
template <class Member> List(Member, std::size_t, std::size_t, const char*, HRESULT = S_OK) -> List<Member>;

// A Variant that travels as an object reference alone, with no kind of its
// own; it arrives as an Unknown.
template <class Member> struct AsObject { Member member; };
template <class Member> AsObject(Member) -> AsObject<Member>;

// The arguments of a call, at most MAX_ARGUMENTS: a u32 count, then each
// as a u8 flag (passed by reference, from the bits of `byRef`) and its
// value.
template <class Values, class Flags> struct Arguments {
    Values values;
    Flags byRef;
};
template <class Values, class Flags> Arguments(Values, Flags) -> Arguments<Values, Flags>;

// A struct that travels as its own fields, in a message or a list.
template <class T>
concept Described = requires {
    T::fields;
};

// The fields of the dispatch interface's structs, which travel in answers.
inline constexpr auto EXCEP_INFO_FIELDS =
    std::tuple{&ExcepInfo::code, &ExcepInfo::source, &ExcepInfo::description, &ExcepInfo::scode};
inline constexpr auto ERROR_INFO_FIELDS =
    std::tuple{&ErrorInfo::interfaceId, &ErrorInfo::source, &ErrorInfo::description};

} // namespace com::wire
