/*
 * Translates between the characters Qt's text document stores and the marks a client reads. Text
 * going out passes through readable() one character at a time, and text coming in passes through
 * engineText(). Both replace one UTF-16 unit with one, so positions and lengths agree on the two
 * sides.
 */
#include "servers/word/text_marks.h"

namespace wordserver {

namespace {
// The engine marks where a frame (a table is one) begins and ends.
constexpr char16_t beginningOfFrame = 0xFDD0;
constexpr char16_t endOfFrame = 0xFDD1;
} // namespace

bool isBoundary(QChar engineCharacter) {
    return engineCharacter == QChar(beginningOfFrame) || engineCharacter == QChar(endOfFrame);
}

bool isBlockSeparator(QChar engineCharacter) {
    return engineCharacter == QChar::ParagraphSeparator || isBoundary(engineCharacter);
}

bool isPicture(QChar engineCharacter) {
    return engineCharacter == QChar::ObjectReplacementCharacter;
}

QChar readable(QChar engineCharacter) {
    if (engineCharacter == QChar::ParagraphSeparator)
        return QChar(paragraphMark);
    // Opening and closing marks both read as the same character, so a client cannot tell them
    // apart.
    if (isBoundary(engineCharacter))
        return QChar(boundaryMark);
    if (isPicture(engineCharacter))
        return QChar(pictureMark);
    if (engineCharacter == QChar::LineSeparator)
        return QChar(lineBreakMark);
    return engineCharacter;
}

// Works on a copy of equal length: "a", "\v", "b" comes back as "a", U+2028, "b".
QString engineText(const QString& typed) {
    QString result = typed;
    for (QChar& character : result) {
        if (character == QChar(lineBreakMark))
            character = QChar::LineSeparator;
        else if (isPicture(character) || isBoundary(character))
            character = QChar::ReplacementCharacter;
    }
    return result;
}

} // namespace wordserver
