#pragma once

#include "servers/word/tracked_range.h"

#include <QString>
#include <map>
#include <memory>
#include <vector>

class QTextDocument;

namespace wordserver {

// A document's bookmarks: named ranges that follow the document's edits.
// Names compare without regard to case, as a word processor's do. They are
// kept in the order of their names, so that a name is found without going
// through the others, and the collection's listing is kept until the
// bookmarks change.
class BookmarkList {
public:
    struct Entry {
        QString name;
        std::unique_ptr<TrackedRange> range;
    };

    explicit BookmarkList(QTextDocument& document);

    // Marks [start, end) with `name`; an existing bookmark of that name is
    // moved. Throws when the name is not one a bookmark can have.
    void add(const QString& name, int start, int end);
    // As add, for names read from a file, which other programs choose.
    void addAsRead(const QString& name, int start, int end);
    bool exists(const QString& name) const;
    const TrackedRange* find(const QString& name) const;
    const Entry* entry(const QString& name) const;
    void remove(const QString& name);

    // The bookmarks as a collection lists them: by name or by position,
    // without hidden ones (names starting with "_") unless they are shown.
    const std::vector<const Entry*>& listed() const;
    // Every bookmark, hidden ones too, in the order of their names.
    std::vector<const Entry*> all() const;

    int defaultSorting() const { return defaultSorting_; }
    void setDefaultSorting(int sorting);
    bool showHidden() const { return showHidden_; }
    void setShowHidden(bool show);

    // Why `name` cannot be a bookmark's name, or empty when it can.
    static QString nameProblem(const QString& name);

private:
    Entry* findEntry(const QString& name);
    void forgetListing() { listingMade_ = false; }

    QTextDocument& document_;
    // By the name in case-folded form.
    std::map<QString, Entry> entries_;
    int defaultSorting_ = 0;
    bool showHidden_ = false;
    // Bookmarks that come and go are put in or taken out of the listing;
    // by location, it is checked for its order on every use, as edits may
    // have moved the bookmarks.
    mutable std::vector<const Entry*> listing_;
    mutable bool listingMade_ = false;
};

} // namespace wordserver
