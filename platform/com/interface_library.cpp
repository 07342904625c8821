/*
 * Keeps one process-wide map from interface identifier to table, guarded by a mutex; it stores
 * addresses, not copies.
 */
#include "platform/com/interface_library.h"

#include <mutex>
#include <unordered_map>

namespace com {

namespace {
struct Library {
    std::mutex mutex;
    std::unordered_map<Guid, const InterfaceInfo*, GuidHash> tables;
};

Library& library() {
    static Library instance;
    return instance;
}
} // namespace

void registerInterfaceInfo(const InterfaceInfo& info) {
    Library& known = library();
    std::lock_guard lock(known.mutex);
    // A second table for the same identifier replaces the first.
    known.tables[info.iid] = &info;
}

// Locks once per table, so a lookup on another thread may find part of the list.
void registerInterfaceInfo(InterfaceList interfaces) {
    for (const auto* info : interfaces)
        registerInterfaceInfo(*info);
}

const InterfaceInfo* findInterfaceInfo(const Guid& iid) {
    Library& known = library();
    std::lock_guard lock(known.mutex);
    auto found = known.tables.find(iid);
    return found == known.tables.end() ? nullptr : found->second;
}

} // namespace com
