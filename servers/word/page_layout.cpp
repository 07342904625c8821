#include "servers/word/page_layout.h"

#include "servers/word/layout_units.h"

#include <QTextDocument>
#include <algorithm>

namespace wordserver {

namespace {

// The smallest text area a page keeps, so that margins larger than their
// page still leave every line somewhere to go.
constexpr double smallestTextSide = 12.0;

} // namespace

PageLayout PageLayout::of(const PageSettings& page) {
    PageLayout layout;
    layout.sheet = QSizeF(toLayout(page.pageWidth), toLayout(page.pageHeight));
    const double width = std::max(toLayout(smallestTextSide),
                                  layout.sheet.width() - toLayout(page.leftMargin + page.rightMargin));
    const double height = std::max(toLayout(smallestTextSide),
                                   layout.sheet.height() - toLayout(page.topMargin + page.bottomMargin));
    layout.textArea = QRectF(toLayout(page.leftMargin), toLayout(page.topMargin), width, height);
    return layout;
}

void applyPageLayout(QTextDocument& engine, const PageSettings& page, bool layOut) {
    // The margins lie outside the engine's pages; the engine's own margin
    // around its text would be a second one. Setting it is a format change
    // that the engine records as an edit, which this is not.
    if (engine.documentMargin() != 0) {
        const bool modified = engine.isModified();
        const bool hadHistory = engine.availableUndoSteps() > 0 || engine.availableRedoSteps() > 0;
        engine.setDocumentMargin(0);
        if (!hadHistory)
            engine.clearUndoRedoStacks();
        engine.setModified(modified);
    }
    const QSizeF size = layOut ? PageLayout::of(page).textArea.size() : QSizeF(0, 0);
    if (engine.pageSize() != size)
        engine.setPageSize(size);
}

} // namespace wordserver
