#pragma once

#include <QChar>
#include <QString>

namespace wordserver {

// How the engine's own characters read through the object model: one
// UTF-16 unit per position, as a client counts them.
inline constexpr char16_t paragraphMark = u'\r';
inline constexpr char16_t boundaryMark = u'\a';
inline constexpr char16_t pictureMark = u'\x01';
inline constexpr char16_t lineBreakMark = u'\v';

// The engine's block separators: a paragraph's end, and the marks that
// open and close a table, a cell or a frame.
bool isBlockSeparator(QChar engineCharacter);
bool isBoundary(QChar engineCharacter);
bool isPicture(QChar engineCharacter);

QChar readable(QChar engineCharacter);

// A client's text as the engine stores it: a line break "\v" becomes the
// engine's line separator, and characters that the engine keeps for its
// own structure are replaced so that typed text can never forge them.
QString engineText(const QString& typed);

} // namespace wordserver
