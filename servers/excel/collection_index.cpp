/*
 * Turns the Index argument of a collection call into a workbook or a sheet. Both lookups share one
 * template, which takes the list, a way to name an item and a noun for the error message, and
 * gives back a position from 0 that the caller uses on its own collection.
 */
#include "servers/excel/collection_index.h"

#include "platform/com/text.h"

#include <string>

namespace excelserver {

namespace {

// A name when the argument is a text, else the number it converts to.
template <class Items, class NameOf>
std::size_t positionOf(const Items& items, NameOf nameOf, const com::Arguments& arguments, std::size_t index,
                       const char* what) {
    // The argument's type decides, not its content: the text "2" looks for an item named 2, not
    // for the second item. The first match wins.
    const com::Variant& given = arguments.value(index);
    if (given.type() == com::VarType::BStr) {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (com::equalsIgnoringCase(given.string(), nameOf(items[i])))
                return i;
        arguments.fail(com::DISP_E_BADINDEX,
                       std::string("has no ") + what + " named '" + com::utf8(given.string()) + "'");
    }
    std::int32_t number = arguments.integer(index);
    // With three items, 1 to 3 pass and give positions 0 to 2. A 0 let through would wrap to a
    // huge position in the subtraction below.
    if (number < 1 || static_cast<std::size_t>(number) > items.size())
        arguments.fail(com::DISP_E_BADINDEX, std::string("has no ") + what + " " + std::to_string(number) +
                                                 " (it has " + std::to_string(items.size()) + ")");
    return static_cast<std::size_t>(number - 1);
}

} // namespace

std::shared_ptr<Workbook> workbookAt(const Session& session, const com::Arguments& arguments,
                                     std::size_t index) {
    const auto& workbooks = session.workbooks();
    return workbooks[positionOf(
        workbooks, [](const auto& workbook) -> const std::u16string& { return workbook->name(); }, arguments,
        index, "workbook")];
}

std::shared_ptr<Worksheet> sheetAt(const Workbook& workbook, const com::Arguments& arguments,
                                   std::size_t index) {
    // positionOf needs a list with size() and indexing, so the names are gathered in sheet order,
    // which makes a position among them valid for workbook.sheet as well.
    std::vector<std::u16string> names;
    for (std::size_t i = 0; i < workbook.sheetCount(); ++i)
        names.push_back(workbook.sheet(i)->name());
    return workbook.sheet(positionOf(
        names, [](const std::u16string& name) -> const std::u16string& { return name; }, arguments, index,
        "sheet"));
}

} // namespace excelserver
