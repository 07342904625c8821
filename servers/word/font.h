#pragma once

#include "platform/com/dispatch_object.h"

#include <QTextCharFormat>
#include <span>
#include <vector>

namespace wordserver {

class Document;
class DocumentModel;
class Range;

// The character format of a range or of the selection. Reading gives the
// value the whole text shares, or 9999999 when it is mixed; setting formats
// the text, or, on a collapsed selection, the text typed next there.
class Font final : public com::DispatchObject<Font> {
public:
    // With no range, the font of the document's selection.
    Font(com::ComPtr<Document> document, com::ComPtr<Range> range);
    ~Font() override;

    static std::span<const Binding> bindings();

    com::Variant bold(com::Arguments& arguments);
    void putBold(com::Arguments& arguments);
    com::Variant italic(com::Arguments& arguments);
    void putItalic(com::Arguments& arguments);
    com::Variant size(com::Arguments& arguments);
    void putSize(com::Arguments& arguments);
    com::Variant color(com::Arguments& arguments);
    void putColor(com::Arguments& arguments);
    com::Variant name(com::Arguments& arguments);
    void putName(com::Arguments& arguments);

private:
    struct Span {
        int start;
        int end;
    };
    DocumentModel& model() const;
    Span span() const;
    std::vector<QTextCharFormat> formats() const;
    void apply(const QTextCharFormat& change);

    com::ComPtr<Document> document_;
    com::ComPtr<Range> range_;
};

// Word's colour value (0x00BBGGRR) of a format, or wdColorAutomatic.
int colorValue(const QTextCharFormat& format);

} // namespace wordserver
