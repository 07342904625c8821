// Feeds arbitrary bytes to the frame decoder as a peer would send them: a
// header, then a body. Object references are resolved by a stand-in that
// knows a few ids and refuses the rest, as a connection does. What decodes
// must encode again, and what that encoding decodes to must encode to the
// same bytes: the encoder and the decoder read one description of each
// message.
#include "platform/com/frame.h"
#include "platform/com/unknown.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

class Dummy final : public com::Implements<com::IUnknown> {};

class Marshaler final : public com::wire::ObjectMarshaler {
public:
    // Objects are numbered from 1 in each frame, so that two frames of the
    // same message carry the same bytes.
    void startFrame() { next_ = 0; }
    com::wire::ObjectRef exportObject(com::IUnknown*) override {
        return {com::wire::Owner::Sender, ++next_, 0};
    }
    void abandonExport(const com::wire::ObjectRef&) override {}
    com::Variant importObject(const com::wire::ObjectRef& ref, com::VarType) override {
        if (ref.owner == com::wire::Owner::Receiver && ref.id > 8)
            throw com::wire::FrameError("unknown object");
        if (ref.owner == com::wire::Owner::None)
            return com::Variant::fromUnknown(nullptr);
        return com::Variant::fromUnknown(com::ComPtr<com::IUnknown>(com::makeObject<Dummy>()));
    }

private:
    std::uint64_t next_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    Marshaler marshaler;
    com::wire::Bytes frame;
    try {
        com::wire::FrameHeader header = com::wire::decodeHeader(bytes);
        std::span<const std::uint8_t> body = bytes.subspan(com::wire::HEADER_BYTES);
        if (body.size() > header.bodyLength)
            body = body.first(header.bodyLength);
        header.bodyLength = static_cast<std::uint32_t>(body.size());
        com::wire::Message message = com::wire::decodeBody(header, body, marshaler);
        marshaler.startFrame();
        frame = com::wire::encodeFrame(message, header.callId, marshaler);
    } catch (const com::wire::FrameError&) {
        return 0;
    }
    // A frame this side made is one it understands, and it says the same
    // again when sent back.
    try {
        const std::span<const std::uint8_t> sent(frame);
        const com::wire::FrameHeader header = com::wire::decodeHeader(sent);
        com::wire::Message again =
            com::wire::decodeBody(header, sent.subspan(com::wire::HEADER_BYTES), marshaler);
        marshaler.startFrame();
        if (com::wire::encodeFrame(again, header.callId, marshaler) != frame)
            __builtin_trap();
    } catch (const com::wire::FrameError&) {
        __builtin_trap();
    }
    return 0;
}
