#pragma once

#include <memory>

class QWidget;

namespace excelserver {
class Workbook;
class Worksheet;
} // namespace excelserver

namespace excelprogram {

// What a window asks of the program when a person acts in it.
class WindowActions {
public:
    virtual ~WindowActions() = default;

    // True while a client's call is being served: the windows then follow
    // Excel, and what changes in them is not taken for the person's doing.
    virtual bool isServingCall() const = 0;

    // The person asked to close `window`, which shows `workbook` (null for
    // the window of an Excel without workbooks).
    virtual void closeWindow(QWidget& window, std::shared_ptr<excelserver::Workbook> workbook) = 0;
    // The person brought a workbook's window to the front, or a sheet's tab.
    virtual void workbookActivated(excelserver::Workbook& workbook) = 0;
    virtual void sheetActivated(excelserver::Worksheet& sheet) = 0;
    virtual void newWorkbook() = 0;
    virtual void openFile(QWidget& parent) = 0;
    virtual void save(excelserver::Workbook& workbook, QWidget& parent) = 0;
    virtual void quit(QWidget& parent) = 0;
};

} // namespace excelprogram
