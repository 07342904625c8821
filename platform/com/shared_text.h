#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace com {

// An immutable text held by reference: copies share it and the last one
// frees it. Values that pass a text along (a cell's text becoming a
// value, an array element copied) then cost a count, not a copy. The count
// is atomic, as values may be handed between threads.
class SharedText {
public:
    SharedText() noexcept = default;
    explicit SharedText(std::u16string text) : node_(new Node{{1}, std::move(text)}) {}

    SharedText(const SharedText& other) noexcept : node_(other.node_) { retain(node_); }
    SharedText(SharedText&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
    SharedText& operator=(SharedText other) noexcept {
        std::swap(node_, other.node_);
        return *this;
    }
    ~SharedText() { release(node_); }

    const std::u16string& text() const { return textOf(node_); }
    // Copies of one text share this; other texts, even of the same
    // content, have another. Null for the empty text made by default.
    const void* identity() const noexcept { return node_; }

    friend bool operator==(const SharedText& left, const SharedText& right) {
        return left.node_ == right.node_ || left.text() == right.text();
    }

private:
    friend class Variant;
    struct Node {
        std::atomic<std::uint32_t> references;
        const std::u16string text;
    };

    static void retain(Node* node) noexcept {
        if (node)
            node->references.fetch_add(1, std::memory_order_relaxed);
    }
    static void release(Node* node) noexcept {
        if (node && node->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete node;
    }
    // The text of a node; the empty text for none.
    static const std::u16string& textOf(const Node* node) noexcept {
        static const std::u16string none;
        return node ? node->text : none;
    }
    // Gives up the reference held, for a holder that keeps the node itself.
    Node* detach() noexcept { return std::exchange(node_, nullptr); }
    static SharedText adopt(Node* node) noexcept {
        SharedText text;
        text.node_ = node;
        return text;
    }

    Node* node_ = nullptr;
};

} // namespace com
