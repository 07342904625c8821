#pragma once

namespace wordserver {

class Document;

// What the program around the object model learns of it, to show the
// documents' windows while Word is visible and to end when asked to quit.
// Every call comes on the thread that serves the object model.
class ApplicationObserver {
public:
    virtual ~ApplicationObserver() = default;
    virtual void visibilityChanged(bool visible) { (void)visible; }
    // Called before a document is made or read: laying its text out needs
    // the desktop's fonts.
    virtual void documentAboutToBeMade() {}
    virtual void documentOpened(Document& document) { (void)document; }
    // Called before the document lets go of its content.
    virtual void documentClosing(Document& document) { (void)document; }
    virtual void activeDocumentChanged(Document* document) { (void)document; }
    virtual void quitRequested() {}
    // Quit was called while a person's unsaved document is open: the
    // program asks the person about the unsaved documents once the call is
    // answered, as closing the last window does, and quits unless the
    // person cancels. False when there is no one to ask.
    virtual bool askBeforeQuitting() { return false; }
};

} // namespace wordserver
