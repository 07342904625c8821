/*
 * Serves the collection of open documents to automation clients. A table ties member ids to
 * methods, and each method reads its arguments by position and passes the work on to the
 * Application, which holds the list of documents. Nothing about the documents is stored here, so
 * each call sees the list as it stands at that moment. Arguments are checked before a document is
 * opened or made, so a refused call leaves the list alone.
 */
#include "servers/word/documents.h"

#include "platform/typelib/word_library.h"
#include "servers/shared/file_status.h"
#include "servers/word/application.h"
#include "servers/word/collection_index.h"
#include "servers/word/com_values.h"
#include "servers/word/document.h"
#include "servers/word/document_model.h"

namespace wordserver {

namespace {

// Open's parameters, by position.
enum OpenParameter : std::size_t {
    // The order is the contract: each value is the index handed to the arguments, so Format is 9
    // and Visible is 11. Taking out a name, even one that open() does not read, would shift those
    // after it.
    FileName,
    ConfirmConversions,
    ReadOnly,
    AddToRecentFiles,
    PasswordDocument,
    PasswordTemplate,
    Revert,
    WritePasswordDocument,
    WritePasswordTemplate,
    Format,
    Encoding,
    Visible,
};

// Unscoped enumerators share the namespace, so Add's fourth parameter cannot be called Visible,
// which Open's list already uses.
enum AddParameter : std::size_t { Template, NewTemplate, DocumentType, AddVisible };

} // namespace

Documents::Documents(com::ComPtr<Application> application)
    : DispatchObject(typelib::word::documents), application_(std::move(application)) {}

Documents::~Documents() = default;

std::span<const Documents::Binding> Documents::bindings() {
    using typelib::word::documents;
    // Static because the returned span only points at the table, which must outlive the call.
    static const Binding table[] = {
        {com::memberId(documents, "Item"), &Documents::item},
        {com::memberId(documents, "Count"), &Documents::count},
        {com::memberId(documents, "Open"), &Documents::open},
        {com::memberId(documents, "Add"), &Documents::add},
    };
    return table;
}

// A string looks a document up by name, anything else by number. When two documents match the
// name, the earlier in the list wins.
com::Variant Documents::item(com::Arguments& arguments) {
    const auto& open = application_->openDocuments();
    if (arguments.value(0).type() == com::VarType::BStr) {
        const QString name = toQString(arguments.text(0));
        for (const auto& document : open) {
            const DocumentModel& content = document->model();
            // A document without a file has an empty full name, which must not count as a match
            // for an empty index.
            if (content.name().compare(name, Qt::CaseInsensitive) == 0 ||
                (!content.fullName().isEmpty() && content.fullName().compare(name, Qt::CaseInsensitive) == 0))
                return objectValue(document);
        }
        // Relies on fail() not returning; otherwise the string would go on to be taken for a
        // number below.
        arguments.fail(com::DISP_E_BADINDEX, "found no open document named \"" + name.toStdString() + "\"");
    }
    return objectValue(open[collectionIndex(arguments, 0, open.size(), "open documents")]);
}

com::Variant Documents::count(com::Arguments&) {
    return com::Variant(static_cast<std::int32_t>(application_->openDocuments().size()));
}

com::Variant Documents::open(com::Arguments& arguments) {
    using namespace typelib::word::constants;
    const QString fileName = toQString(arguments.text(FileName));
    if (fileName.isEmpty())
        arguments.fail(com::E_INVALIDARG, "was given an empty FileName");
    // Read for their kinds; a file of this program has no passwords and no
    // conversions to confirm.
    arguments.boolean(ConfirmConversions, false);
    arguments.boolean(ReadOnly, false);
    arguments.boolean(AddToRecentFiles, false);
    arguments.text(PasswordDocument, u"");
    arguments.text(PasswordTemplate, u"");
    OpenOptions options;
    options.revert = arguments.boolean(Revert, false);
    options.format = arguments.integer(Format, wdOpenFormatAuto);
    // Refused before the file is touched: Format 2, for example, fails here and openFile() is not
    // reached.
    if (options.format != wdOpenFormatAuto && options.format != wdOpenFormatDocument &&
        options.format != wdOpenFormatRTF && options.format != wdOpenFormatText &&
        options.format != wdOpenFormatUnicodeText)
        arguments.fail(com::E_INVALIDARG,
                       "was given Format " + std::to_string(options.format) +
                           "; it reads 0 (automatic), 1 (document), 3 (RTF), 4 and 5 (text)");
    options.visible = arguments.boolean(Visible, true);
    // Only the opening runs inside withFileStatus(); a bad argument has already failed outside it.
    return servershared::withFileStatus(typelib::word::documents, arguments, [&] {
        return objectValue(application_->openFile(fileName, options));
    });
}

com::Variant Documents::add(com::Arguments& arguments) {
    // An empty Template counts as one left out.
    if (!arguments.text(Template, u"").empty())
        arguments.fail(com::E_NOTIMPL, "cannot make a document from a template; leave Template out");
    arguments.boolean(NewTemplate, false);
    return objectValue(application_->addDocument(arguments.boolean(AddVisible, true)));
}

} // namespace wordserver
