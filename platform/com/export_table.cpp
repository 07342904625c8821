#include "platform/com/export_table.h"

namespace com::remote {

IDispatch* ExportEntry::dispatchInterface() {
    if (!dispatch && identity)
        dispatch = ComPtr<IUnknown>(identity).query<IDispatch>();
    return dispatch.get();
}

wire::ObjectRef ExportTable::add(IUnknown* identity, std::uint8_t shapes) {
    auto known = byIdentity_.find(identity);
    if (known != byIdentity_.end()) {
        ExportEntry& entry = entries_.at(known->second);
        ++entry.peerReferences;
        return {wire::Owner::Sender, known->second, entry.shapes};
    }
    wire::ObjectId id = nextId_++;
    ExportEntry& entry = entries_[id];
    entry.identity = ComPtr<IUnknown>(identity);
    entry.peerReferences = 1;
    entry.shapes = shapes;
    byIdentity_[identity] = id;
    return {wire::Owner::Sender, id, shapes};
}

ExportEntry* ExportTable::find(wire::ObjectId id) {
    auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : &found->second;
}

std::optional<wire::ObjectId> ExportTable::idOf(IUnknown* identity) const {
    auto found = byIdentity_.find(identity);
    if (found == byIdentity_.end())
        return std::nullopt;
    return found->second;
}

bool ExportTable::release(wire::ObjectId id, std::uint64_t count, ComPtr<IUnknown>& released) {
    auto found = entries_.find(id);
    if (found == entries_.end() || found->second.peerReferences < count)
        return false;
    found->second.peerReferences -= count;
    if (found->second.peerReferences == 0) {
        released = std::move(found->second.identity);
        if (released)
            byIdentity_.erase(released.get());
        entries_.erase(found);
    }
    return true;
}

ComPtr<IUnknown> ExportTable::disconnect(IUnknown* identity) {
    auto known = byIdentity_.find(identity);
    if (known == byIdentity_.end())
        return nullptr;
    ExportEntry& entry = entries_.at(known->second);
    byIdentity_.erase(known);
    entry.dispatch = nullptr;
    return std::move(entry.identity);
}

std::vector<ComPtr<IUnknown>> ExportTable::takeAll() {
    std::vector<ComPtr<IUnknown>> objects;
    objects.reserve(entries_.size());
    for (auto& [id, entry] : entries_) {
        if (entry.identity)
            objects.push_back(std::move(entry.identity));
        entry.dispatch = nullptr;
    }
    // The cached dispatch interfaces were released above, before the
    // objects: whoever drops the returned objects drops the last references.
    entries_.clear();
    byIdentity_.clear();
    return objects;
}

} // namespace com::remote
