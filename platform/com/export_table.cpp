/*
 * Gives objects 64-bit ids for a peer and counts the references the peer holds to each. add counts
 * a known object once more or takes a slot for a new one, find turns an id back into its entry,
 * and release frees the slot once the count reaches zero. The index byIdentity_ holds slot numbers
 * and reads identities through SlotIdentity, so an identity is indexed after it is set in its slot
 * and taken out of the index before it is moved away.
 */
#include "platform/com/export_table.h"

#include "platform/com/wire_format.h"

#include <limits>

namespace com::remote {

ComPtr<IDispatch> ExportEntry::dispatchInterface() const {
    return identity ? ComPtr<IUnknown>(identity).query<IDispatch>() : nullptr;
}

IUnknown* ExportTable::SlotIdentity::operator()(std::uint32_t number) const {
    return table->slot(number).identity.get();
}

ExportTable::ExportTable() : byIdentity_(SlotIdentity{this}) {}

static_assert(sizeof(ExportEntry) == 16, "an export entry fits in two words");

// Slot 0 in its first generation gives id 1; once freed and taken again it gives 0x100000001.
wire::ObjectId ExportTable::idOf(std::uint32_t number, const ExportEntry& entry) {
    // The slot counts from 1 so that no id is 0.
    return (wire::ObjectId{entry.generation_} << 32) | (wire::ObjectId{number} + 1);
}

std::uint32_t ExportTable::takeSlot() {
    std::uint32_t number = firstFree_;
    if (number != NO_SLOT) {
        // While a slot is free its peerReferences holds the next free number, so it must be read
        // before add sets the count to 1.
        firstFree_ = slot(number).peerReferences;
    } else {
        if (slots_ == NO_SLOT - 1)
            throw wire::FrameError("a connection cannot export more objects at once", E_OUTOFMEMORY);
        number = slots_++;
        // Slot 1024 is the first of the second chunk: 1024 >> 10 is 1, the number of chunks made
        // so far.
        if ((number >> CHUNK_BITS) == chunks_.size())
            chunks_.push_back(std::make_unique<ExportEntry[]>(CHUNK_SIZE));
    }
    ExportEntry& entry = slot(number);
    entry.taken_ = 1;
    ++taken_;
    return number;
}

void ExportTable::freeSlot(std::uint32_t number) {
    ExportEntry& entry = slot(number);
    entry.identity = nullptr;
    entry.taken_ = 0;
    --taken_;
    // A slot that has had every generation is never taken again, so that
    // no id comes back.
    if (entry.generation_ == LAST_GENERATION)
        return;
    ++entry.generation_;
    entry.peerReferences = firstFree_;
    firstFree_ = number;
}

wire::ObjectRef ExportTable::add(IUnknown* identity, std::uint8_t shapes) {
    const std::uint32_t known = byIdentity_.find(identity);
    if (known != byIdentity_.NONE) {
        ExportEntry& entry = slot(known);
        if (entry.peerReferences == std::numeric_limits<std::uint32_t>::max())
            throw wire::FrameError("an object sent more often than its references can count");
        ++entry.peerReferences;
        // The shapes given at the first export stay; those passed for a later one are not looked
        // at.
        return {wire::Owner::Sender, idOf(known, entry), entry.shapes};
    }
    const std::uint32_t number = takeSlot();
    ExportEntry& entry = slot(number);
    entry.identity = ComPtr<IUnknown>(identity);
    entry.peerReferences = 1;
    entry.shapes = shapes;
    byIdentity_.insert(number);
    return {wire::Owner::Sender, idOf(number, entry), shapes};
}

std::uint32_t ExportTable::slotOf(wire::ObjectId id) {
    // NO_SLOT for the low half 0, which no id has.
    return static_cast<std::uint32_t>(id & 0xFFFFFFFFu) - 1;
}

ExportEntry* ExportTable::find(wire::ObjectId id) {
    const std::uint32_t number = slotOf(id);
    if (number >= slots_)
        return nullptr;
    ExportEntry& entry = slot(number);
    // An id from an earlier use of the slot carries an older generation and finds nothing.
    if (!entry.taken_ || (id >> 32) != entry.generation_)
        return nullptr;
    return &entry;
}

std::optional<wire::ObjectId> ExportTable::idOf(IUnknown* identity) const {
    const std::uint32_t known = byIdentity_.find(identity);
    if (known == byIdentity_.NONE)
        return std::nullopt;
    return idOf(known, slot(known));
}

bool ExportTable::release(wire::ObjectId id, std::uint64_t count, ComPtr<IUnknown>& released) {
    ExportEntry* entry = find(id);
    // Compared in 64 bits before count is narrowed; releasing 5 of 3 fails and changes nothing.
    if (!entry || entry->peerReferences < count)
        return false;
    entry->peerReferences -= static_cast<std::uint32_t>(count);
    if (entry->peerReferences == 0) {
        if (entry->identity)
            byIdentity_.erase(entry->identity.get());
        released = std::move(entry->identity);
        freeSlot(slotOf(id));
    }
    return true;
}

ComPtr<IUnknown> ExportTable::disconnect(IUnknown* identity) {
    const std::uint32_t known = byIdentity_.find(identity);
    if (known == byIdentity_.NONE)
        return nullptr;
    // Sent again later, the object is unknown to the index and gets a new slot and id.
    byIdentity_.erase(identity);
    return std::move(slot(known).identity);
}

std::vector<ComPtr<IUnknown>> ExportTable::takeAll() {
    std::vector<ComPtr<IUnknown>> objects;
    objects.reserve(taken_);
    byIdentity_.clear();
    // The slots stay, free, so that the ids they gave are not given again.
    for (std::uint32_t number = 0; number < slots_; ++number) {
        ExportEntry& entry = slot(number);
        if (!entry.taken_)
            continue;
        if (entry.identity)
            objects.push_back(std::move(entry.identity));
        freeSlot(number);
    }
    return objects;
}

} // namespace com::remote
