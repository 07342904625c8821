/*
 * Serves a document's bookmarks to automation callers, both as a collection and one by one. Calls
 * arrive through the tables of member ids, and the methods reach the bookmark list through the
 * document's model, which throws once the document is closed. A single bookmark object keeps only
 * the document and a name, and looks its range up again at each call, so it sees edits and notices
 * deletion. Adding and deleting also mark the document as changed.
 */
#include "servers/word/bookmarks.h"

#include "platform/typelib/word_library.h"
#include "servers/word/collection_index.h"
#include "servers/word/com_values.h"
#include "servers/word/document.h"
#include "servers/word/document_model.h"
#include "servers/word/range.h"

#include <stdexcept>

namespace wordserver {

Bookmarks::Bookmarks(com::ComPtr<Document> document)
    : DispatchObject(typelib::word::bookmarks), document_(std::move(document)) {}

Bookmarks::~Bookmarks() = default;

std::span<const Bookmarks::Binding> Bookmarks::bindings() {
    using typelib::word::bookmarks;
    // Built once, at the first call, with ids looked up by member name. A member that can be
    // assigned has a second function, which receives the new value.
    static const Binding table[] = {
        {com::memberId(bookmarks, "Item"), &Bookmarks::item},
        {com::memberId(bookmarks, "Count"), &Bookmarks::count},
        {com::memberId(bookmarks, "Add"), &Bookmarks::add},
        {com::memberId(bookmarks, "Exists"), &Bookmarks::exists},
        {com::memberId(bookmarks, "DefaultSorting"), &Bookmarks::defaultSorting,
         &Bookmarks::putDefaultSorting},
        {com::memberId(bookmarks, "ShowHidden"), &Bookmarks::showHidden, &Bookmarks::putShowHidden},
    };
    return table;
}

// A text index finds any bookmark, hidden or not, while a number counts through the current
// listing, so its meaning depends on the sorting and on whether hidden ones are shown. With three
// listed, Item(3) gives listed[2].
com::Variant Bookmarks::item(com::Arguments& arguments) {
    const BookmarkList& list = document_->model().bookmarks();
    if (arguments.value(0).type() == com::VarType::BStr) {
        const QString name = toQString(arguments.text(0));
        const BookmarkList::Entry* entry = list.entry(name);
        if (!entry)
            arguments.fail(com::DISP_E_BADINDEX, "found no bookmark named \"" + name.toStdString() + "\"");
        // The stored name is passed on rather than the caller's, so the object reports the
        // bookmark's own spelling.
        return objectValue(com::makeObject<Bookmark>(document_, entry->name));
    }
    const auto& listed = list.listed();
    const BookmarkList::Entry* entry = listed[collectionIndex(arguments, 0, listed.size(), "bookmarks")];
    return objectValue(com::makeObject<Bookmark>(document_, entry->name));
}

// Counts the listing and not the whole map, so that Count is the highest number Item takes.
com::Variant Bookmarks::count(com::Arguments&) {
    return com::Variant(static_cast<std::int32_t>(document_->model().bookmarks().listed().size()));
}

com::Variant Bookmarks::add(com::Arguments& arguments) {
    const RangeBounds range = rangeArgument(arguments, 0, document_);
    const QString name = toQString(arguments.text(1));
    DocumentModel& content = document_->model();
    // An invalid name throws here, before the document is marked as changed. A name already in use
    // moves that bookmark instead of making a second one.
    content.bookmarks().add(name, range.start, range.end);
    content.markChanged();
    return objectValue(com::makeObject<Bookmark>(document_, name));
}

// Hidden bookmarks are found too, even while Count and numbered items leave them out.
com::Variant Bookmarks::exists(com::Arguments& arguments) {
    return booleanValue(document_->model().bookmarks().exists(toQString(arguments.text(0))));
}

com::Variant Bookmarks::defaultSorting(com::Arguments&) {
    return com::Variant(document_->model().bookmarks().defaultSorting());
}

void Bookmarks::putDefaultSorting(com::Arguments& arguments) {
    // Values other than 0 and 1 are refused by the list, which then keeps its former sorting. The
    // document is not marked as changed here.
    document_->model().bookmarks().setDefaultSorting(arguments.putInteger());
}

com::Variant Bookmarks::showHidden(com::Arguments&) {
    return booleanValue(document_->model().bookmarks().showHidden());
}

void Bookmarks::putShowHidden(com::Arguments& arguments) {
    document_->model().bookmarks().setShowHidden(arguments.putBoolean());
}

Bookmark::Bookmark(com::ComPtr<Document> document, QString name)
    : DispatchObject(typelib::word::bookmark), document_(std::move(document)), name_(std::move(name)) {}

Bookmark::~Bookmark() = default;

std::span<const Bookmark::Binding> Bookmark::bindings() {
    using typelib::word::bookmark;
    static const Binding table[] = {
        {com::memberId(bookmark, "Name"), &Bookmark::name},
        {com::memberId(bookmark, "Range"), &Bookmark::range},
        {com::memberId(bookmark, "Start"), &Bookmark::start},
        {com::memberId(bookmark, "End"), &Bookmark::end},
        {com::memberId(bookmark, "Select"), &Bookmark::select},
        {com::memberId(bookmark, "Delete"), &Bookmark::remove},
    };
    return table;
}

// Each member goes through this lookup, so a deleted bookmark fails with a clear message. As the
// name is the only link, an object whose bookmark was deleted works again once another is added
// under that name. The reference is good only until the bookmark is removed.
const TrackedRange& Bookmark::marked() const {
    const TrackedRange* found = document_->model().bookmarks().find(name_);
    if (!found)
        throw std::runtime_error("the bookmark \"" + name_.toStdString() + "\" has been deleted");
    return *found;
}

com::Variant Bookmark::name(com::Arguments&) {
    // Called for its check alone: without it, a deleted bookmark would still report its name.
    marked();
    return textValue(name_);
}

com::Variant Bookmark::range(com::Arguments&) {
    const TrackedRange& bounds = marked();
    // The bounds are read at this moment and handed over as two positions; the new object is not
    // given the bookmark.
    return objectValue(com::makeObject<Range>(document_, bounds.start(), bounds.end()));
}

com::Variant Bookmark::start(com::Arguments&) {
    return com::Variant(marked().start());
}

com::Variant Bookmark::end(com::Arguments&) {
    return com::Variant(marked().end());
}

com::Variant Bookmark::select(com::Arguments&) {
    const TrackedRange& bounds = marked();
    document_->model().select(bounds.start(), bounds.end());
    return {};
}

com::Variant Bookmark::remove(com::Arguments&) {
    // The list ignores a name it does not hold, so this check is what makes a second Delete fail
    // instead of marking the document as changed for nothing.
    marked();
    document_->model().bookmarks().remove(name_);
    document_->model().markChanged();
    return {};
}

} // namespace wordserver
