#pragma once

#include "servers/shared/unsaved_question.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace servershared {

// What the window sets of both programs keep alike: a window for each open
// file, the one empty window shown while there is none, the file whose
// window was last brought to the front, whether a call is being served, and
// whether the windows have been taken away for good. The program decides
// which windows there should be; this holds them and takes them away.
template <class File, class FileWindow, class EmptyWindow> class ProgramWindows {
public:
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    // Brackets a call being served.
    void beginServingCall() { ++servingDepth_; }
    void endServingCall() { --servingDepth_; }
    bool servingCall() const { return servingDepth_ > 0; }

    const std::vector<FileWindow*>& fileWindows() const { return windows_; }
    EmptyWindow* emptyWindow() const { return emptyWindow_; }

    // Takes every window away for good: the program is ending.
    void closeAll() {
        closed_ = true;
        removeWindowsWhere([](FileWindow*) { return true; });
        removeEmptyWindow();
        shownActive_ = nullptr;
    }

protected:
    ProgramWindows() = default;
    ~ProgramWindows() { deleteWindows(); }

    // Deletes every window at once; the program's destructor calls it while
    // what the windows show is still there.
    void deleteWindows() {
        for (FileWindow* window : windows_)
            delete window;
        windows_.clear();
        awaitedActivations_.clear();
        delete emptyWindow_;
        emptyWindow_ = nullptr;
    }

    bool closed() const { return closed_; }
    std::size_t windowCount() const { return windows_.size() + (emptyWindow_ ? 1 : 0); }

    template <class Shows> FileWindow* findWindow(Shows shows) const {
        auto found = std::find_if(windows_.begin(), windows_.end(), shows);
        return found == windows_.end() ? nullptr : *found;
    }

    void addWindow(FileWindow* window) {
        windows_.push_back(window);
        window->show();
    }

    template <class Gone> void removeWindowsWhere(Gone gone) {
        for (FileWindow* window : std::vector<FileWindow*>(windows_))
            if (gone(window))
                removeWindow(window);
    }

    void removeWindow(FileWindow* window) {
        windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
        awaitedActivations_.erase(std::remove(awaitedActivations_.begin(), awaitedActivations_.end(), window),
                                  awaitedActivations_.end());
        window->detach();
        window->hide();
        // It may be the window whose event is being handled.
        window->deleteLater();
    }

    // Shows the empty window while `wanted`, made by `make` when there is
    // none yet; takes it away otherwise.
    template <class Make> void keepEmptyWindow(bool wanted, Make make) {
        if (!wanted) {
            removeEmptyWindow();
        } else if (!emptyWindow_) {
            emptyWindow_ = make();
            emptyWindow_->show();
        }
    }

    // Brings the window of the active file to the front when another file
    // has become active since the last time.
    void bringToFront(const File* active, FileWindow* window) {
        if (active == shownActive_)
            return;
        shownActive_ = active;
        if (window) {
            window->raise();
            if (!window->isActiveWindow())
                awaitedActivations_.push_back(window);
            window->activateWindow();
        }
    }

    // Whether the activation of `window` that has just arrived is the
    // person's doing, and not the late answer to one of the program's own
    // requests to bring a window to the front (which the desktop answers
    // in the order they were made, and after later calls may have made
    // another file active).
    bool activatedByPerson(const FileWindow* window) {
        auto answered = std::find(awaitedActivations_.begin(), awaitedActivations_.end(), window);
        if (answered == awaitedActivations_.end()) {
            // What the person does makes every request still unanswered moot.
            awaitedActivations_.clear();
            return true;
        }
        awaitedActivations_.erase(awaitedActivations_.begin(), answered + 1);
        return false;
    }

    // The person made the file active in its window: it is in front already.
    void activatedInWindow(const File& file) { shownActive_ = &file; }

    // Lets go of a file's window at once: the file is about to go.
    void fileClosing(const File& file, FileWindow* window) {
        if (window)
            removeWindow(window);
        if (shownActive_ == &file)
            shownActive_ = nullptr;
    }

    // What the person's answer about a file's unsaved changes comes to:
    // true when closing may go on. The program went on serving calls while
    // the person thought, so the file or the windows may be gone by then,
    // which `stillShown` tells.
    template <class Save> static bool settleAnswer(UnsavedChoice choice, bool stillShown, Save save) {
        if (!stillShown)
            return choice != UnsavedChoice::Cancel;
        switch (choice) {
        case UnsavedChoice::Save:
            return save();
        case UnsavedChoice::Discard:
            return true;
        case UnsavedChoice::Cancel:
            return false;
        }
        return false;
    }

private:
    void removeEmptyWindow() {
        if (!emptyWindow_)
            return;
        // An empty window that calls back into the set lets go of it first,
        // as a file's window does.
        if constexpr (requires(EmptyWindow & window) { window.detach(); })
            emptyWindow_->detach();
        emptyWindow_->hide();
        emptyWindow_->deleteLater();
        emptyWindow_ = nullptr;
    }

    std::vector<FileWindow*> windows_;
    // The windows the program asked to bring to the front, oldest first,
    // whose activation has not arrived yet.
    std::vector<const FileWindow*> awaitedActivations_;
    EmptyWindow* emptyWindow_ = nullptr;
    const File* shownActive_ = nullptr;
    int servingDepth_ = 0;
    bool closed_ = false;
};

} // namespace servershared
