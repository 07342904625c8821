/*
 * Keeps the process's table of class factories behind one mutex. Each registration gets a cookie
 * for its removal, and a class may be registered more than once: with cookies 1 and 2 for one
 * class, lookup returns the second until it is removed, then the first again.
 */
#include "platform/com/class_objects.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace com::remote {

namespace {
struct Registered {
    std::uint32_t cookie;
    Guid clsid;
    ComPtr<IClassFactory> factory;
};

struct ClassObjects {
    std::mutex mutex;
    std::vector<Registered> entries;
    std::uint32_t nextCookie = 1;
};

ClassObjects& classObjects() {
    static ClassObjects table;
    return table;
}
} // namespace

std::uint32_t addClassObject(const Guid& clsid, ComPtr<IClassFactory> factory) {
    ClassObjects& table = classObjects();
    std::lock_guard lock(table.mutex);
    std::uint32_t cookie = table.nextCookie++;
    table.entries.push_back({cookie, clsid, std::move(factory)});
    return cookie;
}

bool removeClassObject(std::uint32_t cookie) {
    ClassObjects& table = classObjects();
    // Declared before the lock, so it is destroyed after the mutex is released. Releasing the
    // factory may run its destructor, and a call from there back into this table would deadlock on
    // a held mutex.
    ComPtr<IClassFactory> removed;
    std::lock_guard lock(table.mutex);
    auto found = std::find_if(table.entries.begin(), table.entries.end(),
                              [&](const Registered& entry) { return entry.cookie == cookie; });
    if (found == table.entries.end())
        return false;
    removed = std::move(found->factory);
    table.entries.erase(found);
    return true;
}

ComPtr<IClassFactory> findClassObject(const Guid& clsid) {
    ClassObjects& table = classObjects();
    std::lock_guard lock(table.mutex);
    // The latest registration of a class wins.
    for (auto entry = table.entries.rbegin(); entry != table.entries.rend(); ++entry)
        if (entry->clsid == clsid)
            return entry->factory;
    return nullptr;
}

} // namespace com::remote
