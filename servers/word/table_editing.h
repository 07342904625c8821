#pragma once

#include <vector>

class QBrush;
class QTextTableFormat;
class QTextDocument;
class QTextTable;
class QTextTableCell;

namespace wordserver {

class DocumentModel;

// The document's tables in document order, tables nested in a table's cells
// left out (frames are looked into).
std::vector<QTextTable*> documentTables(const QTextDocument& document);
// The innermost table holding `position`, or null.
QTextTable* tableAt(const QTextDocument& document, int position);

// Puts an empty table in place of [start, end): a range's text is replaced;
// a collapsed range inside a paragraph splits it; one at a paragraph's end
// puts the table after that paragraph; a range that starts inside a table
// puts the table directly before that table. A selection at or inside the
// range moves to the start of the first cell.
QTextTable* addTable(DocumentModel& model, int start, int end, int rows, int columns);

// The format of a new table: equal columns over the text width.
QTextTableFormat defaultTableFormat(int columns);

// Shading textures in tenths of a per cent (200 is 20 per cent), kept
// exactly beside the brush the engine draws them with.
int cellTexture(const QTextTableCell& cell);
void setCellTexture(QTextTableCell& cell, int texture);
QBrush textureBrush(int texture);

// The content of a cell: from its first position to its end mark.
int cellContentStart(const QTextTableCell& cell);
int cellContentEnd(const QTextTableCell& cell);

} // namespace wordserver
