/*
 * Opens a document through Word's collection and wraps the returned object as a Document.
 */
#include "word/documents.h"

#include "platform/typelib/word_library.h"

namespace word {

using automation::byRef;
using automation::memberId;

// The parameters are non-const references, so callers need named variants; a temporary does not
// bind. The same variant may stand for several arguments.
Document Documents::Open(com::Variant& FileName, com::Variant& ConfirmConversions, com::Variant& ReadOnly,
                         com::Variant& AddToRecentFiles, com::Variant& PasswordDocument,
                         com::Variant& PasswordTemplate, com::Variant& Revert,
                         com::Variant& WritePasswordDocument, com::Variant& WritePasswordTemplate,
                         com::Variant& Format, com::Variant& Encoding, com::Variant& Visible,
                         com::Variant& OpenAndRepair, com::Variant& DocumentDirection,
                         com::Variant& NoEncodingDialog) const {
    return Document(objectOf(
        method(memberId(typelib::word::documents, "Open"),
               {byRef(FileName), byRef(ConfirmConversions), byRef(ReadOnly), byRef(AddToRecentFiles),
                byRef(PasswordDocument), byRef(PasswordTemplate), byRef(Revert), byRef(WritePasswordDocument),
                byRef(WritePasswordTemplate), byRef(Format), byRef(Encoding), byRef(Visible),
                byRef(OpenAndRepair), byRef(DocumentDirection), byRef(NoEncodingDialog)})));
}

} // namespace word
