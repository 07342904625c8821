/*
 * Keeps a workbook's sheets in tab order along with its name, its file and a list of what saving
 * would lose. Sheets are shared with outside holders but point back to the workbook with a plain
 * pointer, set when a sheet is added and cleared by close, which the destructor also runs.
 */
#include "servers/excel/workbook.h"

#include "platform/com/text.h"
#include "servers/excel/number_format.h"

#include <algorithm>
#include <stdexcept>

namespace excelserver {

Workbook::Workbook(std::u16string name, std::u16string fullName)
    : name_(std::move(name)), fullName_(std::move(fullName)) {}

Workbook::~Workbook() {
    close();
}

void Workbook::becomeFile(std::u16string fullName) {
    const std::size_t separator = fullName.rfind(u'/');
    // "/data/a.xls" gives the name "a.xls". The name is taken first, because the next line moves
    // fullName away.
    name_ = separator == std::u16string::npos ? fullName : fullName.substr(separator + 1);
    fullName_ = std::move(fullName);
    readOnly_ = false;
}

std::u16string Workbook::path() const {
    std::size_t separator = fullName_.rfind(u'/');
    if (separator == std::u16string::npos)
        return {};
    // A file directly under the root, such as "/a.xls", has the folder "/"; cutting at 0 would
    // give an empty path, which stands for never saved.
    return separator == 0 ? u"/" : fullName_.substr(0, separator);
}

std::shared_ptr<Worksheet> Workbook::findSheet(std::u16string_view name) const {
    for (const auto& sheet : sheets_)
        if (com::equalsIgnoringCase(name, sheet->name()))
            return sheet;
    return nullptr;
}

std::optional<std::size_t> Workbook::indexOf(const Worksheet& sheet) const {
    for (std::size_t i = 0; i < sheets_.size(); ++i)
        if (sheets_[i].get() == &sheet)
            return i;
    return std::nullopt;
}

bool Workbook::isSheetNameTaken(std::u16string_view name, const Worksheet* except) const {
    // Leaving out except lets a sheet take its own name again in other capitals.
    for (const auto& sheet : sheets_)
        if (sheet.get() != except && com::equalsIgnoringCase(name, sheet->name()))
            return true;
    return false;
}

Worksheet& Workbook::addSheet(std::u16string name) {
    if (isSheetNameTaken(name))
        throw std::invalid_argument("a sheet of that name exists already");
    auto sheet = std::make_shared<Worksheet>(std::move(name));
    // A plain pointer, so the workbook must clear it before it goes away; see close.
    sheet->workbook_ = this;
    sheets_.push_back(sheet);
    return *sheet;
}

void Workbook::setActiveSheet(std::size_t index) {
    // Checked here because activeSheet() relies on the stored index.
    if (index >= sheets_.size())
        throw std::out_of_range("no sheet at that index");
    activeSheet_ = index;
}

std::u16string_view Workbook::numberFormat(std::uint16_t cellFormat) const {
    if (cellFormat < kept_.numberFormats.size())
        return kept_.numberFormats[cellFormat];
    return builtInNumberFormat(0);
}

void Workbook::addNotKept(std::string what) {
    if (std::find(notKept_.begin(), notKept_.end(), what) == notKept_.end())
        notKept_.push_back(std::move(what));
}

std::vector<std::string> Workbook::whatSavingLoses() const {
    std::vector<std::string> lost = notKept_;
    for (const auto& sheet : sheets_)
        if (sheet->formulasWrittenAsValues() > 0) {
            // One entry is enough however many sheets are affected, hence the break.
            lost.push_back("the formulas of cells that shared a formula with a changed cell");
            break;
        }
    return lost;
}

void Workbook::acceptLosses() {
    // Both sources of whatSavingLoses are emptied; leaving either would report the same loss again
    // after the next save.
    notKept_.clear();
    for (const auto& sheet : sheets_)
        sheet->dropFormulasWrittenAsValues();
}

void Workbook::close() {
    // The list of sheets itself stays, so running this again from the destructor does no harm.
    for (const auto& sheet : sheets_)
        sheet->workbook_ = nullptr;
}

} // namespace excelserver
