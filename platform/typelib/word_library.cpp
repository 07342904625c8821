/*
 * Puts the Word interface tables behind one array, so that lookup by interface id, listing and
 * trace registration cover the same set.
 */
#include "platform/typelib/word_library.h"

#include "platform/com/interface_library.h"
#include "platform/typelib/unique_member_ids.h"

#include <array>

namespace typelib::word {

namespace {
// With the size fixed at 23, a dropped entry would leave a null at the end, and the uniqueness
// check below, which dereferences each pointer, would fail to compile.
constexpr std::array<const com::InterfaceInfo*, 23> allInterfaces = {
    &application,    &documents,
    &document,       &range,
    &find,           &selection,
    &font,           &pageSetup,
    &options,        &tables,
    &table,          &rows,
    &columns,        &row,
    &column,         &cell,
    &shading,        &frames,
    &frame,          &bookmarks,
    &bookmark,       &applicationEvents,
    &documentEvents,
};
static_assert(memberIdsAreUnique(allInterfaces));
} // namespace

std::span<const com::InterfaceInfo* const> interfaces() {
    return allInterfaces;
}

const com::InterfaceInfo* findInterface(const com::Guid& iid) {
    return com::findInterface(allInterfaces, iid);
}

void registerForTracing() {
    com::registerInterfaceInfo(allInterfaces);
}

} // namespace typelib::word
