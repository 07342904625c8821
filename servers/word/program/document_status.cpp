/*
 * Puts two labels on a status bar and rewrites both texts whenever new counts are shown.
 */
#include "servers/word/program/document_status.h"

#include <QLabel>
#include <QStatusBar>

namespace wordprogram {

// The bar is parent to this object and both labels, so Qt deletes them with it.
DocumentStatus::DocumentStatus(QStatusBar& bar)
    : QObject(&bar), page_(new QLabel(&bar)), words_(new QLabel(&bar)) {
    bar.addWidget(page_);
    bar.addWidget(words_);
}

void DocumentStatus::show(int page, int pages, int words) {
    page_->setText(tr("Page %1 of %2").arg(page).arg(pages));
    words_->setText(words == 1 ? tr("1 word") : tr("%1 words").arg(words));
}

void DocumentStatus::clear() {
    page_->clear();
    words_->clear();
}

QString DocumentStatus::pageText() const {
    return page_->text();
}

QString DocumentStatus::wordsText() const {
    return words_->text();
}

} // namespace wordprogram
