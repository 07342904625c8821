/*
 * Replays paragraphs, tables and frames from a reader into a model's engine through one cursor
 * that works forward. A paragraph leaves its closing break owed in needsBreak_, and whatever comes
 * next pays it, so no empty paragraph is left at the end. The open frame and the half-read
 * bookmarks carry over from one call to the next, so content must come in document order, with
 * finish last.
 */
#include "servers/word/document_builder.h"

#include "servers/word/document_model.h"
#include "servers/word/layout_units.h"
#include "servers/word/table_editing.h"
#include "servers/word/text_marks.h"

#include <QTextBlockFormat>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <algorithm>

namespace wordserver {

namespace {
constexpr int largestColumnCount = 63;

// Read text never forges the engine's structure characters, and control
// characters other than the tab carry no text in RTF.
QString safeText(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (QChar character : text) {
        if (character.unicode() < 0x20 && character != u'\t')
            continue;
        // insertText would turn a paragraph separator into a new block, and a boundary or picture
        // mark would later be read as structure. The replacement still fills one position.
        if (character == QChar::ParagraphSeparator || isBoundary(character) || isPicture(character))
            character = QChar::ReplacementCharacter;
        result += character;
    }
    return result;
}
} // namespace

DocumentBuilder::DocumentBuilder(DocumentModel& model) : model_(model), cursor_(&model.engine()) {
    cursor_.setPosition(0);
}

void DocumentBuilder::breakIfNeeded() {
    // Three paragraphs in a row thus get two breaks. The empty formats keep the previous
    // paragraph's alignment from passing on to the new one.
    if (needsBreak_)
        cursor_.insertBlock(QTextBlockFormat(), QTextCharFormat());
    needsBreak_ = false;
}

void DocumentBuilder::leaveFrame() {
    if (!frame_)
        return;
    cursor_.setPosition(frame_->lastPosition() + 1);
    frame_ = nullptr;
    frameSettings_.reset();
    needsBreak_ = false;
}

void DocumentBuilder::items(const std::vector<ContentItem>& items) {
    for (const ContentItem& item : items) {
        switch (item.kind) {
        case ContentItem::Text:
            cursor_.insertText(safeText(item.text), item.format);
            break;
        case ContentItem::Picture: {
            const QString name = model_.addPicture(item.image, item.data, item.pictureKind);
            QTextImageFormat format;
            format.setName(name);
            format.setWidth(toLayout(item.size.width()));
            format.setHeight(toLayout(item.size.height()));
            cursor_.insertImage(format);
            break;
        }
        case ContentItem::BookmarkStart:
            // Starts are kept by name across calls, so a bookmark may span paragraphs or cells. A
            // repeated start replaces the earlier one, an end without a start is ignored, and a
            // bookmark never closed is not added.
            openBookmarks_[item.text] = cursor_.position();
            break;
        case ContentItem::BookmarkEnd: {
            auto open = openBookmarks_.find(item.text);
            if (open != openBookmarks_.end()) {
                bookmarks_.emplace_back(item.text, open->second, cursor_.position());
                openBookmarks_.erase(open);
            }
            break;
        }
        }
    }
}

void DocumentBuilder::paragraph(const ReadParagraph& paragraph) {
    // Neighbouring paragraphs with equal settings share one frame; different settings, or none,
    // close it first. frameSettings_ is set whenever frame_ is, so the dereference holds.
    if (frame_ && (!paragraph.frame || *paragraph.frame != *frameSettings_))
        leaveFrame();
    if (paragraph.frame && !frame_) {
        breakIfNeeded();
        frame_ = cursor_.insertFrame(wordFrameFormat(*paragraph.frame));
        applyFrameSettings(*frame_, *paragraph.frame);
        frameSettings_ = paragraph.frame;
        needsBreak_ = false;
    }
    breakIfNeeded();
    if (paragraph.alignment != Qt::AlignLeft) {
        QTextBlockFormat format = cursor_.blockFormat();
        format.setAlignment(paragraph.alignment);
        cursor_.setBlockFormat(format);
    }
    items(paragraph.items);
    needsBreak_ = true;
}

void DocumentBuilder::table(const ReadTable& table) {
    if (table.rows.empty())
        return;
    leaveFrame();
    // Rows may differ in length, so the widest one counts, and a table of empty rows still gets
    // one column. With 65 cells in a row the table has 63 columns, and the last two cells are
    // folded into column 62, counting from 0.
    std::size_t columns = 1;
    for (const ReadRow& row : table.rows)
        columns = std::max(columns, row.cells.size());
    columns = std::min<std::size_t>(columns, largestColumnCount);
    breakIfNeeded();
    // A table is drawn with its grid unless the file says that none of its
    // cells has a line on any side.
    bool saidBorders = false;
    // A negative borderSides says nothing: sides of -1, 0 and 0 remove the grid, while -1, 0 and 2
    // keep it.
    bool drawsBorders = false;
    for (const ReadRow& row : table.rows)
        for (const ReadCell& cell : row.cells)
            if (cell.borderSides >= 0) {
                saidBorders = true;
                drawsBorders = drawsBorders || cell.borderSides > 0;
            }
    QTextTableFormat format = defaultTableFormat(int(columns));
    if (saidBorders && !drawsBorders)
        format.setBorder(0);
    QTextTable* built = cursor_.insertTable(int(table.rows.size()), int(columns), format);
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        const auto& cells = table.rows[row].cells;
        for (std::size_t column = 0; column < cells.size(); ++column) {
            // Cells beyond the last column go into the last one.
            const int target = int(std::min(column, columns - 1));
            QTextTableCell cell = built->cellAt(int(row), target);
            if (cells[column].texture > 0 && std::size_t(target) == column)
                setCellTexture(cell, cells[column].texture);
            cursor_.setPosition(cell.lastPosition());
            // A fresh cell already has one empty paragraph to fill. A folded cell follows other
            // content, so its first paragraph needs a break.
            needsBreak_ = std::size_t(target) != column;
            for (const ReadParagraph& paragraph : cells[column].paragraphs) {
                breakIfNeeded();
                if (paragraph.alignment != Qt::AlignLeft) {
                    QTextBlockFormat format = cursor_.blockFormat();
                    format.setAlignment(paragraph.alignment);
                    cursor_.setBlockFormat(format);
                }
                items(paragraph.items);
                needsBreak_ = true;
            }
        }
    }
    cursor_.setPosition(built->lastPosition() + 1);
    needsBreak_ = false;
}

void DocumentBuilder::finish() {
    for (const auto& [name, start, end] : bookmarks_)
        model_.bookmarks().addAsRead(name, start, end);
}

} // namespace wordserver
