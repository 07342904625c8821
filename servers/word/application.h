#pragma once

#include "platform/com/connection_point.h"
#include "platform/com/dispatch_object.h"

#include <QString>
#include <span>
#include <vector>

namespace wordserver {

class ApplicationObserver;
class ClipboardSource;
class Document;

// How Documents.Open reads a file.
struct OpenOptions {
    int format = 0; // wdOpenFormatAuto
    bool revert = false;
    bool visible = true;
};

// Word's application object: the open documents, the active one, the
// application-wide options, and the events its subscribers receive. The
// program owns one and shows its documents while it is visible.
class Application final : public com::DispatchObject<Application, com::IConnectionPointContainer> {
public:
    Application();
    ~Application() override;

    static std::span<const Binding> bindings();
    com::HRESULT FindConnectionPoint(const com::Guid& iid, com::IConnectionPoint** point) override;

    com::Variant visible(com::Arguments& arguments);
    void putVisible(com::Arguments& arguments);
    com::Variant documents(com::Arguments& arguments);
    com::Variant activeDocument(com::Arguments& arguments);
    com::Variant selection(com::Arguments& arguments);
    com::Variant options(com::Arguments& arguments);
    com::Variant centimetersToPoints(com::Arguments& arguments);
    com::Variant inchesToPoints(com::Arguments& arguments);
    com::Variant quit(com::Arguments& arguments);
    com::Variant name(com::Arguments& arguments);
    com::Variant version(com::Arguments& arguments);

    // For the program around the object model.
    void setClipboard(ClipboardSource* clipboard) { clipboard_ = clipboard; }
    ClipboardSource* clipboard() const { return clipboard_; }
    void setObserver(ApplicationObserver* observer) { observer_ = observer; }
    bool isVisible() const { return visible_; }
    void setVisible(bool visible);
    bool hasQuit() const { return quit_; }
    // Whether Word is visible with a document open that is the person's
    // and holds unsaved changes.
    bool holdsPersonsUnsavedDocument() const;

    // For the other objects of the model.
    const std::vector<com::ComPtr<Document>>& openDocuments() const { return documents_; }
    Document* active() const { return active_; }
    // The active document, or a failure that says none is open.
    Document& requireActive() const;
    com::ComPtr<Document> openFile(const QString& fileName, const OpenOptions& options);
    com::ComPtr<Document> addDocument(bool visible);
    void activate(Document& document);
    // Takes the document out of the application; it lets go of its content.
    void closeDocument(Document& document);
    // Closes every document, saving each first when `save` is set, tells
    // the subscribers and the program that Word quits.
    void quitApplication(bool save);

    bool checkSpellingAsYouType() const { return checkSpelling_; }
    void setCheckSpellingAsYouType(bool check) { checkSpelling_ = check; }
    bool checkGrammarAsYouType() const { return checkGrammar_; }
    void setCheckGrammarAsYouType(bool check) { checkGrammar_ = check; }

private:
    void documentAdded(const com::ComPtr<Document>& document);

    com::ComPtr<com::EventSource> events_;
    std::vector<com::ComPtr<Document>> documents_;
    Document* active_ = nullptr;
    ClipboardSource* clipboard_ = nullptr;
    ApplicationObserver* observer_ = nullptr;
    bool visible_ = false;
    bool quit_ = false;
    bool checkSpelling_ = true;
    bool checkGrammar_ = true;
    int untitledCount_ = 0;
};

// 72 / 2.54 points per centimetre, in single precision.
float centimetresInPoints(float centimetres);

} // namespace wordserver
