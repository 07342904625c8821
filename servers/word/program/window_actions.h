#pragma once

class QWidget;

namespace wordserver {
class Document;
}

namespace wordprogram {

// What a window asks of the program when a person acts in it.
class WindowActions {
public:
    virtual ~WindowActions() = default;

    // True while a client's call is being served: the windows then follow
    // Word, and what changes in them is not taken for the person's doing.
    virtual bool isServingCall() const = 0;

    // The person asked to close `window`, which shows `document` (null for
    // the application's window without a document).
    virtual void closeWindow(QWidget& window, wordserver::Document* document) = 0;
    // The person brought the document's window to the front.
    virtual void documentActivated(wordserver::Document& document) = 0;
    // The person pasted into the document: Word pastes the clipboard over
    // its selection.
    virtual void pasteInto(wordserver::Document& document) = 0;
    virtual void newDocument() = 0;
    // The person changed the document's text in its window.
    virtual void documentEditedByPerson(wordserver::Document& document) = 0;
    virtual void openFile(QWidget& parent) = 0;
    virtual void save(wordserver::Document& document, QWidget& parent) = 0;
    virtual void saveAs(wordserver::Document& document, QWidget& parent) = 0;
    virtual void quit() = 0;
};

} // namespace wordprogram
