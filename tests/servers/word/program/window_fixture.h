#pragma once

#include "platform/com/variant.h"
#include "servers/word/application.h"
#include "servers/word/application_observer.h"
#include "servers/word/clipboard_source.h"
#include "servers/word/program/window_set.h"

#include <QImage>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace wordprogramtest {

// Whatever the test hands Paste.
class HandedClipboard final : public wordserver::ClipboardSource {
public:
    wordserver::ClipboardContent content() override { return handed; }
    wordserver::ClipboardContent handed;
};

// Word's object model and its windows in the test's own process, wired as
// the program wires them; the person's answers to "save the changes?" are
// the test's.
class WindowFixture : public ::testing::Test, public wordserver::ApplicationObserver {
protected:
    WindowFixture();
    ~WindowFixture() override;

    void documentClosing(wordserver::Document& document) override { windows.documentClosing(document); }
    void quitRequested() override { quit = true; }
    void activeDocumentChanged(wordserver::Document* document) override {
        activeDocuments.push_back(document);
    }
    bool askBeforeQuitting() override {
        windows.askBeforeQuitting();
        return true;
    }

    // Runs `calls` as a client's call is served, then brings the windows
    // in line as the program does after each call.
    void serve(const std::function<void()>& calls);

    // The application object, for calls by name.
    com::Variant word() const;
    wordprogram::DocumentWindow& onlyWindow() const;

    com::ComPtr<wordserver::Application> application;
    HandedClipboard clipboard;
    std::vector<QString> asked;
    wordprogram::UnsavedChoice answer = wordprogram::UnsavedChoice::Cancel;
    wordprogram::WindowSet windows;
    bool quit = false;
    // Every document that became the active one, in turn.
    std::vector<wordserver::Document*> activeDocuments;
};

} // namespace wordprogramtest
