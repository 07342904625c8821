/*
 * Finds, creates and shades tables in the text engine's document. Lookups walk the tree of frames,
 * in which a table is itself a frame. addTable() first settles where the table may stand,
 * splitting or adding a paragraph if needed, and only then inserts it. A cell's shading is kept
 * twice, as an exact number in a property of its own and as the grey brush drawn from it, and
 * setCellTexture() changes both together.
 */
#include "servers/word/table_editing.h"

#include "servers/word/document_model.h"
#include "servers/word/text_marks.h"

#include <QBrush>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <algorithm>
#include <stdexcept>
#include <string>

namespace wordserver {

namespace {

// Qt leaves property numbers from UserProperty upwards to applications. The number must not be
// shared with another custom property of cell formats.
constexpr int textureProperty = QTextFormat::UserProperty + 10;
constexpr int maximumRows = 32767;
constexpr int maximumColumns = 63;

// The recursion goes into plain frames but stops at a table, which keeps nested tables out.
void collectTables(QTextFrame* frame, std::vector<QTextTable*>& tables) {
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            tables.push_back(table);
        else
            collectTables(child, tables);
    }
}

QTextTable* outermostTableAt(const QTextDocument& document, int position) {
    QTextTable* outermost = nullptr;
    for (QTextTable* table = tableAt(document, position); table;) {
        outermost = table;
        // Climbs past plain frames to the next table further out. When there is none, the cast
        // yields null and ends the loop, leaving the last table found.
        QTextFrame* parent = table->parentFrame();
        while (parent && !qobject_cast<QTextTable*>(parent))
            parent = parent->parentFrame();
        table = qobject_cast<QTextTable*>(parent);
    }
    return outermost;
}

} // namespace

QTextTableFormat defaultTableFormat(int columns) {
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(3);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QList<QTextLength> widths;
    // Equal shares of the width: 4 columns get 25 per cent each.
    for (int column = 0; column < columns; ++column)
        widths.append(QTextLength(QTextLength::PercentageLength, 100.0 / columns));
    format.setColumnWidthConstraints(widths);
    return format;
}

std::vector<QTextTable*> documentTables(const QTextDocument& document) {
    std::vector<QTextTable*> tables;
    collectTables(document.rootFrame(), tables);
    // Sorted by position so that the order does not depend on how the frames were collected.
    std::sort(tables.begin(), tables.end(), [](QTextTable* left, QTextTable* right) {
        return left->firstPosition() < right->firstPosition();
    });
    return tables;
}

QTextTable* tableAt(const QTextDocument& document, int position) {
    // A cursor needs a document that is not const, though this one only looks and changes nothing.
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    // The count includes the final paragraph separator, so the last valid position is one less.
    cursor.setPosition(std::clamp(position, 0, document.characterCount() - 1));
    return cursor.currentTable();
}

// Sizes are checked before the first edit, so a refused table leaves the document untouched.
QTextTable* addTable(DocumentModel& model, int start, int end, int rows, int columns) {
    if (rows < 1 || rows > maximumRows)
        throw std::invalid_argument("a table has 1 to " + std::to_string(maximumRows) + " rows, not " +
                                    std::to_string(rows));
    if (columns < 1 || columns > maximumColumns)
        throw std::invalid_argument("a table has 1 to " + std::to_string(maximumColumns) + " columns, not " +
                                    std::to_string(columns));
    QTextDocument& document = model.engine();
    start = model.clamp(start);
    // An end before the start becomes the start, giving a collapsed range.
    end = std::clamp(end, start, model.end());
    // Must be worked out before the edits below, which shift positions.
    const bool selectionInside = model.selectionStart() >= start && model.selectionEnd() <= end;

    int position = start;
    if (QTextTable* existing = outermostTableAt(document, start)) {
        // One before the first cell's first position is the table's own opening mark, so inserting
        // there lands in front of it. The range's text is not removed in this case.
        position = existing->firstPosition() - 1;
    } else {
        // A range that runs into a table gives up the part inside it.
        if (QTextTable* reached = outermostTableAt(document, end))
            end = std::min(end, reached->firstPosition() - 1);
        model.removeText(start, end);
        QTextBlock block = document.findBlock(start);
        // A block's length includes its separator: a paragraph of 5 letters at 10 has length 6 and
        // its separator at 15.
        const int separator = block.position() + block.length() - 1;
        QTextCursor splitter(&document);
        splitter.setPosition(start);
        // An empty paragraph meets neither condition, and the table goes in front of it. A block
        // closed by a frame's mark instead of a paragraph separator is split below.
        if (start == separator && block.length() > 1 &&
            document.characterAt(separator) == QChar::ParagraphSeparator) {
            // At a paragraph's end: the table goes after the paragraph, which
            // keeps its own end; the document's last paragraph gets a new one
            // after it to hold the table.
            if (separator == model.end())
                splitter.insertBlock(splitter.blockFormat(), textFormatOnly(splitter.charFormat()));
            position = separator + 1;
        } else if (start != block.position()) {
            // Inside a paragraph: its two parts become paragraphs of their
            // own, and the table stands between them.
            splitter.insertBlock(splitter.blockFormat(), textFormatOnly(splitter.charFormat()));
            // The split puts one separator at start, so the second part begins one further on.
            position = start + 1;
        }
    }

    QTextCursor cursor(&document);
    cursor.setPosition(position);
    QTextTable* table = cursor.insertTable(rows, columns, defaultTableFormat(columns));
    // The table went straight into the engine, so the model has to be told.
    model.markChanged();
    if (selectionInside) {
        int first = cellContentStart(table->cellAt(0, 0));
        model.select(first, first);
    }
    return table;
}

// A cell without the property reads as 0, the same as no shading.
int cellTexture(const QTextTableCell& cell) {
    return cell.format().property(textureProperty).toInt();
}

QBrush textureBrush(int texture) {
    if (texture <= 0)
        return QBrush();
    // A texture of so many tenths of a per cent is drawn as the grey it
    // stands for: that share of black on white.
    const int level = 255 - (255 * std::min(texture, 1000) + 500) / 1000;
    return QBrush(QColor(level, level, level));
}

void setCellTexture(QTextTableCell& cell, int texture) {
    QTextTableCellFormat format = cell.format().toTableCellFormat();
    // Zero removes both entries, so that no white brush is left behind as a background.
    if (texture == 0) {
        format.clearProperty(textureProperty);
        format.clearBackground();
    } else {
        // The number is stored because the grey cannot give it back: 100 and 101 both come out as
        // 229.
        format.setProperty(textureProperty, texture);
        format.setBackground(textureBrush(texture));
    }
    cell.setFormat(format);
}

int cellContentStart(const QTextTableCell& cell) {
    return cell.firstPosition();
}

// The position of the cell's end, so a range up to here leaves the end mark out. In an empty cell
// it equals the start.
int cellContentEnd(const QTextTableCell& cell) {
    return cell.lastPosition();
}

} // namespace wordserver
