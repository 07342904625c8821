#pragma once

#include "servers/excel/program/window_set.h"

#include <QCoreApplication>
#include <QString>
#include <functional>
#include <memory>
#include <string_view>

namespace excelserver {
class Session;
}

namespace excelprogram {

// What Excel shows on the desktop: its window set, the grid's font for
// AutoFit, and the boxes that tell a person what went wrong. The program
// reaches it through these calls alone, so that an Excel started by
// activation loads the desktop's libraries only when it first needs them.
class ExcelDesktop {
public:
    virtual ~ExcelDesktop() = default;

    virtual WindowSet& windows() = 0;
    virtual void update() = 0;
    virtual void closeAll() = 0;
    virtual void beginServingCall() = 0;
    virtual void endServingCall() = 0;
    virtual void quitAsksFirst() = 0;
    virtual double measure(std::u16string_view text) = 0;
    virtual void warn(const QString& message) = 0;
};

// How the desktop is made: the Qt application first, then Excel's desktop
// on it. `personQuit` is called when the person has closed Excel; an empty
// `ask` asks the person with the standard box.
struct DesktopParts {
    std::unique_ptr<QCoreApplication> (*startApplication)(int& argc, char** argv);
    std::unique_ptr<ExcelDesktop> (*makeDesktop)(std::shared_ptr<excelserver::Session> session,
                                                 WindowSet::Asker ask, std::function<void()> personQuit);
};

// The desktop linked into the program (the tests' and the desktop
// module's).
const DesktopParts& linkedDesktopParts();

// The name under which the desktop module hands out its parts.
inline constexpr const char* desktopPartsEntry = "quenlowExcelDesktopParts";

} // namespace excelprogram
