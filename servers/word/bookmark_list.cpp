/*
 * Keeps a document's bookmarks in a map keyed by case-folded name and gives them out as a cached
 * list of pointers into that map. Every lookup folds the name it is given, so adding, finding and
 * removing agree on what counts as the same bookmark. The list is built on the first call that
 * needs it, adjusted as bookmarks come and go, and rebuilt after the sorting or the showing of
 * hidden names changes. The ranges follow the document's edits by themselves, so an order by
 * location is tested again at each listing.
 */
#include "servers/word/bookmark_list.h"

#include <QTextDocument>
#include <algorithm>
#include <stdexcept>

namespace wordserver {

namespace {
constexpr int maximumNameLength = 40;
constexpr int sortByName = 0;
constexpr int sortByLocation = 1;

bool byName(const BookmarkList::Entry* left, const BookmarkList::Entry* right) {
    return left->name.compare(right->name, Qt::CaseInsensitive) < 0;
}

// Bookmarks at one place are in the order of their names.
bool byLocation(const BookmarkList::Entry* left, const BookmarkList::Entry* right) {
    // Starts are compared first, then ends: [3, 5) comes before [3, 9), and both come before [4,
    // 4).
    const auto leftPlace = std::pair(left->range->start(), left->range->end());
    const auto rightPlace = std::pair(right->range->start(), right->range->end());
    if (leftPlace != rightPlace)
        return leftPlace < rightPlace;
    return byName(left, right);
}
} // namespace

BookmarkList::BookmarkList(QTextDocument& document) : document_(document) {}

QString BookmarkList::nameProblem(const QString& name) {
    // This test has to come first, as front() below needs at least one character.
    if (name.isEmpty())
        return QStringLiteral("a bookmark needs a name");
    if (name.size() > maximumNameLength)
        return QStringLiteral("a bookmark's name has at most %1 characters").arg(maximumNameLength);
    // An underscore passes too, since it is what marks a bookmark as hidden.
    if (!name.front().isLetter() && name.front() != u'_')
        return QStringLiteral("a bookmark's name starts with a letter");
    for (QChar character : name)
        if (!character.isLetterOrNumber() && character != u'_')
            return QStringLiteral("a bookmark's name holds only letters, digits and underscores");
    return {};
}

void BookmarkList::add(const QString& name, int start, int end) {
    if (QString problem = nameProblem(name); !problem.isEmpty())
        throw std::invalid_argument(
            QStringLiteral("\"%1\" is not a valid bookmark name: %2").arg(name, problem).toStdString());
    addAsRead(name, start, end);
}

void BookmarkList::addAsRead(const QString& name, int start, int end) {
    // A name that differs only in case finds the same entry: adding "Total" over "total" moves
    // that bookmark and takes the new spelling. The entry keeps its address, so a listing that
    // points to it stays usable.
    if (Entry* existing = findEntry(name)) {
        existing->name = name;
        existing->range->set(start, end);
        return;
    }
    // A map's elements stay where they are when others are added or removed, which is what lets
    // the listing hold plain pointers to them.
    const auto added = entries_.emplace(name.toCaseFolded(),
                                        Entry{name, std::make_unique<TrackedRange>(document_, start, end)});
    // A listing already made takes the new bookmark in its place, so that
    // adding bookmarks one by one between calls that list them stays cheap.
    const Entry* entry = &added.first->second;
    if (!listingMade_ || (!showHidden_ && name.startsWith(u'_')))
        return;
    // The search must use the order the listing is kept in. By name, "Beta" added to "alpha" and
    // "gamma" goes in at index 1.
    const auto place = defaultSorting_ == sortByLocation
                           ? std::lower_bound(listing_.begin(), listing_.end(), entry, byLocation)
                           : std::lower_bound(listing_.begin(), listing_.end(), entry, byName);
    listing_.insert(place, entry);
}

BookmarkList::Entry* BookmarkList::findEntry(const QString& name) {
    const auto found = entries_.find(name.toCaseFolded());
    return found == entries_.end() ? nullptr : &found->second;
}

const BookmarkList::Entry* BookmarkList::entry(const QString& name) const {
    // The cast only lets both lookups share one body: findEntry changes nothing, and the entry is
    // handed out as const.
    return const_cast<BookmarkList*>(this)->findEntry(name);
}

bool BookmarkList::exists(const QString& name) const {
    return entry(name) != nullptr;
}

const TrackedRange* BookmarkList::find(const QString& name) const {
    const Entry* found = entry(name);
    return found ? found->range.get() : nullptr;
}

void BookmarkList::remove(const QString& name) {
    const auto found = entries_.find(name.toCaseFolded());
    if (found == entries_.end())
        return;
    // The pointer leaves the listing before the map destroys the entry, or the listing would keep
    // a dangling pointer.
    if (listingMade_)
        std::erase(listing_, &found->second);
    entries_.erase(found);
}

void BookmarkList::setDefaultSorting(int sorting) {
    if (sorting != sortByName && sorting != sortByLocation)
        throw std::invalid_argument("the sorting is 0 (by name) or 1 (by location), not " +
                                    std::to_string(sorting));
    // A listing sorted by location is never sorted back by name; it has to be filled again from
    // the map, which is in name order.
    if (sorting != defaultSorting_)
        forgetListing();
    defaultSorting_ = sorting;
}

void BookmarkList::setShowHidden(bool show) {
    if (show != showHidden_)
        forgetListing();
    showHidden_ = show;
}

std::vector<const BookmarkList::Entry*> BookmarkList::all() const {
    std::vector<const Entry*> result;
    result.reserve(entries_.size());
    for (const auto& [folded, entry] : entries_)
        result.push_back(&entry);
    return result;
}

// The reference is to the cached list itself, so a later add, remove or change of settings shows
// in it or outdates it. Callers should use it before changing the bookmarks.
const std::vector<const BookmarkList::Entry*>& BookmarkList::listed() const {
    if (!listingMade_) {
        listing_.clear();
        for (const auto& [folded, entry] : entries_)
            if (showHidden_ || !entry.name.startsWith(u'_'))
                listing_.push_back(&entry);
        listingMade_ = true;
    }
    // Testing the order takes one pass, so the sort is paid for only when an edit, a moved
    // bookmark or a fresh listing has left the entries out of order.
    if (defaultSorting_ == sortByLocation && !std::is_sorted(listing_.begin(), listing_.end(), byLocation))
        std::sort(listing_.begin(), listing_.end(), byLocation);
    return listing_;
}

} // namespace wordserver
