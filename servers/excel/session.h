#pragma once

#include "servers/excel/workbook.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace excelserver {

// Told of what changes in a session: the automation events and the windows
// follow it. Every call comes after the change is made.
class SessionObserver {
public:
    virtual ~SessionObserver() = default;
    virtual void workbookAdded(Workbook&, bool /*opened from a file*/) {}
    virtual void workbookClosed(Workbook&) {}
    virtual void workbookActivated(Workbook&) {}
    virtual void sheetActivated(Worksheet&) {}
    virtual void sheetRenamed(Worksheet&) {}
    virtual void cellsChanged(Worksheet&, const CellArea&) {}
    virtual void formatChanged(Worksheet&) {}
    virtual void visibilityChanged(bool) {}
    virtual void quitRequested() {}
    // Quit was called while a person's unsaved changes are open: the
    // person is to be asked about them, after the call is answered.
    virtual void quitAsksFirst() {}
};

// One Excel: its open workbooks in the order they were opened, the active
// one, and the application's settings.
class Session {
public:
    // `measure` gives text widths in the grid's font; without one every
    // character counts 7 pixels.
    explicit Session(TextWidth measure = {});
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const std::vector<std::shared_ptr<Workbook>>& workbooks() const { return workbooks_; }
    // Null when no workbook is open.
    std::shared_ptr<Workbook> activeWorkbook() const;
    std::shared_ptr<Worksheet> activeSheet() const;
    // Whether `sheet` is the active sheet of the active workbook.
    bool isActiveSheet(const Worksheet& sheet) const;
    void activate(Workbook& workbook);
    // Makes the sheet's workbook active and the sheet its active sheet.
    void activate(Worksheet& sheet);

    // A new workbook "BookN" of `sheets` empty sheets, made active.
    std::shared_ptr<Workbook> addWorkbook(int sheets);
    // Reads the file and makes it the active workbook; a workbook already
    // open from that file is activated and not read again. Throws ExcelError.
    std::shared_ptr<Workbook> openWorkbook(const std::filesystem::path& file, bool readOnly);
    void closeWorkbook(Workbook& workbook);

    // Writes a workbook into a file and makes the workbook that file; the
    // program gives it, as it owns how files are written.
    using WorkbookWriter = std::function<void(Workbook&, const std::filesystem::path&)>;
    void setWorkbookWriter(WorkbookWriter writer) { writer_ = std::move(writer); }
    // Throws ExcelError when the file cannot be written or there is no writer.
    void saveWorkbook(Workbook& workbook, const std::filesystem::path& file);

    int sheetsInNewWorkbook() const { return sheetsInNewWorkbook_; }
    // 1 to 255; throws ExcelError otherwise.
    void setSheetsInNewWorkbook(int count);
    bool visible() const { return visible_; }
    void setVisible(bool visible);
    // Whether a person has taken over this Excel (it then outlives its clients).
    bool userControl() const { return userControl_; }
    void setUserControl(bool value) { userControl_ = value; }
    // Whether some open workbook holds changes.
    bool hasUnsavedChanges() const;
    // A person started this Excel (it was not made for a client).
    void setStartedByPerson() { startedByPerson_ = true; }
    // Whether unsaved changes are open that a person made or can see: in
    // an Excel that is visible or that a person started.
    bool holdsPersonsUnsavedChanges() const;

    // Asks the program to end; it does so after answering the call. An
    // Excel holding a person's unsaved changes asks the person first, as
    // closing its window does (quitAsksFirst), and does not end yet.
    void quit();
    bool quitRequested() const { return quitRequested_; }

    const TextWidth& measure() const { return measure_; }

    // Observers are not owned and remove themselves before they go.
    void addObserver(SessionObserver* observer);
    void removeObserver(SessionObserver* observer);
    void notifyCellsChanged(Worksheet& sheet, const CellArea& area);
    void notifyFormatChanged(Worksheet& sheet);
    void notifySheetRenamed(Worksheet& sheet);

private:
    template <class Call> void notify(Call call);

    TextWidth measure_;
    WorkbookWriter writer_;
    std::vector<std::shared_ptr<Workbook>> workbooks_;
    Workbook* active_ = nullptr;
    int sheetsInNewWorkbook_ = 3;
    int booksMade_ = 0;
    bool visible_ = false;
    bool userControl_ = false;
    bool startedByPerson_ = false;
    bool quitRequested_ = false;
    std::vector<SessionObserver*> observers_;
};

} // namespace excelserver
