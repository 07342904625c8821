/*
 * Checks a table of live text positions against two references. The first test holds every
 * position of a small document both in the table and as QTextCursor objects, makes one edit, and
 * expects both to agree, as well as the table's copy of the characters. The second tells the table
 * of random edits by hand and compares it with a list moved by a plain rule. Positions must be
 * registered before an edit, or there is nothing to follow.
 */
#include "servers/word/live_positions.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrameFormat>
#include <QTextTable>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace wordservertest {
namespace {

using wordserver::LivePositions;

// Every position of the document, once keeping its place on insertion and
// once not, held both as the engine's own cursors and in the document's
// table of live positions.
struct EveryPosition {
    // Two entries go in for each position, the plain one first, and cursors and ids share their
    // order. Index i therefore stands for position i / 2, keeping its place when i is odd; the
    // failure messages below rely on this.
    explicit EveryPosition(QTextDocument& document) : positions(LivePositions::of(document)) {
        for (int position = 0; position < document.characterCount(); ++position) {
            for (bool keep : {false, true}) {
                QTextCursor cursor(&document);
                cursor.setPosition(position);
                cursor.setKeepPositionOnInsert(keep);
                cursors.push_back(cursor);
                ids.push_back(positions->add(position, keep));
            }
        }
    }

    std::shared_ptr<LivePositions> positions;
    std::vector<QTextCursor> cursors;
    std::vector<LivePositions::Id> ids;
};

// Positions follow each kind of edit as the engine's cursors do: plain and
// composite edits, changes of formats alone, undo and redo; and the copy of
// the characters the table keeps follows the document's.
TEST(LivePositions, FollowEveryKindOfEditAsTheEnginesCursorsDo) {
    struct Row {
        const char* label;
        std::function<void(QTextDocument&)> edit;
    };
    auto at = [](QTextDocument& document, int start, int end = -1) {
        QTextCursor cursor(&document);
        cursor.setPosition(start);
        if (end >= 0)
            cursor.setPosition(end, QTextCursor::KeepAnchor);
        return cursor;
    };
    const Row rows[] = {
        {"an insertion", [&](QTextDocument& d) { at(d, 7).insertText(QStringLiteral("new")); }},
        {"a removal", [&](QTextDocument& d) { at(d, 3, 9).removeSelectedText(); }},
        {"a removal over a paragraph end", [&](QTextDocument& d) { at(d, 14, 18).removeSelectedText(); }},
        {"a replacement by other characters",
         [&](QTextDocument& d) {
             // The edit block joins removal and insertion into one change for listeners. Places
             // from 4 to 10 end at 7, or at 4 when they keep their place.
             QTextCursor cursor = at(d, 4, 10);
             cursor.beginEditBlock();
             cursor.removeSelectedText();
             cursor.insertText(QStringLiteral("XYZ"));
             cursor.endEditBlock();
         }},
        {"a replacement by as many other characters",
         [&](QTextDocument& d) { at(d, 4, 10).insertText(QStringLiteral("UVWXYZ")); }},
        {"a replacement told as one, by characters partly the same",
         [&](QTextDocument& d) {
             // Replacing cdefgh by cde looks, from the characters alone, like a removal of fgh at
             // 5, which would leave position 3 where it is. The cursors go to 5 or 2 instead, so
             // the edit is announced first and its true extent given after: at 2, 6 removed, 3
             // added.
             LivePositions::ToldEdit told(d);
             at(d, 2, 8).insertText(QStringLiteral("cde"));
             told.done(2, 6, 3);
         }},
        {"a change of formats",
         [&](QTextDocument& d) {
             // Qt reports a format change as 18 characters removed and 18 added at 2. Taken for a
             // replacement, that would send position 5 to 20; it has to stay.
             QTextCharFormat bold;
             bold.setFontWeight(700);
             at(d, 2, 20).mergeCharFormat(bold);
         }},
        {"a frame around paragraphs",
         [&](QTextDocument& d) { at(d, 13, 25).insertFrame(QTextFrameFormat()); }},
        {"a table", [&](QTextDocument& d) { at(d, 13).insertTable(2, 2); }},
        {"columns put into a table",
         [&](QTextDocument& d) {
             // A table's cells lie row by row in the text, so each column change touches separate
             // places in all three rows.
             QTextTable* table = at(d, 13).insertTable(3, 2);
             table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("a"));
             table->cellAt(2, 0).firstCursorPosition().insertText(QStringLiteral("b"));
             table->insertColumns(1, 1);
             table->removeColumns(0, 1);
         }},
        {"undo and redo",
         [&](QTextDocument& d) {
             at(d, 3, 9).removeSelectedText();
             at(d, 1).insertText(QStringLiteral("zz"));
             d.undo();
             d.undo();
             d.redo();
         }},
    };
    // The engine tells where an edit was only once the document has a
    // layout, as a window gives it.
    for (bool laidOut : {false, true}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.label) + (laidOut ? ", laid out" : ""));
            QTextDocument document;
            if (laidOut)
                document.documentLayout();
            // The paragraph ends are at 12 and 25, and with the document's final one there are 39
            // positions, so 78 entries are followed.
            at(document, 0).insertText(QStringLiteral("abcdefghijkl\u2029mnopqrstuvwx\u2029yz0123456789"));
            EveryPosition every(document);
            row.edit(document);
            for (std::size_t i = 0; i < every.ids.size(); ++i)
                EXPECT_EQ(every.positions->position(every.ids[i]), every.cursors[i].position())
                    << "from " << i / 2 << (i % 2 ? ", keeping its place" : "");
            // The characters the table reads from its copy are the document's.
            const int count = document.characterCount();
            const auto kept = [&](int start, int end) {
                const std::optional<QStringView> characters = every.positions->keptCharacters(start, end);
                return characters ? characters->toString() : QStringLiteral("(no copy kept)");
            };
            EXPECT_EQ(kept(0, count), wordserver::engineCharacters(document, 0, count));
            for (int start = 0; start + 3 <= count; ++start)
                ASSERT_EQ(kept(start, start + 3), wordserver::engineCharacters(document, start, start + 3))
                    << "from " << start;
        }
    }
}

// The plain rule an edit follows, for positions held one by one.
int moved(int position, bool keep, int at, int removed, int added) {
    if (position < at)
        return position;
    // The end of the removed part itself is left to the last case, which matters to a position
    // that keeps its place: with 5 removed at 10 and 3 added, 15 goes to 10 if it keeps, otherwise
    // to 13.
    if (position > at + removed)
        return position + added - removed;
    return keep ? at : at + added;
}

// Many positions added, moved and removed among many edits read as the
// plain rule says, however the table splits and joins its blocks.
TEST(LivePositions, ManyPositionsAmongManyEditsFollowThePlainRule) {
    QTextDocument document;
    // The document stays empty. The table hears of edits only through change(), and the text they
    // happen in exists just as the number in length.
    LivePositions positions(document);
    std::mt19937 random(20240611);
    struct Held {
        LivePositions::Id id;
        int position;
        bool keep;
    };
    std::vector<Held> held;
    int length = 5000;
    auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 20000; ++round) {
        const int choice = uniform(0, 9);
        // Of ten choices four add, two remove, one moves and three edit, so the list grows by
        // about one entry in five rounds. Adding whenever fewer than 50 are held keeps the random
        // index below valid.
        if (choice < 4 || held.size() < 50) {
            const int position = uniform(0, length);
            const bool keep = uniform(0, 1) == 1;
            held.push_back({positions.add(position, keep), position, keep});
        } else if (choice < 6) {
            const std::size_t which = static_cast<std::size_t>(uniform(0, static_cast<int>(held.size()) - 1));
            positions.remove(held[which].id);
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(which));
        } else if (choice < 7) {
            Held& which = held[static_cast<std::size_t>(uniform(0, static_cast<int>(held.size()) - 1))];
            which.position = uniform(0, length);
            positions.move(which.id, which.position);
        } else {
            const int at = uniform(0, length);
            // Only choice 9 takes characters away, and never more than lie after the edit, so
            // length cannot fall below zero.
            const int removed = choice == 9 ? uniform(0, std::min(40, length - at)) : 0;
            const int added = uniform(0, 30);
            positions.change(at, removed, added);
            for (Held& one : held)
                one.position = moved(one.position, one.keep, at, removed, added);
            length += added - removed;
        }
    }
    // Guards the test itself: with few positions left, the table's splitting and joining would
    // hardly be exercised.
    ASSERT_GT(held.size(), 2000u);
    EXPECT_EQ(positions.size(), held.size());
    for (const Held& one : held)
        ASSERT_EQ(positions.position(one.id), one.position);
}

} // namespace
} // namespace wordservertest
