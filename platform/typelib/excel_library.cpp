#include "platform/typelib/excel_library.h"

#include "platform/com/interface_library.h"

#include <array>

namespace typelib::excel {

namespace {
constexpr std::array<const com::InterfaceInfo*, 7> allInterfaces = {
    &application, &workbooks, &workbook, &sheets, &worksheet, &range, &applicationEvents,
};

// Member ids must be unique within an interface: a lookup by id takes the
// first match.
constexpr bool idsAreUnique(const com::InterfaceInfo& info) {
    for (std::size_t i = 0; i < info.members.size(); ++i)
        for (std::size_t j = i + 1; j < info.members.size(); ++j)
            if (info.members[i].id == info.members[j].id)
                return false;
    return true;
}
static_assert(idsAreUnique(application) && idsAreUnique(workbooks) && idsAreUnique(workbook) &&
              idsAreUnique(sheets) && idsAreUnique(worksheet) && idsAreUnique(range) &&
              idsAreUnique(applicationEvents));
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
