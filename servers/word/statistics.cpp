/*
 * Computes one statistic at a time from a document's model. Words and characters come from a
 * single pass over its text, paragraphs from its text blocks, and lines and pages from its layout.
 * Nothing is cached, so each request counts again.
 */
#include "servers/word/statistics.h"

#include "servers/word/document_model.h"
#include "servers/word/text_marks.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace wordserver {

namespace {

bool isMark(QChar character) {
    return character == QChar(paragraphMark) || character == QChar(boundaryMark);
}

bool isWhite(QChar character) {
    return isMark(character) || character.isSpace();
}

struct TextCounts {
    int words = 0;
    int characters = 0;
    int charactersWithSpaces = 0;
};

// Each change from white space to text starts a word: "ab  c" gives 2 words, 3 characters and 5
// with spaces.
TextCounts countText(const QString& text) {
    TextCounts counts;
    bool inWord = false;
    for (QChar character : text) {
        // Skipped without ending the word, so letters on both sides of a picture still form one
        // word.
        if (character == QChar(pictureMark))
            continue;
        if (isWhite(character)) {
            inWord = false;
            if (!isMark(character))
                ++counts.charactersWithSpaces;
            continue;
        }
        if (!inWord)
            ++counts.words;
        inWord = true;
        ++counts.characters;
        ++counts.charactersWithSpaces;
    }
    return counts;
}

// Empty blocks are left out, so blank lines do not add to the count.
int countParagraphs(const QTextDocument& engine) {
    int paragraphs = 0;
    for (QTextBlock block = engine.begin(); block.isValid(); block = block.next())
        if (!block.text().isEmpty())
            ++paragraphs;
    return paragraphs;
}

int countLines(const DocumentModel& model) {
    // The result is dropped, but the call must come first: lineCount() below reads the lines that
    // this layout produces.
    model.pageCount(); // lays the whole document out
    const QTextDocument& document = model.engine();
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (!block.text().isEmpty() && block.layout())
            lines += block.layout()->lineCount();
    return lines;
}

} // namespace

int computeStatistic(const DocumentModel& model, Statistic statistic) {
    switch (statistic) {
    case Statistic::Words:
        return countText(model.text()).words;
    case Statistic::Characters:
        return countText(model.text()).characters;
    case Statistic::CharactersWithSpaces:
        return countText(model.text()).charactersWithSpaces;
    case Statistic::Paragraphs:
        return countParagraphs(model.engine());
    case Statistic::Lines:
        return countLines(model);
    case Statistic::Pages:
        return model.pageCount();
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return 0;
}

} // namespace wordserver
