/*
 * Starts Word visibly, opens a named document from the program's folder and attaches the document
 * component to it. The application must be connected before anything is asked of it, and the
 * document opened before the active one is fetched. The wrappers used on the way are returned
 * together in SampleDocument.
 */
#include "word/open_sample_document.h"

#include "platform/com/text.h"
#include "platform/typelib/word_library.h"
#include "word/application.h"
#include "word/program_folder.h"

namespace word {

SampleDocument OpenSampleDocument(oleserver::WordApplication& WordApplication1,
                                  oleserver::WordDocument& WordDocument1, std::string_view name) {
    WordApplication1.Connect();
    application(WordApplication1).setVisible(true);

    // Named variants, because Open takes its arguments by reference. No separator is added between
    // folder and name, so one of them must bring it.
    com::Variant FileName = com::utf16(ProgramFolder() + std::string(name));
    com::Variant ConfirmConversions = false;
    com::Variant ReadOnly = false;
    com::Variant AddToRecentFiles = false;
    com::Variant PasswordDocument = u"";
    com::Variant PasswordTemplate = u"";
    com::Variant Revert = false;
    com::Variant WritePasswordDocument = u"";
    com::Variant WritePasswordTemplate = u"";
    com::Variant Format = typelib::word::constants::wdOpenFormatAuto;
    // Never assigned: the empty value, for positions 11 to 15.
    com::Variant EmptyValue;

    SampleDocument sample;
    sample.documents = application(WordApplication1).Documents();
    sample.opened =
        sample.documents.Open(FileName, ConfirmConversions, ReadOnly, AddToRecentFiles, PasswordDocument,
                              PasswordTemplate, Revert, WritePasswordDocument, WritePasswordTemplate, Format,
                              EmptyValue, EmptyValue, EmptyValue, EmptyValue, EmptyValue);
    // The connect kind is set before ConnectTo, so that the component attaches to the interface
    // given to it.
    WordDocument1.setConnectKind(oleserver::ckAttachToInterface);
    // The component is attached to the document Word reports as active, not to the one Open
    // returned; both are kept in the sample.
    sample.active = application(WordApplication1).ActiveDocument();
    WordDocument1.ConnectTo(sample.active.dispatch());
    return sample;
}

} // namespace word
