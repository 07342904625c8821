#pragma once

#include "word/document.h"

namespace word {

// Word's collection of open documents.
class Documents : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    // Every argument goes by reference, in Word's order.
    Document Open(com::Variant& FileName, com::Variant& ConfirmConversions, com::Variant& ReadOnly,
                  com::Variant& AddToRecentFiles, com::Variant& PasswordDocument,
                  com::Variant& PasswordTemplate, com::Variant& Revert, com::Variant& WritePasswordDocument,
                  com::Variant& WritePasswordTemplate, com::Variant& Format, com::Variant& Encoding,
                  com::Variant& Visible, com::Variant& OpenAndRepair, com::Variant& DocumentDirection,
                  com::Variant& NoEncodingDialog) const;
};

} // namespace word
