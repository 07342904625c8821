/*
 * Carries out the automation calls on a document's selection: reading and replacing its text,
 * typing, pasting, moving, and going to a bookmark. Calls are paired with their handlers in the
 * binding table. No positions are kept here; the handlers take the start and end from the
 * document's model and write the new ones back with select(), so objects made for the same
 * document share one selection. Both move calls meet in move(), which checks the arguments and
 * hands over to a character or a cell mover. The code after a failed check counts on
 * arguments.fail() not returning.
 */
#include "servers/word/selection.h"

#include "platform/typelib/word_library.h"
#include "servers/word/application.h"
#include "servers/word/clipboard_source.h"
#include "servers/word/com_values.h"
#include "servers/word/document.h"
#include "servers/word/document_model.h"
#include "servers/word/font.h"
#include "servers/word/frame_editing.h"
#include "servers/word/layout_units.h"
#include "servers/word/range.h"
#include "servers/word/table_editing.h"
#include "servers/word/tracked_range.h"

#include <QBuffer>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <cstdint>
#include <limits>

namespace wordserver {

namespace {

using namespace typelib::word::constants;

// A picture's own size: its pixels on the 96 dots-per-inch device.
QSizeF pictureSize(const QImage& image) {
    return QSizeF(toPoints(image.width()), toPoints(image.height()));
}

// Scaled to fit the frame's set measures, keeping its proportions.
QSizeF fitted(QSizeF size, const FrameSettings& frame) {
    // Infinity means that no measure has limited the scale yet. The smaller ratio wins, so the
    // picture fits both ways: 400 by 200 in a frame of 100 by 100 gives 0.25 and 0.5, hence 100 by
    // 50. A small picture is scaled up by the same rule.
    double scale = std::numeric_limits<double>::infinity();
    if (frame.width > 0)
        scale = std::min(scale, frame.width / size.width());
    if (frame.height > 0)
        scale = std::min(scale, frame.height / size.height());
    // With neither measure set the scale is still infinite, and the picture keeps its own size.
    return std::isfinite(scale) ? size * scale : size;
}

QByteArray encodedPng(const QImage& image) {
    // QBuffer writes into this array through the pointer it is given, so the encoded bytes are
    // here once save() returns.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

} // namespace

Selection::Selection(com::ComPtr<Document> document)
    : DispatchObject(typelib::word::selection), document_(std::move(document)) {}

Selection::~Selection() = default;

std::span<const Selection::Binding> Selection::bindings() {
    using typelib::word::selection;
    // Entries with a second handler can also be assigned to; the others have just the one. The
    // table is static because the returned span points into it and must outlive the call.
    static const Binding table[] = {
        {com::memberId(selection, "Text"), &Selection::text, &Selection::putText},
        {com::memberId(selection, "Start"), &Selection::start, &Selection::putStart},
        {com::memberId(selection, "End"), &Selection::end, &Selection::putEnd},
        {com::memberId(selection, "Font"), &Selection::font},
        {com::memberId(selection, "Range"), &Selection::range},
        {com::memberId(selection, "TypeText"), &Selection::typeText},
        {com::memberId(selection, "TypeParagraph"), &Selection::typeParagraph},
        {com::memberId(selection, "Paste"), &Selection::paste},
        {com::memberId(selection, "MoveRight"), &Selection::moveRight},
        {com::memberId(selection, "MoveLeft"), &Selection::moveLeft},
        {com::memberId(selection, "Goto"), &Selection::goTo},
        {com::memberId(selection, "Collapse"), &Selection::collapse},
    };
    return table;
}

// Asked for anew on each call, so no handler holds a model from an earlier one.
DocumentModel& Selection::model() const {
    return document_->model();
}

com::Variant Selection::text(com::Arguments&) {
    const DocumentModel& content = model();
    return textValue(content.text(content.selectionStart(), content.selectionEnd()));
}

// The new text takes the format found before the start, looked up before anything is replaced.
// Afterwards the selection runs from the old start to the position replaceText() returns, so it
// covers the new text and not the length of the old one.
void Selection::putText(com::Arguments& arguments) {
    DocumentModel& content = model();
    const int start = content.selectionStart();
    const int end = content.replaceText(start, content.selectionEnd(), toQString(arguments.putText()),
                                        content.formatBefore(start));
    content.select(start, end);
}

com::Variant Selection::start(com::Arguments&) {
    return com::Variant(model().selectionStart());
}

// A start put beyond the end takes the end along: 5 to 10 with a new start of 12 becomes 12 to 12.
// The position is clamped to the document before the two are compared.
void Selection::putStart(com::Arguments& arguments) {
    DocumentModel& content = model();
    const int start = content.clamp(arguments.putInteger());
    content.select(start, std::max(start, content.selectionEnd()));
}

com::Variant Selection::end(com::Arguments&) {
    return com::Variant(model().selectionEnd());
}

// The mirror of putStart(): an end put before the start pulls the start back, so 5 to 10 with a
// new end of 3 becomes 3 to 3.
void Selection::putEnd(com::Arguments& arguments) {
    DocumentModel& content = model();
    const int end = content.clamp(arguments.putInteger());
    content.select(std::min(content.selectionStart(), end), end);
}

// The Font is given no positions, unlike the Range below, which receives the start and end as they
// are at this moment.
com::Variant Selection::font(com::Arguments&) {
    model();
    return objectValue(com::makeObject<Font>(document_, nullptr));
}

com::Variant Selection::range(com::Arguments&) {
    const DocumentModel& content = model();
    return objectValue(com::makeObject<Range>(document_, content.selectionStart(), content.selectionEnd()));
}

com::Variant Selection::typeText(com::Arguments& arguments) {
    model().typeText(toQString(arguments.text(0)));
    return {};
}

// A paragraph break is typed as a carriage return, by the same route as ordinary text.
com::Variant Selection::typeParagraph(com::Arguments&) {
    model().typeText(QStringLiteral("\r"));
    return {};
}

// A picture is preferred when the clipboard offers both a picture and text. With no application,
// no clipboard source or neither kind of content the call fails before the document is changed.
com::Variant Selection::paste(com::Arguments& arguments) {
    DocumentModel& content = model();
    Application* application = document_->application();
    ClipboardSource* source = application ? application->clipboard() : nullptr;
    if (!source)
        arguments.fail(com::E_FAIL, "has no clipboard to paste from");
    ClipboardContent pasted = source->content();
    const int start = content.selectionStart();
    const int end = content.selectionEnd();
    if (pasted.hasImage()) {
        QSizeF size = pictureSize(pasted.image);
        // The picture is fitted only when both ends of the selection lie in the same frame;
        // otherwise it goes in at its own size.
        QTextFrame* frame = frameAt(content.engine(), start);
        if (frame && frameAt(content.engine(), end) == frame)
            size = fitted(size, frameSettings(*frame));
        // The picture is stored first because insertPicture() refers to it by the name returned
        // here. It is encoded as PNG whatever form it had on the clipboard.
        const QString name = content.addPicture(pasted.image, encodedPng(pasted.image), "png");
        const int after = content.insertPicture(start, end, name, size);
        // The selection collapses to the position insertPicture() returns, ready for further
        // typing.
        content.select(after, after);
    } else if (pasted.hasText()) {
        content.typeText(pasted.text);
    } else {
        arguments.fail(com::E_FAIL, "found the clipboard empty: it holds no picture and no text to paste");
    }
    return {};
}

com::Variant Selection::moveRight(com::Arguments& arguments) {
    return com::Variant(move(arguments, 1));
}

com::Variant Selection::moveLeft(com::Arguments& arguments) {
    return com::Variant(move(arguments, -1));
}

// Shared by both directions, 1 for right and -1 for left. Omitted arguments mean one character,
// without extending. The result is the number of steps really taken, which can be less than asked
// for.
int Selection::move(com::Arguments& arguments, int direction) {
    const int unit = arguments.integer(0, wdCharacter);
    // Held in 64 bits because the smallest 32-bit integer has no positive counterpart in 32 bits,
    // and the count is negated below.
    const std::int64_t given = arguments.integer(1, 1);
    const int extend = arguments.integer(2, wdMove);
    if (extend != wdMove && extend != wdExtend)
        arguments.fail(com::E_INVALIDARG,
                       "was given Extend " + std::to_string(extend) + "; it takes 0 (move) or 1 (extend)");
    // A negative count turns the move round: three steps of -1 to the right are three to the left.
    if (given < 0)
        direction = -direction;
    // No move goes further than the document is long, so a count beyond it
    // (to the largest integer either way) moves as far as the document goes.
    const int count = static_cast<int>(std::min<std::int64_t>(given < 0 ? -given : given, model().end() + 1));
    // The limit is one more than the document's end because collapsing a selection uses up a step
    // before the position moves.
    if (unit == wdCharacter)
        return moveByCharacters(count, direction, extend == wdExtend);
    if (unit == wdCell)
        return moveByCells(arguments, count, direction);
    arguments.fail(com::E_NOTIMPL, "was given Unit " + std::to_string(unit) +
                                       "; it moves by 1 (a character) or 12 (a table cell)");
}

int Selection::moveByCharacters(int count, int direction, bool extend) {
    DocumentModel& content = model();
    int start = content.selectionStart();
    int end = content.selectionEnd();
    int moved = 0;
    if (extend) {
        // The side facing the direction moves, so extending left after extending right grows the
        // selection at its start instead of shrinking it. The reference lets the assignment below
        // change start or end directly.
        int& side = direction > 0 ? end : start;
        const int target = content.clamp(side + direction * count);
        // Measured after clamping: an end at 8 asked to go 5 further in a document ending at 10
        // reports 2.
        moved = std::abs(target - side);
        side = target;
        content.select(start, end);
        return moved;
    }
    // The move sets out from the edge facing the direction. For 4 to 9 moved right by 3, the
    // collapse to 9 is the first step, the cursor lands on 11 and the result is 3.
    int position = direction > 0 ? end : start;
    if (start != end && count > 0) {
        // Moving off a selection first collapses it, which counts as one step.
        moved = 1;
        --count;
    }
    const int target = content.clamp(position + direction * count);
    moved += std::abs(target - position);
    content.select(target, target);
    return moved;
}

// Only the start of the selection decides which cell the move sets out from.
int Selection::moveByCells(com::Arguments& arguments, int count, int direction) {
    DocumentModel& content = model();
    QTextTable* table = tableAt(content.engine(), content.selectionStart());
    if (!table)
        arguments.fail(com::E_FAIL, "was given Unit 12 (a table cell), but the selection is not in a table");
    QTextTableCell cell = table->cellAt(content.selectionStart());
    if (!cell.isValid())
        arguments.fail(com::E_FAIL, "was given Unit 12 (a table cell), but the selection is in no cell");
    const int cells = table->rows() * table->columns();
    // Cells are numbered row by row, so a step past a row's end enters the next row. With 3
    // columns, row 1 and column 2 give 5; one step right gives 6, which is row 2, column 0.
    int index = cell.row() * table->columns() + cell.column();
    int moved = 0;
    // Stops at the table's first and last cell; no row is added to go further.
    while (moved < count && index + direction >= 0 && index + direction < cells) {
        index += direction;
        ++moved;
    }
    // Without a step the selection stays as it was; otherwise the whole content of the cell
    // reached is selected.
    if (moved > 0) {
        QTextTableCell target = table->cellAt(index / table->columns(), index % table->columns());
        content.select(cellContentStart(target), cellContentEnd(target));
    }
    return moved;
}

com::Variant Selection::goTo(com::Arguments& arguments) {
    DocumentModel& content = model();
    // The omission is tested first, so the argument is read only when there is one.
    if (arguments.isOmitted(0) || arguments.integer(0) != wdGoToBookmark)
        arguments.fail(com::E_NOTIMPL, "goes to bookmarks only: pass What -1 (wdGoToBookmark) and the Name");
    // The name is the fourth argument; the two between it and What are not read.
    const QString name = toQString(arguments.text(3));
    const TrackedRange* bookmark = content.bookmarks().find(name);
    if (!bookmark)
        arguments.fail(com::E_INVALIDARG, "found no bookmark named \"" + name.toStdString() + "\"");
    content.select(bookmark->start(), bookmark->end());
    // The positions are read back from the model, so the returned Range matches the selection as
    // it was actually set.
    return objectValue(com::makeObject<Range>(document_, content.selectionStart(), content.selectionEnd()));
}

// Any direction other than wdCollapseStart keeps the end.
com::Variant Selection::collapse(com::Arguments& arguments) {
    DocumentModel& content = model();
    const int position = collapseDirection(arguments, 0) == wdCollapseStart ? content.selectionStart()
                                                                            : content.selectionEnd();
    content.select(position, position);
    return {};
}

} // namespace wordserver
