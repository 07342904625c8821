/*
 * Declares the two automation objects for bookmarks, the collection and its single item. Both hold
 * a counted reference to the document and no bookmark data of their own, so several objects for
 * one bookmark agree with each other.
 */
#pragma once

#include "platform/com/dispatch_object.h"

#include <QString>
#include <span>

namespace wordserver {

class Document;
class TrackedRange;

// The document's bookmarks, listed by name or by position as
// DefaultSorting says, hidden ones ("_" names) only when shown.
class Bookmarks final : public com::DispatchObject<Bookmarks> {
public:
    explicit Bookmarks(com::ComPtr<Document> document);
    ~Bookmarks() override;

    static std::span<const Binding> bindings();

    com::Variant item(com::Arguments& arguments);
    com::Variant count(com::Arguments& arguments);
    com::Variant add(com::Arguments& arguments);
    com::Variant exists(com::Arguments& arguments);
    com::Variant defaultSorting(com::Arguments& arguments);
    void putDefaultSorting(com::Arguments& arguments);
    com::Variant showHidden(com::Arguments& arguments);
    void putShowHidden(com::Arguments& arguments);

private:
    // Keeps the document object alive, though not its content: after a close, calls fail in the
    // document's model().
    com::ComPtr<Document> document_;
};

// One bookmark, known by its name alone. It can outlive the bookmark it stands for, and its
// members then throw.
class Bookmark final : public com::DispatchObject<Bookmark> {
public:
    Bookmark(com::ComPtr<Document> document, QString name);
    ~Bookmark() override;

    static std::span<const Binding> bindings();

    com::Variant name(com::Arguments& arguments);
    com::Variant range(com::Arguments& arguments);
    com::Variant start(com::Arguments& arguments);
    com::Variant end(com::Arguments& arguments);
    com::Variant select(com::Arguments& arguments);
    com::Variant remove(com::Arguments& arguments);

private:
    const TrackedRange& marked() const;

    com::ComPtr<Document> document_;
    // Looked up without regard to case; this spelling is the one Name returns.
    QString name_;
};

} // namespace wordserver
