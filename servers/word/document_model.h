#pragma once

#include "servers/word/bookmark_list.h"
#include "servers/word/page_settings.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QTextFrame;

namespace wordserver {

// A picture held by a document: its image, and the encoded data a file
// keeps for it ("png" or "jpeg").
struct Picture {
    QImage image;
    QByteArray data;
    QByteArray kind;
};

class LivePositions;

// One document: the engine's text with what the engine lacks beside it
// (bookmarks, page setup, pictures' data, the selection, the file it came
// from). Positions are the engine's, from 0 to end(); every edit goes
// through here so that what reads positions sees one UTF-16 unit each.
class DocumentModel : public QObject {
    Q_OBJECT

public:
    explicit DocumentModel(QObject* parent = nullptr);
    ~DocumentModel() override;

    QTextDocument& engine() { return engine_; }
    const QTextDocument& engine() const { return engine_; }

    // The last position: the whole document ends before the engine's final
    // paragraph end.
    int end() const { return engine_.characterCount() - 1; }
    int clamp(int position) const;
    // [start, end) within the document, the end not before the start.
    std::pair<int, int> clampedSpan(int start, int end) const;
    // [start, end) as a client reads it: "\r" ends a paragraph, "\a" marks a
    // table's, cell's or frame's boundary, U+0001 stands for a picture.
    QString text(int start, int end) const;
    QString text() const { return text(0, end()); }
    // The same, read from the copy of the engine's characters that
    // `positions` keeps, where it keeps one, as the units a client is sent.
    std::u16string text(int start, int end, const LivePositions& positions) const;

    // The format text typed at `position` takes: that of the character
    // before it (at a paragraph's start, of its first character).
    QTextCharFormat formatBefore(int position) const;
    // The character formats of the text in [start, end), marks and pictures
    // left out.
    std::vector<QTextCharFormat> formats(int start, int end) const;

    // Edits. A range that is replaced or removed must start and end in the
    // same table cell, frame or main text; else they throw.
    int insertText(int position, const QString& text, const QTextCharFormat& format);
    void removeText(int start, int end);
    int replaceText(int start, int end, const QString& text, const QTextCharFormat& format);
    void mergeFormat(int start, int end, const QTextCharFormat& format);
    void requireSameContainer(int start, int end) const;

    // Pictures, kept under a name the engine's image format refers to.
    QString addPicture(const QImage& image, QByteArray data, QByteArray kind);
    const Picture* picture(const QString& name) const;
    // Replaces [start, end) by the picture drawn at `points`; returns the
    // position after it.
    int insertPicture(int start, int end, const QString& name, QSizeF points);

    // The selection: what the document's window shows as its cursor.
    int selectionStart() const { return selectionStart_.position(); }
    int selectionEnd() const { return std::max(selectionStart_.position(), selectionEnd_.position()); }
    void select(int start, int end);
    // The format the selection types in; a font change on a collapsed
    // selection sets it for the text typed next there.
    QTextCharFormat typingFormat() const;
    void setTypingFormat(const QTextCharFormat& format);
    // Replaces the selection by `text` in the typing format and leaves the
    // selection collapsed after it.
    void typeText(const QString& text);

    BookmarkList& bookmarks() { return bookmarks_; }
    const BookmarkList& bookmarks() const { return bookmarks_; }

    const PageSettings& pageSettings() const { return page_; }
    void setPageSettings(const PageSettings& settings);
    // The pages the engine's layout fills on the page setup: the count the
    // document reports and the pages its window shows.
    int pageCount() const;
    // The engine lays its text out on the pages from the first time they
    // are asked for (a count of pages or lines, a window showing them) on;
    // until then an edit does not lay its paragraph out again, which costs
    // far more than the edit.
    void layOut() const;
    bool isLaidOut() const { return laidOut_; }

    // The file the document was read from or saved to, empty for a new one.
    QString fullName() const { return fullName_; }
    QString name() const { return name_; }
    void setFile(const QString& fullName);
    void setUntitledName(const QString& name);
    bool isSaved() const { return !engine_.isModified(); }
    void setSaved(bool saved) { engine_.setModified(!saved); }
    void markChanged() { engine_.setModified(true); }

signals:
    void selectionChanged();
    void pageSettingsChanged();

private:
    QImage layoutDevice_;
    QTextDocument engine_;
    // The layout is a cache of how the text looks: asking for it changes
    // nothing a client reads, so const members may make it.
    mutable bool laidOut_ = false;
    BookmarkList bookmarks_;
    // The selection follows every edit as a range does, on two of the
    // engine's own cursors: one selection costs nothing per edit, and while
    // no range is held beside it, the table of ranges keeps no copy of the
    // document (as while a file is read). The start moves with text
    // inserted at it; the end keeps its place.
    QTextCursor selectionStart_;
    QTextCursor selectionEnd_;
    std::optional<QTextCharFormat> typingFormat_;
    int typingFormatPosition_ = -1;
    PageSettings page_;
    std::map<QString, Picture> pictures_;
    int nextPicture_ = 1;
    QString fullName_;
    QString name_;
};

// The character properties of `format` alone, without the engine's object,
// image, anchor or cell properties that a mark or a picture carries.
QTextCharFormat textFormatOnly(const QTextCharFormat& format);

} // namespace wordserver
