/*
 * Reads and sets the character format of a range, or of the selection when there is no range. A
 * getter gathers the formats of the text and reduces them to the one value they share, or to a
 * value that stands for mixed. A setter checks its argument, builds a format that holds just the
 * changed property and hands it to apply(). The bounds are asked for anew on each call, so a font
 * object kept by a client follows the edits made in between.
 */
#include "servers/word/font.h"

#include "platform/typelib/word_library.h"
#include "servers/word/com_values.h"
#include "servers/word/document.h"
#include "servers/word/document_model.h"
#include "servers/word/range.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <cmath>

namespace wordserver {

namespace {

using typelib::word::constants::wdColorAutomatic;
using typelib::word::constants::wdUndefined;

constexpr float smallestSize = 1.0f;
constexpr float largestSize = 1638.0f;

// The value every format shares, or `mixed`.
template <class Value, class Read>
Value shared(const std::vector<QTextCharFormat>& formats, Read read, Value mixed) {
    // Needs at least one format, which formats() guarantees.
    Value first = read(formats.front());
    for (const auto& format : formats)
        if (read(format) != first)
            return mixed;
    return first;
}

} // namespace

// Gives automatic both for text that never had a colour and for the empty brush that putColor()
// stores.
int colorValue(const QTextCharFormat& format) {
    if (!format.hasProperty(QTextFormat::ForegroundBrush) || format.foreground().style() == Qt::NoBrush)
        return wdColorAutomatic;
    QColor color = format.foreground().color();
    // Red goes into the low byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

Font::Font(com::ComPtr<Document> document, com::ComPtr<Range> range)
    : DispatchObject(typelib::word::font), document_(std::move(document)), range_(std::move(range)) {}

Font::~Font() = default;

std::span<const Font::Binding> Font::bindings() {
    using typelib::word::font;
    static const Binding table[] = {
        {com::memberId(font, "Bold"), &Font::bold, &Font::putBold},
        {com::memberId(font, "Italic"), &Font::italic, &Font::putItalic},
        {com::memberId(font, "Size"), &Font::size, &Font::putSize},
        {com::memberId(font, "Color"), &Font::color, &Font::putColor},
        {com::memberId(font, "Name"), &Font::name, &Font::putName},
    };
    return table;
}

DocumentModel& Font::model() const {
    return document_->model();
}

Font::Span Font::span() const {
    if (range_)
        return {range_->startPosition(), range_->endPosition()};
    const DocumentModel& content = model();
    return {content.selectionStart(), content.selectionEnd()};
}

std::vector<QTextCharFormat> Font::formats() const {
    const DocumentModel& content = model();
    const Span bounds = span();
    std::vector<QTextCharFormat> found = content.formats(bounds.start, bounds.end);
    // Happens on a collapsed span and on one that holds only marks or pictures. The fallback is
    // the format that text typed there would take.
    if (found.empty())
        found.push_back(range_ ? content.formatBefore(bounds.start) : content.typingFormat());
    return found;
}

// Merging touches only the properties set in the change, so making a text bold keeps its different
// colours and sizes.
void Font::apply(const QTextCharFormat& change) {
    DocumentModel& content = model();
    const Span bounds = span();
    if (bounds.start != bounds.end) {
        content.mergeFormat(bounds.start, bounds.end, change);
        return;
    }
    // Only the selection has a typing format to change. It starts from the present one, so setting
    // italic after bold keeps both.
    if (!range_) {
        QTextCharFormat typing = content.typingFormat();
        typing.merge(change);
        content.setTypingFormat(typing);
    }
}

com::Variant Font::bold(com::Arguments&) {
    // True is -1 here, as automation clients expect. Weights heavier than Bold count as bold,
    // while DemiBold reads as 0.
    return com::Variant(shared(
        formats(), [](const QTextCharFormat& format) { return format.fontWeight() >= QFont::Bold ? -1 : 0; },
        wdUndefined));
}

void Font::putBold(com::Arguments& arguments) {
    QTextCharFormat change;
    change.setFontWeight(arguments.putInteger() != 0 ? QFont::Bold : QFont::Normal);
    apply(change);
}

com::Variant Font::italic(com::Arguments&) {
    return com::Variant(shared(
        formats(), [](const QTextCharFormat& format) { return format.fontItalic() ? -1 : 0; }, wdUndefined));
}

void Font::putItalic(com::Arguments& arguments) {
    QTextCharFormat change;
    change.setFontItalic(arguments.putInteger() != 0);
    apply(change);
}

com::Variant Font::size(com::Arguments&) {
    // Text with no size of its own shows in the document's default font, so it compares equal to
    // text set explicitly to that size.
    const double standard = model().engine().defaultFont().pointSizeF();
    return singleValue(shared(
        formats(),
        [standard](const QTextCharFormat& format) {
            return format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : standard;
        },
        double(wdUndefined)));
}

// The limits apply to the size as given, before rounding to the nearest half: 10.3 doubles to
// 20.6, rounds to 21 and is stored as 10.5.
void Font::putSize(com::Arguments& arguments) {
    const float size = arguments.putSingle();
    // Written as a negated range test so that NaN, for which every comparison is false, is refused
    // too.
    if (!(size >= smallestSize && size <= largestSize))
        arguments.fail(com::E_INVALIDARG,
                       "was given the size " + std::to_string(size) + "; a font is 1 to 1638 points");
    QTextCharFormat change;
    // Sizes go in half points, as files keep them.
    change.setFontPointSize(std::round(size * 2.0) / 2.0);
    apply(change);
}

com::Variant Font::color(com::Arguments&) {
    return com::Variant(shared(formats(), colorValue, wdUndefined));
}

void Font::putColor(com::Arguments& arguments) {
    const int value = arguments.putInteger();
    QTextCharFormat change;
    // Tested first because the automatic value is negative and would fail the range check below.
    if (value == wdColorAutomatic) {
        // A merge cannot take a property away, so automatic is set as an empty brush that
        // overrides the earlier colour.
        change.setForeground(QBrush());
    } else if (value >= 0 && value <= 0xFFFFFF) {
        // Undoes the packing of colorValue(): 33023 gives red 255, green 128, blue 0.
        change.setForeground(QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF));
    } else {
        arguments.fail(com::E_INVALIDARG,
                       "was given the colour " + std::to_string(value) +
                           "; a colour is 0x00BBGGRR (0 to 16777215) or -16777216 (automatic)");
    }
    apply(change);
}

// Unlike the numeric properties, a mixed name reads as an empty string.
com::Variant Font::name(com::Arguments&) {
    const QString standard = model().engine().defaultFont().family();
    return textValue(shared(
        formats(),
        [&standard](const QTextCharFormat& format) {
            QStringList families = format.fontFamilies().toStringList();
            // Only the first family counts, so texts that differ just in their fallback families
            // share a name.
            return families.isEmpty() ? standard : families.front();
        },
        QString()));
}

void Font::putName(com::Arguments& arguments) {
    const QString family = toQString(arguments.putText());
    // Trimming serves the test alone; the name is stored with the spaces it came with.
    if (family.trimmed().isEmpty())
        arguments.fail(com::E_INVALIDARG, "was given an empty font name");
    QTextCharFormat change;
    change.setFontFamilies({family});
    apply(change);
}

} // namespace wordserver
