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
    virtual void documentOpened(Document& document) { (void)document; }
    // Called before the document lets go of its content.
    virtual void documentClosing(Document& document) { (void)document; }
    virtual void activeDocumentChanged(Document* document) { (void)document; }
    virtual void quitRequested() {}
};

} // namespace wordserver
