#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/frame.h"
#include "platform/com/identity_index.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace com::remote {

// An object a peer holds references to.
struct ExportEntry {
    ComPtr<IUnknown> identity; // empty once the object was disconnected
    std::uint32_t peerReferences = 0;
    std::uint8_t shapes = 0;

    bool disconnected() const { return !identity; }
    // Asked of the object at each use: objects answer it at once, and a
    // proxy keeps the ones it was asked for.
    ComPtr<IDispatch> dispatchInterface() const;

private:
    friend class ExportTable;
    // The table's own: how often the slot was taken, and whether it is now.
    std::uint32_t generation_ : 23 = 0;
    std::uint32_t taken_ : 1 = 0;
};

// The objects this side exports on one connection, by wire id. Ids are
// never reused. The table keeps each object alive while the peer holds a
// reference to it.
//
// Entries sit in slots of chunks that never move, so that an entry found
// stays where it is while others come and go; a slot let go is taken again
// by a later object under a new generation, which the wire id carries with
// the slot.
class ExportTable {
public:
    ExportTable();
    ExportTable(const ExportTable&) = delete;
    ExportTable& operator=(const ExportTable&) = delete;

    // One more reference for the peer to `identity` (the object's IUnknown).
    wire::ObjectRef add(IUnknown* identity, std::uint8_t shapes);
    // Null for an id that was never exported or is fully released.
    ExportEntry* find(wire::ObjectId id);
    std::optional<wire::ObjectId> idOf(IUnknown* identity) const;
    // Drops `count` of the peer's references; the object comes back when
    // that was the last one, for the caller to release once the table is
    // consistent. False when the peer held fewer.
    bool release(wire::ObjectId id, std::uint64_t count, ComPtr<IUnknown>& released);
    // Keeps the entry (its calls now fail) but lets go of the object.
    ComPtr<IUnknown> disconnect(IUnknown* identity);
    // Empties the table and hands every object back.
    std::vector<ComPtr<IUnknown>> takeAll();
    bool empty() const { return taken_ == 0; }
    std::size_t size() const { return taken_; }

private:
    static constexpr std::uint32_t CHUNK_BITS = 10;
    static constexpr std::uint32_t CHUNK_SIZE = 1u << CHUNK_BITS;
    static constexpr std::uint32_t LAST_GENERATION = (1u << 23) - 1;
    static constexpr std::uint32_t NO_SLOT = UINT32_MAX;

    struct SlotIdentity {
        const ExportTable* table;
        IUnknown* operator()(std::uint32_t slot) const;
    };

    ExportEntry& slot(std::uint32_t number) const {
        return chunks_[number >> CHUNK_BITS][number & (CHUNK_SIZE - 1)];
    }
    static wire::ObjectId idOf(std::uint32_t number, const ExportEntry& entry);
    // The slot an id names, the inverse of idOf's low half.
    static std::uint32_t slotOf(wire::ObjectId id);
    std::uint32_t takeSlot();
    void freeSlot(std::uint32_t number);

    std::vector<std::unique_ptr<ExportEntry[]>> chunks_;
    std::uint32_t slots_ = 0;
    // Free slots, linked through their peerReferences.
    std::uint32_t firstFree_ = NO_SLOT;
    std::size_t taken_ = 0;
    IdentityIndex<SlotIdentity> byIdentity_;
};

} // namespace com::remote
