/*
 * Serves one open document to automation callers: its names, ranges, child collections, saving and
 * closing. Members reach the content through model(), which throws once the document is closed, so
 * an object a caller still holds fails with a message instead of touching freed content. Saving
 * runs through saveTo, whether it starts from Save, SaveAs or Close. Closing goes by way of the
 * application, and detach then drops the content while the object itself lives on for as long as
 * it is referenced.
 */
#include "servers/word/document.h"

#include "platform/typelib/word_library.h"
#include "servers/shared/file_status.h"
#include "servers/word/application.h"
#include "servers/word/bookmarks.h"
#include "servers/word/com_values.h"
#include "servers/word/document_model.h"
#include "servers/word/frames.h"
#include "servers/word/page_setup.h"
#include "servers/word/range.h"
#include "servers/word/statistics.h"
#include "servers/word/tables.h"

#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

namespace wordserver {

namespace {
using typelib::word::documentEvents;
constexpr com::HRESULT noConnection = com::hresult(0x80040200);
} // namespace

// The document owns its model but only borrows the application, so detach must clear that pointer.
Document::Document(Application* application, std::unique_ptr<DocumentModel> model, bool visible,
                   FileFormat format)
    : DispatchObject(typelib::word::document), application_(application), model_(std::move(model)),
      events_(com::makeObject<com::EventSource>(documentEvents.iid)), visible_(visible), format_(format) {}

Document::~Document() = default;

LivePositions& Document::positions() {
    // Made from the model's engine at the first request, then kept for later ones.
    if (!positions_)
        positions_ = LivePositions::of(model().engine());
    return *positions_;
}

std::span<const Document::Binding> Document::bindings() {
    using typelib::word::document;
    static const Binding table[] = {
        {com::memberId(document, "Name"), &Document::name},
        {com::memberId(document, "FullName"), &Document::fullName},
        {com::memberId(document, "Path"), &Document::path},
        {com::memberId(document, "Content"), &Document::content},
        {com::memberId(document, "Saved"), &Document::saved, &Document::putSaved},
        {com::memberId(document, "Range"), &Document::range},
        {com::memberId(document, "PageSetup"), &Document::pageSetup},
        {com::memberId(document, "Tables"), &Document::tables},
        {com::memberId(document, "Frames"), &Document::frames},
        {com::memberId(document, "Bookmarks"), &Document::bookmarks},
        {com::memberId(document, "ComputeStatistics"), &Document::computeStatistics},
        {com::memberId(document, "SaveAs"), &Document::saveAs},
        {com::memberId(document, "Save"), &Document::saveMember},
        {com::memberId(document, "Close"), &Document::close},
        {com::memberId(document, "Activate"), &Document::activate},
    };
    return table;
}

// The out pointer is cleared before the interface is checked, so a caller that asks for an unknown
// one gets null along with the error.
com::HRESULT Document::FindConnectionPoint(const com::Guid& iid, com::IConnectionPoint** point) {
    if (!point)
        return com::E_POINTER;
    *point = nullptr;
    if (iid != documentEvents.iid)
        return noConnection;
    *point = events_.get();
    // The caller receives a reference of its own and releases it, as COM requires; without this
    // the event source would be released once too often.
    events_->AddRef();
    return com::S_OK;
}

// The one gate to the content. After detach there is no model, and the name saved there goes into
// the message.
DocumentModel& Document::model() const {
    if (!model_)
        throw std::runtime_error("the document \"" + closedName_.toStdString() + "\" has been closed");
    return *model_;
}

com::Variant Document::name(com::Arguments&) {
    return textValue(model().name());
}

com::Variant Document::fullName(com::Arguments&) {
    const DocumentModel& content = model();
    // A document that has no file yet answers with its plain name, and Path below with an empty
    // text.
    return textValue(content.fullName().isEmpty() ? content.name() : content.fullName());
}

com::Variant Document::path(com::Arguments&) {
    const DocumentModel& content = model();
    // For a document in /tmp/letter.doc this is /tmp, without a slash at the end.
    return textValue(content.fullName().isEmpty() ? QString() : QFileInfo(content.fullName()).absolutePath());
}

com::Variant Document::content(com::Arguments&) {
    return objectValue(com::makeObject<Range>(com::ComPtr<Document>(this), 0, model().end()));
}

com::Variant Document::saved(com::Arguments&) {
    return booleanValue(model().isSaved());
}

void Document::putSaved(com::Arguments& arguments) {
    model().setSaved(arguments.putBoolean());
}

com::Variant Document::range(com::Arguments& arguments) {
    DocumentModel& content = model();
    // Left out, a bound takes its default; an empty value counts as 0.
    auto bound = [&](std::size_t index, int fallback) {
        const com::Variant* value = arguments.find(index);
        // An argument can be left out in two ways: not passed at all, or passed as a variant
        // marked missing.
        if (!value || value->isMissing())
            return fallback;
        if (value->isEmpty())
            return 0;
        return arguments.integer(index);
    };
    // The document's end, looked up once: the engine walks its tree for it.
    const int last = content.end();
    const int givenStart = bound(0, 0);
    const int givenEnd = bound(1, last);
    // Bounds outside the document are pulled in, not refused: with the end at 50, Range(10, 80)
    // covers 10 to 50.
    const int start = std::clamp(givenStart, 0, last);
    const int end = std::clamp(givenEnd, 0, last);
    // Compared after clamping, so with the end at 50, a Start of 70 and an End of 60 both become
    // 50 and give an empty range there. Start 20 with End 5 fails, and the message repeats the
    // numbers as given.
    if (start > end)
        arguments.fail(com::E_INVALIDARG, "was given Start " + std::to_string(givenStart) + " and End " +
                                              std::to_string(givenEnd) + ": the start lies after the end");
    return objectValue(com::makeObject<Range>(com::ComPtr<Document>(this), start, end));
}

com::Variant Document::pageSetup(com::Arguments&) {
    // Called only for its check, so that a closed document fails here and not later in the child
    // object. Tables, Frames and Bookmarks do the same.
    model();
    return objectValue(com::makeObject<PageSetup>(com::ComPtr<Document>(this)));
}

com::Variant Document::tables(com::Arguments&) {
    model();
    return objectValue(com::makeObject<Tables>(com::ComPtr<Document>(this)));
}

com::Variant Document::frames(com::Arguments&) {
    model();
    return objectValue(com::makeObject<Frames>(com::ComPtr<Document>(this)));
}

com::Variant Document::bookmarks(com::Arguments&) {
    model();
    return objectValue(com::makeObject<Bookmarks>(com::ComPtr<Document>(this)));
}

com::Variant Document::computeStatistics(com::Arguments& arguments) {
    const int statistic = arguments.integer(0);
    // The range must be checked before the cast below, which would turn any number into a
    // Statistic.
    if (statistic < 0 || statistic > 5)
        arguments.fail(com::E_INVALIDARG, "was given Statistic " + std::to_string(statistic) +
                                              "; it takes 0 (words) to 5 (characters with spaces)");
    return com::Variant(computeStatistic(model(), static_cast<Statistic>(statistic)));
}

com::Variant Document::saveAs(com::Arguments& arguments) {
    const DocumentModel& content = model();
    // With FileName left out, the document's own file is written again, or a file called by its
    // name if it has none yet.
    QString fileName = content.fullName().isEmpty() ? content.name() : content.fullName();
    if (!arguments.isOmitted(0))
        fileName = toQString(arguments.text(0));
    if (fileName.isEmpty())
        arguments.fail(com::E_INVALIDARG, "was given an empty FileName");
    // Without a format, the one the document was opened or last saved with is kept.
    FileFormat format = arguments.isOmitted(1) ? format_ : saveFormat(arguments.integer(1));
    servershared::withFileStatus(typelib::word::document, arguments,
                                 [&] { saveTo(QFileInfo(fileName).absoluteFilePath(), format); });
    return {};
}

com::Variant Document::saveMember(com::Arguments& arguments) {
    servershared::withFileStatus(typelib::word::document, arguments, [&] { save(); });
    return {};
}

com::Variant Document::close(com::Arguments& arguments) {
    using namespace typelib::word::constants;
    const int saveChanges = arguments.integer(0, wdPromptToSaveChanges);
    if (saveChanges != wdDoNotSaveChanges && saveChanges != wdSaveChanges &&
        saveChanges != wdPromptToSaveChanges)
        arguments.fail(com::E_INVALIDARG, "was given SaveChanges " + std::to_string(saveChanges) +
                                              "; it takes 0 (do not save), -1 (save) or -2 (prompt)");
    // No member opens a dialog: a prompt leaves the document unsaved.
    if (saveChanges == wdSaveChanges && !model().isSaved())
        servershared::withFileStatus(typelib::word::document, arguments, [&] { save(); });
    // Makes a second Close fail when there was nothing to save, since the condition above may skip
    // its own call to model().
    model();
    if (application_)
        application_->closeDocument(*this);
    return {};
}

com::Variant Document::activate(com::Arguments&) {
    model();
    if (application_)
        application_->activate(*this);
    return {};
}

void Document::save() {
    DocumentModel& content = model();
    // There is no name to fall back on here, unlike in SaveAs, so Save on a new document is an
    // error.
    if (content.fullName().isEmpty())
        throw std::runtime_error("the document \"" + content.name().toStdString() +
                                 "\" has no file yet; save it with SaveAs and a file name");
    saveTo(content.fullName(), format_);
}

void Document::saveTo(const QString& fileName, FileFormat format) {
    DocumentModel& content = model();
    // The file is written first. If that throws, the document keeps its old file name, format and
    // unsaved state, and a later Save still goes to the old file.
    writeDocumentFile(content, fileName, format);
    content.setFile(fileName);
    content.setSaved(true);
    // Remembered so that a later Save writes the same format again.
    format_ = format;
}

void Document::detach() {
    // The name has to be copied before the model goes, as model() needs it for its message. The
    // test lets a second call keep the name already stored.
    if (model_)
        closedName_ = model_->name();
    model_.reset();
    application_ = nullptr;
    events_->clear();
}

// The event's id is looked up by name among the document's events, as member ids are for the
// bindings.
void Document::fireOpen() {
    events_->fire(com::memberId(documentEvents, "Open"));
}

void Document::fireClose() {
    events_->fire(com::memberId(documentEvents, "Close"));
}

} // namespace wordserver
