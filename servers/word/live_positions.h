#pragma once

#include <QPointer>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QTextDocument;

namespace wordserver {

// The positions a document's ranges, bookmarks and selection hold, kept as
// plain numbers that follow the document's edits as the engine's cursors
// would: an edit moves what lies after it, collapses what lies inside what
// it removes to where the removal was, and leaves a position at the edit
// where it is when that position keeps its place on insertion, else moves
// it past the inserted text.
//
// The positions are held in position order in blocks of a few hundred, each
// block with an offset added to all of its positions; an edit adds to the
// offsets of the blocks after it and touches one by one only the positions
// at or inside it, so that its cost does not grow with how many positions
// are held elsewhere.
//
// The document's model tells of each edit it makes (ToldEdit), exactly. Of
// other edits (a table's or a frame's, a file being read, a person typing)
// the engine tells only that something changed, or, once a window has laid
// the document out, the stretch that an edit block or a change of formats
// spanned. The table then compares a copy it keeps of the document's
// characters with what they are now, and splits the change into its parts,
// so that positions between the parts of a composite edit (a frame's marks
// put around paragraphs, a column's cells put into every row) move as the
// parts move them, and a change of formats moves none. It keeps that copy
// from when it first holds a position.
class LivePositions {
public:
    using Id = std::uint32_t;

    // An edit the document's model makes and tells of: while it lives the
    // engine's notices are let be, and done() tells what the edit did.
    class ToldEdit {
    public:
        explicit ToldEdit(QTextDocument& document);
        ~ToldEdit();
        ToldEdit(const ToldEdit&) = delete;
        ToldEdit& operator=(const ToldEdit&) = delete;

        // `removed` characters at `position` replaced by `added` others.
        void done(int position, int removed, int added);

    private:
        std::shared_ptr<LivePositions> positions_;
        bool was_;
    };

    explicit LivePositions(QTextDocument& document);
    LivePositions(const LivePositions&) = delete;
    LivePositions& operator=(const LivePositions&) = delete;

    // The table of `document`, made and wired to its edits on first use; it
    // lives while the document or any holder of it does.
    static std::shared_ptr<LivePositions> of(QTextDocument& document);

    // The last position of the document; 0 once the document is gone.
    int last() const;

    Id add(int position, bool keepOnInsert);
    void remove(Id id);
    int position(Id id) const;
    void move(Id id, int position);

    // `removed` characters at `position` replaced by `added` others; with
    // `allKeep`, every position at `position` keeps its place.
    void change(int position, int removed, int added, bool allKeep = false);

    std::size_t size() const { return places_.size() - freeIds_.size(); }

    // The engine's characters of [start, end), as engineCharacters reads
    // them, from the copy kept while positions are held, outside the
    // document's own edits; nothing when the copy does not hold them.
    std::optional<QStringView> keptCharacters(int start, int end) const;

    // Takes the document's characters as they are now for those its
    // positions refer to, moving none: after an edit, told of with a
    // ToldEdit, whose positions were set where they end up (a file read
    // into the document as one edit).
    void rebase();

private:
    // The engine's notices: the stretch an edit spanned, and that the
    // document changed.
    void stretchChanged(int position, int removed, int added);
    void documentChanged();
    // The stretch at `position` that read `before` reads `now`.
    void apply(int position, QStringView before, const QString& now);
    void watch();

    static constexpr std::uint32_t KEEP = 0x80000000u;
    static constexpr std::size_t LARGEST_BLOCK = 512;

    struct Entry {
        int value;          // the position less the block's offset
        std::uint32_t mark; // the id, with KEEP for a position that keeps its place on insertion
    };
    struct Block {
        int offset = 0;
        std::vector<Entry> entries;
        int first() const { return offset + entries.front().value; }
        int last() const { return offset + entries.back().value; }
    };

    // The index in order_ of the block where `position` goes.
    std::size_t blockFor(int position) const;
    void insert(std::uint32_t mark, int position);
    void erase(Id id);
    // A block out of the free ones, else a new one.
    std::uint32_t newBlock();
    void split(std::size_t at);
    void dropBlock(std::size_t at);
    // Tells the ids of the block's entries from `from` on that they are in it.
    void renumber(std::uint32_t block, std::size_t from);
    // Where the id's entry is in its block.
    std::size_t indexOf(Id id) const;

    QPointer<QTextDocument> document_;
    // The document's characters as the engine holds them, as of the last
    // notice.
    QString characters_;
    bool watching_ = false;
    bool told_ = false;
    bool stretchTold_ = false;
    std::vector<Block> blocks_;
    std::vector<std::uint32_t> order_;
    std::vector<std::uint32_t> freeBlocks_;
    // The block of each id.
    std::vector<std::uint32_t> places_;
    std::vector<Id> freeIds_;
};

// The engine's characters of [start, end) (paragraph ends, marks and
// pictures as the engine holds them), copying no more than those.
QString engineCharacters(const QTextDocument& document, int start, int end);

} // namespace wordserver
