#include "servers/word/statistics.h"

#include "servers/word/document_model.h"
#include "servers/word/layout_units.h"
#include "servers/word/text_marks.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <memory>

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

TextCounts countText(const QString& text) {
    TextCounts counts;
    bool inWord = false;
    for (QChar character : text) {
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

int countParagraphs(const QTextDocument& engine) {
    int paragraphs = 0;
    for (QTextBlock block = engine.begin(); block.isValid(); block = block.next())
        if (!block.text().isEmpty())
            ++paragraphs;
    return paragraphs;
}

// The document laid out on its own page setup, whatever the windows that
// show it do with the engine's page size.
struct PagedLayout {
    std::unique_ptr<QTextDocument> document;
    QImage device;
};

PagedLayout layOut(const DocumentModel& model) {
    PagedLayout paged;
    paged.document.reset(model.engine().clone());
    paged.device = QImage(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(layoutDotsPerInch / 0.0254);
    paged.device.setDotsPerMeterX(dotsPerMeter);
    paged.device.setDotsPerMeterY(dotsPerMeter);
    paged.document->documentLayout()->setPaintDevice(&paged.device);
    const PageSettings& page = model.pageSettings();
    paged.document->setPageSize(QSizeF(toLayout(page.pageWidth), toLayout(page.pageHeight)));
    QTextFrameFormat root = paged.document->rootFrame()->frameFormat();
    root.setMargin(0);
    root.setTopMargin(toLayout(page.topMargin));
    root.setBottomMargin(toLayout(page.bottomMargin));
    root.setLeftMargin(toLayout(page.leftMargin));
    root.setRightMargin(toLayout(page.rightMargin));
    paged.document->rootFrame()->setFrameFormat(root);
    return paged;
}

int countLines(QTextDocument& document) {
    document.pageCount(); // lays the whole document out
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
    case Statistic::Lines: {
        PagedLayout paged = layOut(model);
        return countLines(*paged.document);
    }
    case Statistic::Pages: {
        PagedLayout paged = layOut(model);
        return paged.document->pageCount();
    }
    }
    return 0;
}

} // namespace wordserver
