#pragma once

#include <QCoreApplication>
#include <QString>
#include <memory>

namespace wordserver {
class Application;
class Document;
} // namespace wordserver

namespace wordprogram {

class WindowSet;

// What Word shows on the desktop: its window set and the boxes that tell a
// person what went wrong. The program reaches it through these calls
// alone, so that a Word started by activation loads the desktop's widget
// libraries only when it first needs them.
class WordDesktop {
public:
    virtual ~WordDesktop() = default;

    virtual WindowSet& windows() = 0;
    virtual void update() = 0;
    virtual void documentClosing(wordserver::Document& document) = 0;
    virtual void askBeforeQuitting() = 0;
    virtual void closeAll() = 0;
    virtual void beginServingCall() = 0;
    virtual void endServingCall() = 0;
    virtual void warn(const QString& message) = 0;
};

// How the desktop is made: the Qt application first, then Word's desktop
// on it.
struct DesktopParts {
    std::unique_ptr<QCoreApplication> (*startApplication)(int& argc, char** argv);
    std::unique_ptr<WordDesktop> (*makeDesktop)(wordserver::Application& application);
};

// The desktop linked into the program (the tests' and the desktop
// module's).
const DesktopParts& linkedDesktopParts();

// The name under which the desktop module hands out its parts.
inline constexpr const char* desktopPartsEntry = "quenlowWordDesktopParts";

} // namespace wordprogram
