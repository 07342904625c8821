/*
 * Builds the grid's font and measures text in it, so that AutoFit and column widths count with the
 * same metrics.
 */
#include "servers/excel/program/grid_font.h"

#include <QFontMetricsF>
#include <QString>
#include <memory>
#include <optional>

namespace excelprogram {

QFont gridFont() {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    return font;
}

excelserver::TextWidth gridTextWidth() {
    // The fonts are looked up on the first measure, not before.
    auto metrics = std::make_shared<std::optional<QFontMetricsF>>();
    // Copies of this function share one metrics object through the shared pointer, so the font is
    // looked up once for all of them.
    return [metrics](std::u16string_view text) {
        if (!*metrics)
            metrics->emplace(gridFont());
        return (*metrics)->horizontalAdvance(
            QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size())));
    };
}

double digitPixels() {
    return QFontMetricsF(gridFont()).horizontalAdvance(QLatin1Char('0'));
}

} // namespace excelprogram
