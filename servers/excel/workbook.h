#pragma once

#include "servers/excel/kept_records.h"
#include "servers/excel/worksheet.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace excelserver {

// A workbook: its worksheets in tab order, the one that is active, and
// where it came from. Its sheets may outlive it (an automation client can
// hold one); once it is closed they belong to no workbook.
class Workbook {
public:
    // `fullName` is the file's absolute path, or the name alone for a
    // workbook that was never saved.
    Workbook(std::u16string name, std::u16string fullName);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    const std::u16string& name() const { return name_; }
    const std::u16string& fullName() const { return fullName_; }
    // The folder of the file, without a final separator; empty when never saved.
    std::u16string path() const;
    // Saved under `fullName`, an absolute path: the workbook is now that
    // file, named after it, and no longer read-only.
    void becomeFile(std::u16string fullName);

    std::size_t sheetCount() const { return sheets_.size(); }
    const std::shared_ptr<Worksheet>& sheet(std::size_t index) const { return sheets_.at(index); }
    // Found without regard to case; null when there is none of that name.
    std::shared_ptr<Worksheet> findSheet(std::u16string_view name) const;
    std::optional<std::size_t> indexOf(const Worksheet& sheet) const;
    // Appends a sheet; the name must be free (see sheetNameProblem).
    Worksheet& addSheet(std::u16string name);
    // Whether another sheet than `except` already has that name.
    bool isSheetNameTaken(std::u16string_view name, const Worksheet* except = nullptr) const;

    const std::shared_ptr<Worksheet>& activeSheet() const { return sheets_.at(activeSheet_); }
    std::size_t activeSheetIndex() const { return activeSheet_; }
    void setActiveSheet(std::size_t index);

    // Dates count from 1904 instead of 1900.
    bool date1904() const { return date1904_; }
    void setDate1904(bool value) { date1904_ = value; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool value) { readOnly_ = value; }
    // False once anything changed since it was opened.
    bool saved() const { return saved_; }
    void setSaved(bool value) { saved_ = value; }

    // Lets go of its sheets: they belong to no workbook any more.
    void close();

    // The formats and references read from its file, written back on save;
    // without formats (a new workbook) the writer writes its own.
    const KeptGlobals& kept() const { return kept_; }
    void setKept(KeptGlobals kept) { kept_ = std::move(kept); }
    bool keepsFormats() const { return !kept_.formats.empty(); }
    // The number format code of a cell format; "General" for one not known.
    std::u16string_view numberFormat(std::uint16_t cellFormat) const;
    // What its file held that saving does not write back ("merged cells").
    const std::vector<std::string>& notKept() const { return notKept_; }
    void addNotKept(std::string what);
    // notKept(), and formulas that saving now writes as their values.
    std::vector<std::string> whatSavingLoses() const;
    // Saved without them: what was lost is no longer there to lose.
    void acceptLosses();

private:
    std::u16string name_;
    std::u16string fullName_;
    std::vector<std::shared_ptr<Worksheet>> sheets_;
    std::size_t activeSheet_ = 0;
    bool date1904_ = false;
    bool readOnly_ = false;
    bool saved_ = true;
    KeptGlobals kept_;
    std::vector<std::string> notKept_;
};

} // namespace excelserver
