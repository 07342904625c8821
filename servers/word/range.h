#pragma once

#include "platform/com/dispatch_object.h"
#include "servers/word/tracked_range.h"

#include <span>

namespace wordserver {

class Document;
class DocumentModel;

// A span of a document's positions that follows the document's edits.
class Range final : public com::DispatchObject<Range> {
public:
    Range(com::ComPtr<Document> document, int start, int end);
    ~Range() override;

    static std::span<const Binding> bindings();

    com::Variant text(com::Arguments& arguments);
    void putText(com::Arguments& arguments);
    com::Variant start(com::Arguments& arguments);
    void putStart(com::Arguments& arguments);
    com::Variant end(com::Arguments& arguments);
    void putEnd(com::Arguments& arguments);
    com::Variant find(com::Arguments& arguments);
    com::Variant font(com::Arguments& arguments);
    com::Variant select(com::Arguments& arguments);
    com::Variant insertAfter(com::Arguments& arguments);
    com::Variant insertBefore(com::Arguments& arguments);
    com::Variant collapse(com::Arguments& arguments);

    const com::ComPtr<Document>& document() const { return document_; }
    // The document's content; fails once the document is closed.
    DocumentModel& model() const;
    int startPosition() const;
    int endPosition() const;
    void setBounds(int start, int end);

private:
    com::ComPtr<Document> document_;
    TrackedSpan bounds_;
};

// The bounds of a range passed as an argument. A range of this server is
// read directly; any other object answering Start and End (a proxy of one of
// ours) is asked for them.
struct RangeBounds {
    int start;
    int end;
};
RangeBounds rangeArgument(const com::Arguments& arguments, std::size_t index,
                          const com::ComPtr<Document>& document);

// Collapse's Direction: 1 (the default) to the start, 0 to the end.
int collapseDirection(const com::Arguments& arguments, std::size_t index);

} // namespace wordserver
