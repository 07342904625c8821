/*
 * Declares the automation view of one document's page, with a getter and putter pair for each
 * property. It keeps no settings of its own, so several such objects over one document agree.
 */
#pragma once

#include "platform/com/dispatch_object.h"

#include <span>

namespace wordserver {

class Document;
// A declaration is enough here, because the class only names a reference and a pointer to member
// of it.
struct PageSettings;

// A document's page: its size, margins and orientation, in points.
class PageSetup final : public com::DispatchObject<PageSetup> {
public:
    explicit PageSetup(com::ComPtr<Document> document);
    ~PageSetup() override;

    static std::span<const Binding> bindings();

    com::Variant pageWidth(com::Arguments& arguments);
    void putPageWidth(com::Arguments& arguments);
    com::Variant pageHeight(com::Arguments& arguments);
    void putPageHeight(com::Arguments& arguments);
    com::Variant orientation(com::Arguments& arguments);
    void putOrientation(com::Arguments& arguments);
    com::Variant topMargin(com::Arguments& arguments);
    void putTopMargin(com::Arguments& arguments);
    com::Variant bottomMargin(com::Arguments& arguments);
    void putBottomMargin(com::Arguments& arguments);
    com::Variant leftMargin(com::Arguments& arguments);
    void putLeftMargin(com::Arguments& arguments);
    com::Variant rightMargin(com::Arguments& arguments);
    void putRightMargin(com::Arguments& arguments);

private:
    const PageSettings& settings() const;
    // Throughout, length is in points; a refused value leaves the model unchanged.
    void change(com::Arguments& arguments, double PageSettings::*length, bool isPageSize);

    // Keeps the document object alive while a client holds its page setup.
    com::ComPtr<Document> document_;
};

} // namespace wordserver
