/*
 * Holds the open documents and which of them is active, and serves the Word application object's
 * members on top of that. Opening and adding both end in documentAdded(), which lists the document
 * and activates it; closing and quitting both go through closeDocument(), which picks the next
 * active one. An optional observer is told directly of each change, while clients hear of it
 * through the event source. Handlers may call back in, so the state is changed before they are
 * told, and a document is held by a counted reference meanwhile.
 */
#include "servers/word/application.h"

#include "platform/typelib/word_library.h"
#include "servers/word/application_observer.h"
#include "servers/word/com_values.h"
#include "servers/word/document.h"
#include "servers/word/document_file.h"
#include "servers/word/document_model.h"
#include "servers/word/documents.h"
#include "servers/word/options.h"
#include "servers/word/selection.h"

#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

namespace wordserver {

namespace {
using typelib::word::applicationEvents;
constexpr com::HRESULT noConnection = com::hresult(0x80040200);

// Makes two spellings of one file compare equal, links and ".." resolved. Qt gives an empty
// canonical path for a file that does not exist, and the absolute path stands in for it then.
QString canonicalPath(const QString& fileName) {
    QFileInfo info(fileName);
    QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}
} // namespace

// An inch is 2.54 cm or 72 points, so 2.54 gives 72 and 1.27 gives 36.
float centimetresInPoints(float centimetres) {
    return static_cast<float>(centimetres * 72.0 / 2.54);
}

Application::Application()
    : DispatchObject(typelib::word::application),
      events_(com::makeObject<com::EventSource>(applicationEvents.iid)) {}

// A client's reference can keep a document alive longer than the application, so each is detached
// first.
Application::~Application() {
    for (auto& document : documents_)
        document->detach();
}

std::span<const Application::Binding> Application::bindings() {
    using typelib::word::application;
    // Built on the first call and shared by every instance. Visible alone has a second method, for
    // writing it.
    static const Binding table[] = {
        {com::memberId(application, "Visible"), &Application::visible, &Application::putVisible},
        {com::memberId(application, "Documents"), &Application::documents},
        {com::memberId(application, "ActiveDocument"), &Application::activeDocument},
        {com::memberId(application, "Selection"), &Application::selection},
        {com::memberId(application, "Options"), &Application::options},
        {com::memberId(application, "CentimetersToPoints"), &Application::centimetersToPoints},
        {com::memberId(application, "InchesToPoints"), &Application::inchesToPoints},
        {com::memberId(application, "Quit"), &Application::quit},
        {com::memberId(application, "Name"), &Application::name},
        {com::memberId(application, "Version"), &Application::version},
    };
    return table;
}

com::HRESULT Application::FindConnectionPoint(const com::Guid& iid, com::IConnectionPoint** point) {
    if (!point)
        return com::E_POINTER;
    *point = nullptr;
    if (iid != applicationEvents.iid)
        return noConnection;
    *point = events_.get();
    // The caller gets a reference of its own to release, besides the one events_ keeps.
    events_->AddRef();
    return com::S_OK;
}

com::Variant Application::visible(com::Arguments&) {
    return booleanValue(visible_);
}

void Application::putVisible(com::Arguments& arguments) {
    setVisible(arguments.putBoolean());
}

void Application::setVisible(bool visible) {
    // Setting the value it already has tells the observer nothing.
    if (visible == visible_)
        return;
    visible_ = visible;
    if (observer_)
        observer_->visibilityChanged(visible);
}

com::Variant Application::documents(com::Arguments&) {
    return objectValue(com::makeObject<Documents>(com::ComPtr<Application>(this)));
}

// The one place that turns "nothing open" into an error, for ActiveDocument and Selection alike.
// The reference is borrowed from the list, so callers wrap it in a ComPtr before handing it out.
Document& Application::requireActive() const {
    if (!active_)
        throw std::runtime_error("no document is open");
    return *active_;
}

com::Variant Application::activeDocument(com::Arguments&) {
    return objectValue(com::ComPtr<Document>(&requireActive()));
}

com::Variant Application::selection(com::Arguments&) {
    return objectValue(com::makeObject<Selection>(com::ComPtr<Document>(&requireActive())));
}

com::Variant Application::options(com::Arguments&) {
    return objectValue(com::makeObject<Options>(com::ComPtr<Application>(this)));
}

com::Variant Application::centimetersToPoints(com::Arguments& arguments) {
    return com::Variant(centimetresInPoints(arguments.single(0)));
}

com::Variant Application::inchesToPoints(com::Arguments& arguments) {
    return com::Variant(static_cast<float>(arguments.single(0) * 72.0));
}

com::Variant Application::quit(com::Arguments& arguments) {
    using namespace typelib::word::constants;
    // A call without the argument counts as -2, the prompt.
    int saveChanges = arguments.integer(0, wdPromptToSaveChanges);
    if (saveChanges != wdDoNotSaveChanges && saveChanges != wdSaveChanges &&
        saveChanges != wdPromptToSaveChanges)
        arguments.fail(com::E_INVALIDARG, "was given SaveChanges " + std::to_string(saveChanges) +
                                              "; it takes 0 (do not save), -1 (save) or -2 (prompt)");
    // A client's documents are left unsaved without a question; a person's
    // unsaved work in a visible Word is the person's to settle.
    if (saveChanges == wdPromptToSaveChanges && holdsPersonsUnsavedDocument() && observer_ &&
        observer_->askBeforeQuitting())
        return {};
    quitApplication(saveChanges == wdSaveChanges);
    return {};
}

// One document that is a person's, visible and unsaved is enough, but only while the application
// itself is visible.
bool Application::holdsPersonsUnsavedDocument() const {
    return visible_ &&
           std::any_of(documents_.begin(), documents_.end(), [](const com::ComPtr<Document>& open) {
               return open->isPersons() && open->isVisible() && !open->model().isSaved();
           });
}

com::Variant Application::name(com::Arguments&) {
    return textValue(QStringLiteral("Microsoft Word"));
}

com::Variant Application::version(com::Arguments&) {
    return textValue(QStringLiteral("10.0"));
}

// Listed first, so that an observer or event handler which looks for the document finds it among
// the open ones.
void Application::documentAdded(const com::ComPtr<Document>& document) {
    documents_.push_back(document);
    if (observer_)
        observer_->documentOpened(*document);
    activate(*document);
}

com::ComPtr<Document> Application::openFile(const QString& fileName, const OpenOptions& options) {
    if (observer_)
        observer_->documentAboutToBeMade();
    const QString path = canonicalPath(fileName);
    for (const auto& open : documents_) {
        // A document never saved has no full name and cannot be the file asked for.
        if (open->model().fullName().isEmpty() || canonicalPath(open->model().fullName()) != path)
            continue;
        // Without revert, a file already open is made active and returned as it stands, unread,
        // and no DocumentOpen event is fired from here.
        if (!options.revert) {
            com::ComPtr<Document> found = open;
            activate(*found);
            found->fireOpen();
            return found;
        }
        com::ComPtr<Document> reverted = open;
        // Takes the entry out of the list being walked, so the loop must be left straight after.
        closeDocument(*reverted);
        break;
    }
    // Read before anything is listed, so a file that cannot be read adds no document.
    DocumentFile file = readDocumentFile(path, options.format);
    auto document = com::makeObject<Document>(this, std::move(file.model), options.visible, file.format);
    documentAdded(document);
    com::Variant argument = objectValue(document);
    events_->fire(com::memberId(applicationEvents, "DocumentOpen"), {argument});
    return document;
}

com::ComPtr<Document> Application::addDocument(bool visible) {
    if (observer_)
        observer_->documentAboutToBeMade();
    auto model = std::make_unique<DocumentModel>();
    // The count only rises, so names are not used again: after Document1 is closed, the next new
    // one is Document2.
    model->setUntitledName(QStringLiteral("Document%1").arg(++untitledCount_));
    auto document = com::makeObject<Document>(this, std::move(model), visible, FileFormat::Rtf);
    documentAdded(document);
    com::Variant argument = objectValue(document);
    events_->fire(com::memberId(applicationEvents, "NewDocument"), {argument});
    return document;
}

void Application::activate(Document& document) {
    if (active_ == &document)
        return;
    // Set before anyone is told, so a handler that asks for the active document gets the new one,
    // and one that activates it again stops at the check above.
    active_ = &document;
    if (observer_)
        observer_->activeDocumentChanged(active_);
    events_->fire(com::memberId(applicationEvents, "DocumentChange"));
}

void Application::closeDocument(Document& document) {
    auto found = std::find_if(documents_.begin(), documents_.end(),
                              [&](const com::ComPtr<Document>& open) { return open.get() == &document; });
    // Closing a document that is no longer listed does nothing, so a second close fires no second
    // event.
    if (found == documents_.end())
        return;
    // The list may hold the last reference; without this one, the erase could destroy the document
    // before its close event and detaching.
    com::ComPtr<Document> keep = *found;
    if (observer_)
        observer_->documentClosing(document);
    documents_.erase(found);
    document.fireClose();
    document.detach();
    if (active_ == &document) {
        // The last in the list takes over, whatever was active earlier: with A, B and C open,
        // closing an active C makes B active, and closing an active A makes C active. With none
        // left, the observer is given null. Closing a document that is not active skips all this.
        active_ = documents_.empty() ? nullptr : documents_.back().get();
        if (observer_)
            observer_->activeDocumentChanged(active_);
        events_->fire(com::memberId(applicationEvents, "DocumentChange"));
    }
}

void Application::quitApplication(bool save) {
    // All saving comes before any closing, so a save that throws leaves every document open and
    // the application running.
    if (save)
        for (const auto& document : documents_)
            if (!document->model().isSaved())
                document->save();
    // Looks at the list afresh each turn, because closing a document removes its entry and runs
    // handlers that may close others.
    while (!documents_.empty()) {
        com::ComPtr<Document> last = documents_.back();
        closeDocument(*last);
    }
    quit_ = true;
    // Clients hear Quit before the event source is cleared, and the observer is told last, when no
    // document is left.
    events_->fire(com::memberId(applicationEvents, "Quit"));
    events_->clear();
    if (observer_)
        observer_->quitRequested();
}

} // namespace wordserver
