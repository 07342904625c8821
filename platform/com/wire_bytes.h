#pragma once

#include "platform/com/guid.h"
#include "platform/com/wire_format.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace com::wire {

// Makes a vector's new room without zeroing it first. Every byte of a frame
// is written before it is sent, so zeroing the room a frame grows into would
// write it twice.
template <class T> struct UninitializedAllocator : std::allocator<T> {
    UninitializedAllocator() noexcept = default;
    template <class U> UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

    template <class U> void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args> void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// The bytes of frames, as they are written and sent.
using Bytes = std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>>;

// Appends little-endian fields to a byte vector. The vector grows ahead of
// what is written, into all the storage it has; finish() cuts it to what was.
// The vector's storage is held here between growths, so that writing a
// field is a check, a copy and an add.
class Writer {
public:
    explicit Writer(Bytes& out) : out_(out), data_(out.data()), used_(out.size()), capacity_(out.size()) {}

    void u8(std::uint8_t value) { append(&value, 1); }
    void u16(std::uint16_t value) { append(&value, 2); }
    void u32(std::uint32_t value) { append(&value, 4); }
    void u64(std::uint64_t value) { append(&value, 8); }
    void i16(std::int16_t value) { u16(static_cast<std::uint16_t>(value)); }
    void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
    void i64(std::int64_t value) { u64(static_cast<std::uint64_t>(value)); }
    void f32(float value) { u32(std::bit_cast<std::uint32_t>(value)); }
    void f64(double value) { u64(std::bit_cast<std::uint64_t>(value)); }
    void guid(const Guid& value);
    void string(std::u16string_view text);

    // The next `count` bytes, to be written in place.
    std::uint8_t* place(std::size_t count) {
        reserve(count);
        std::uint8_t* at = data_ + used_;
        used_ += count;
        return at;
    }
    // Appends `count` bytes copied from `bytes`: the numbers of an array.
    // Makes room for the fields that follow as well, so that they do not
    // move these bytes again.
    void bytes(const void* bytes, std::size_t count) {
        if (count == 0)
            return;
        reserve(count + FOLLOWING_ROOM);
        append(bytes, count);
    }
    // Takes back the last `count` bytes placed and not written.
    void unplace(std::size_t count) { used_ -= count; }
    // Overwrites a u32 written earlier at `offset`.
    void u32At(std::size_t offset, std::uint32_t value) { std::memcpy(data_ + offset, &value, 4); }

    std::size_t size() const { return used_; }
    // Room for `more` bytes without growing again.
    void reserve(std::size_t more) {
        if (capacity_ - used_ < more)
            grow(more);
    }
    void finish() { out_.resize(used_); }

private:
    static constexpr std::size_t FOLLOWING_ROOM = 4096;

    void append(const void* bytes, std::size_t count) {
        reserve(count);
        std::memcpy(data_ + used_, bytes, count);
        used_ += count;
    }
    void grow(std::size_t more);

    Bytes& out_;
    std::uint8_t* data_;
    std::size_t used_;
    std::size_t capacity_;
};

// Reads little-endian fields from a body; every read past its end, and
// every count that the remaining bytes cannot hold, throws FrameError.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t u8() { return *take(1); }
    std::uint16_t u16() { return field<std::uint16_t>(); }
    std::uint32_t u32() { return field<std::uint32_t>(); }
    std::uint64_t u64() { return field<std::uint64_t>(); }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    float f32() { return std::bit_cast<float>(u32()); }
    double f64() { return std::bit_cast<double>(u64()); }
    Guid guid();
    std::u16string string();
    // A string's UTF-16 units as they lie in the body, without copying them.
    std::span<const std::uint8_t> stringBytes() {
        const std::size_t units = count(MAX_BODY_BYTES / 2, 2, "string");
        return {take(units * 2), units * 2};
    }
    // The text those units make.
    static std::u16string textOf(std::span<const std::uint8_t> units);
    // A count of items each at least `itemBytes` long, checked against
    // `limit` and against what is left of the body.
    std::size_t count(std::size_t limit, std::size_t itemBytes, const char* what) {
        std::uint32_t value = u32();
        if (value > limit || std::uint64_t{value} * itemBytes > remaining())
            badCount(value, limit, what);
        return value;
    }

    // The next `count` bytes as they lie in the body.
    const std::uint8_t* bytes(std::size_t count) { return take(count); }

    std::size_t remaining() const { return bytes_.size() - offset_; }
    // Steps back over the last `count` bytes read.
    void rewind(std::size_t count) { offset_ -= count; }
    // The body must be used up exactly.
    void expectEnd() const;

private:
    const std::uint8_t* take(std::size_t count) {
        if (count > remaining())
            truncated();
        const std::uint8_t* at = bytes_.data() + offset_;
        offset_ += count;
        return at;
    }
    template <class T> T field() {
        T value;
        std::memcpy(&value, take(sizeof value), sizeof value);
        return value;
    }
    [[noreturn]] static void truncated();
    [[noreturn]] static void badCount(std::uint32_t value, std::size_t limit, const char* what);

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
};

} // namespace com::wire
