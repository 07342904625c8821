/*
 * Tells answers from other messages by kind, and holds the rules for Invoke and Release that their
 * field types cannot express.
 */
#include "platform/com/messages.h"

#include <string>

namespace com::wire {

bool isReply(Kind kind) {
    switch (kind) {
    case Kind::ObjectReply:
    case Kind::QueryReply:
    case Kind::LookupReply:
    case Kind::InvokeReply:
    case Kind::AdviseReply:
    case Kind::StatusReply:
    case Kind::GuidReply:
        return true;
    default:
        return false;
    }
}

void Invoke::check(const Invoke& call) {
    // The four known kinds, 1, 2, 4 and 8, may be combined up to 0x0F; 0 names none and 0x10 is
    // unknown.
    if (call.flags == 0 || (call.flags & ~0x0Fu))
        throw FrameError("a call of unknown kind " + std::to_string(call.flags));
    if (call.options & ~0x0Fu)
        throw FrameError("a call with unknown options");
    if (call.namedIds.size() > call.args.size())
        throw FrameError("a call of more named arguments than arguments");
}

void Release::check(const Release& release) {
    if (release.count == 0)
        throw FrameError("a release of no reference");
}

} // namespace com::wire
