#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/frame.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace com::remote {

// An object a peer holds references to.
struct ExportEntry {
    ComPtr<IUnknown> identity; // empty once the object was disconnected
    std::uint64_t peerReferences = 0;
    std::uint8_t shapes = 0;
    ComPtr<IDispatch> dispatch; // asked for on first use

    bool disconnected() const { return !identity; }
    IDispatch* dispatchInterface();
};

// The objects this side exports on one connection, by wire id. Ids are
// never reused. The table keeps each object alive while the peer holds a
// reference to it.
class ExportTable {
public:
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
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

private:
    std::unordered_map<wire::ObjectId, ExportEntry> entries_;
    std::unordered_map<IUnknown*, wire::ObjectId> byIdentity_;
    wire::ObjectId nextId_ = 1;
};

} // namespace com::remote
