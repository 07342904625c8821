/*
 * Collects the seven Excel interface tables into one array, which the lookup by interface id, the
 * listing and the trace registration all read, and checks their member ids while compiling.
 */
#include "platform/typelib/excel_library.h"

#include "platform/com/interface_library.h"
#include "platform/typelib/unique_member_ids.h"

#include <array>

namespace typelib::excel {

namespace {
constexpr std::array<const com::InterfaceInfo*, 7> allInterfaces = {
    &application, &workbooks, &workbook, &sheets, &worksheet, &range, &applicationEvents,
};

static_assert(memberIdsAreUnique(allInterfaces));
// Clients carry these Range numbers compiled in, so renumbering one, say Row from 257, stops the
// build here.
static_assert(range.idOf("SpecialCells") == 410 && range.idOf("Activate") == 304 &&
              range.idOf("Row") == 257 && range.idOf("Column") == 240 && range.idOf("Item") == 170 &&
              range.idOf("Value2") == 1388);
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

} // namespace typelib::excel
