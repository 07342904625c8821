/*
 * Keeps the windows on screen in line with Word's open documents and turns what a person does in
 * them into calls on Word. Word's state is the source: update() removes, creates and orders
 * windows from it, and handlers that change Word call it afterwards. Questions and file dialogs
 * run event loops of their own, in which a client may close a document or end Word, so the code
 * checks that state again before it acts on an answer. Closing and quitting are put off with a
 * zero timer, so that their questions start from the event loop.
 */
#include "servers/word/program/window_set.h"

#include "platform/com/dispatch.h"
#include "platform/typelib/word_library.h"
#include "servers/word/application.h"
#include "servers/word/document.h"
#include "servers/word/document_model.h"
#include "servers/word/program/application_window.h"
#include "servers/word/program/document_window.h"
#include "servers/word/program/window_placement.h"
#include "servers/word/selection.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <exception>

namespace wordprogram {

WindowSet::WindowSet(wordserver::Application& application, Asker ask)
    : application_(application), ask_(std::move(ask)) {}

WindowSet::~WindowSet() {
    deleteWindows();
}

bool WindowSet::shouldShowWindows() const {
    return !closed() && application_.isVisible() && !application_.hasQuit();
}

DocumentWindow* WindowSet::windowOf(const wordserver::Document& document) const {
    return findWindow([&](DocumentWindow* window) { return &window->document() == &document; });
}

void WindowSet::update() {
    const bool show = shouldShowWindows();
    const auto& open = application_.openDocuments();
    // Stale windows go before new ones are made, so that the cascade index and the test for an
    // empty window below count just the windows that stay. With `show` false all of them go.
    removeWindowsWhere([&](DocumentWindow* window) {
        return !show || !window->document().isVisible() ||
               std::none_of(open.begin(), open.end(),
                            [&](const auto& document) { return document.get() == &window->document(); });
    });
    if (show)
        for (const auto& document : open)
            if (document->isVisible() && !windowOf(*document)) {
                auto* window = new DocumentWindow(document, *this);
                // The index is the count before this window is added: the first window gets 0, and
                // one made while two already stand gets 2.
                placeWindow(*window, documentWindowSize, int(fileWindows().size()));
                addWindow(window);
            }
    // Has to follow the loop above: a first document's window makes the list non-empty, and the
    // empty window is then no longer wanted.
    keepEmptyWindow(show && fileWindows().empty(), [this] {
        auto* window = new ApplicationWindow(*this);
        placeWindow(*window, emptyWindowSize, 0);
        return window;
    });

    for (DocumentWindow* window : fileWindows())
        window->followWord();
    // Null when Word is hidden or has no active document. An active document can also lack a
    // window, as when it is itself invisible.
    const wordserver::Document* active = show ? application_.active() : nullptr;
    bringToFront(active, active ? windowOf(*active) : nullptr);
}

void WindowSet::documentClosing(wordserver::Document& document) {
    fileClosing(document, windowOf(document));
}

void WindowSet::closeWindow(QWidget& window, wordserver::Document* document) {
    if (isServingCall() || closed())
        return;
    // Asking happens outside the window's own event, in an event loop of
    // its own, while Word goes on serving its clients.
    com::ComPtr<wordserver::Document> closing(document);
    // The window may be deleted before the timer fires; this pointer then reads null, while
    // `closing` keeps the document object alive.
    QPointer<QWidget> parent(&window);
    QTimer::singleShot(0, this, [this, closing, parent] { personCloses(closing.get(), parent.data()); });
}

void WindowSet::personCloses(wordserver::Document* document, QWidget* parent) {
    if (!shouldShowWindows())
        return;
    if (windowCount() > 1 && document && document->isOpen()) {
        if (!settleUnsavedChanges(*document, parent))
            return;
        // The question ran an event loop, so a client may already have closed the document or
        // ended Word.
        if (document->isOpen() && !application_.hasQuit())
            application_.closeDocument(*document);
        update();
        return;
    }
    // Closing the last window ends Word.
    personQuits(parent);
}

void WindowSet::personQuits(QWidget* parent) {
    // A second request to quit can arrive while the first is still asking, as the questions run
    // event loops; it is dropped, so the person is not asked twice.
    if (askingBeforeQuit_)
        return;
    askingBeforeQuit_ = true;
    const bool settled = settleEveryDocument(parent);
    askingBeforeQuit_ = false;
    if (settled)
        application_.quitApplication(false);
}

bool WindowSet::settleEveryDocument(QWidget* parent) {
    // A copy with counted references: clients can open and close documents while a question is up,
    // which would upset a loop over Word's own list.
    std::vector<com::ComPtr<wordserver::Document>> open = application_.openDocuments();
    QPointer<QWidget> asking(parent);
    for (const auto& document : open) {
        if (!document->isOpen())
            continue;
        // The question belongs to the window of its document. A document without one falls back to
        // the window the quit came from, or to null when that has gone.
        QWidget* window = windowOf(*document);
        if (!settleUnsavedChanges(*document, window ? window : asking.data()))
            return false;
        // When Word was hidden or ended during the question, the remaining documents are not asked
        // about and the quit is dropped.
        if (!shouldShowWindows())
            return false;
    }
    return true;
}

void WindowSet::askBeforeQuitting() {
    if (closed() || askingBeforeQuit_)
        return;
    // Waits for the event loop, so that the call that led here can return first. Word may be
    // hidden or gone by then, hence the second check.
    QTimer::singleShot(0, this, [this] {
        if (shouldShowWindows())
            personQuits(nullptr);
    });
}

void WindowSet::documentEditedByPerson(wordserver::Document& document) {
    if (!isServingCall() && document.isOpen())
        document.becomePersons();
}

bool WindowSet::settleUnsavedChanges(wordserver::Document& document, QWidget* parent) {
    // A closed or already saved document counts as settled, so no question is put.
    if (!document.isOpen() || document.model().isSaved())
        return true;
    // Holds the object through the question, so that isOpen() can still be asked of it after a
    // client has closed it.
    com::ComPtr<wordserver::Document> asked(&document);
    const UnsavedChoice choice = ask_(parent, document.model().name());
    // Word went on serving while the person thought: the document or Word
    // itself may be gone.
    return settleAnswer(choice, asked->isOpen() && shouldShowWindows(),
                        [&] { return saveForPerson(*asked, parent); });
}

void WindowSet::documentActivated(wordserver::Document& document) {
    if (isServingCall() || !document.isOpen() || !activatedByPerson(windowOf(document)))
        return;
    activatedInWindow(document);
    application_.activate(document);
}

void WindowSet::pasteInto(wordserver::Document& document) {
    if (isServingCall() || !document.isOpen())
        return;
    // Paste is looked up by name on a Selection made over the document and invoked as a COM method
    // without arguments. Failure comes back as an HRESULT, not an exception, and the person hears
    // a beep.
    auto selection = com::makeObject<wordserver::Selection>(com::ComPtr<wordserver::Document>(&document));
    com::DispParams none;
    com::Variant result;
    const com::HRESULT hr = selection->Invoke(com::memberId(typelib::word::selection, "Paste"), com::IID_NULL,
                                              0, com::DISPATCH_METHOD, none, &result, nullptr, nullptr);
    if (com::failed(hr))
        QApplication::beep();
    update();
}

void WindowSet::openFile(QWidget& parent) {
    QPointer<QWidget> asking(&parent);
    const QString fileName = QFileDialog::getOpenFileName(&parent, tr("Open"), QString(),
                                                          tr("Documents (*.doc *.rtf *.txt);;All files (*)"));
    if (fileName.isEmpty() || !shouldShowWindows())
        return;
    try {
        // An exception skips becomePersons(), so just a file that opened becomes the person's. The
        // box then stands on `asking`, which is null if the parent went during the dialog.
        application_.openFile(fileName, wordserver::OpenOptions{})->becomePersons();
    } catch (const std::exception& error) {
        QMessageBox::critical(asking.data(), programName(), QString::fromUtf8(error.what()));
    }
    update();
}

void WindowSet::save(wordserver::Document& document, QWidget& parent) {
    if (document.isOpen())
        saveForPerson(document, &parent);
    update();
}

void WindowSet::quit() {
    if (isServingCall() || !shouldShowWindows())
        return;
    // Put off so that the questions don't run inside the window's event that asked to quit.
    QTimer::singleShot(0, this, [this] { personQuits(nullptr); });
}

void WindowSet::newDocument() {
    if (isServingCall() || !shouldShowWindows())
        return;
    application_.addDocument(true);
    update();
}

void WindowSet::saveAs(wordserver::Document& document, QWidget& parent) {
    if (document.isOpen())
        saveAsForPerson(document, &parent);
    // Runs after a cancelled save too, since clients may have changed Word while the dialog was
    // up.
    update();
}

} // namespace wordprogram
