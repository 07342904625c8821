#pragma once

#include "platform/com/connection_point.h"
#include "platform/com/dispatch_object.h"
#include "servers/word/document_file.h"

#include <QString>
#include <memory>
#include <span>

namespace wordserver {

class Application;
class DocumentModel;
class LivePositions;

// One open document. Its content lives in its model until the document is
// closed; objects that still refer to a closed document fail every call.
class Document final : public com::DispatchObject<Document, com::IConnectionPointContainer> {
public:
    Document(Application* application, std::unique_ptr<DocumentModel> model, bool visible, FileFormat format);
    ~Document() override;

    static std::span<const Binding> bindings();
    com::HRESULT FindConnectionPoint(const com::Guid& iid, com::IConnectionPoint** point) override;

    com::Variant name(com::Arguments& arguments);
    com::Variant fullName(com::Arguments& arguments);
    com::Variant path(com::Arguments& arguments);
    com::Variant content(com::Arguments& arguments);
    com::Variant saved(com::Arguments& arguments);
    void putSaved(com::Arguments& arguments);
    com::Variant range(com::Arguments& arguments);
    com::Variant pageSetup(com::Arguments& arguments);
    com::Variant tables(com::Arguments& arguments);
    com::Variant frames(com::Arguments& arguments);
    com::Variant bookmarks(com::Arguments& arguments);
    com::Variant computeStatistics(com::Arguments& arguments);
    com::Variant saveAs(com::Arguments& arguments);
    com::Variant saveMember(com::Arguments& arguments);
    com::Variant close(com::Arguments& arguments);
    com::Variant activate(com::Arguments& arguments);

    // The content; fails once the document is closed.
    DocumentModel& model() const;
    bool isOpen() const { return model_ != nullptr; }
    // The table of the positions the document's ranges hold, made while the
    // document is open and kept while the document lives, closed or not.
    LivePositions& positions();
    bool isVisible() const { return visible_; }
    // Whether a person opened the document or worked on it in its window,
    // rather than only clients.
    bool isPersons() const { return persons_; }
    void becomePersons() { persons_ = true; }
    Application* application() const { return application_; }

    // Writes the document to its own file, in the format it was read in.
    void save();
    void saveTo(const QString& fileName, FileFormat format);

    // Called by the application when the document leaves it.
    void detach();
    void fireOpen();
    void fireClose();

private:
    Application* application_;
    std::unique_ptr<DocumentModel> model_;
    std::shared_ptr<LivePositions> positions_;
    com::ComPtr<com::EventSource> events_;
    bool visible_;
    bool persons_ = false;
    FileFormat format_;
    QString closedName_;
};

} // namespace wordserver
