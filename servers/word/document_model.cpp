/*
 * Holds a document's content in a text engine and offers text, formats, pictures, a selection and
 * page counts by character position. Text edits clamp their positions, change the engine inside an
 * edit block and report through a ToldEdit how many characters went and came; those that remove or
 * replace text first check that both ends lie in the same cell or frame. Reading text swaps engine
 * characters one for one for readable ones, so offsets in the result match engine positions.
 */
#include "servers/word/document_model.h"

#include "servers/word/layout_units.h"
#include "servers/word/live_positions.h"
#include "servers/word/page_layout.h"
#include "servers/word/text_marks.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <stdexcept>

namespace wordserver {

namespace {

// What holds a position: the main text, a frame, or one cell of a table.
struct Container {
    const QTextFrame* frame = nullptr;
    int cell = -1;
    friend bool operator==(const Container&, const Container&) = default;
};

// Cells are numbered row by row: row 2, column 1 of a table with 3 columns gives 2 * 3 + 1 = 7.
// Outside a table the cell stays -1 and the innermost frame alone decides.
Container containerAt(const QTextDocument& document, int position) {
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(position);
    Container container{cursor.currentFrame(), -1};
    if (auto* table = qobject_cast<QTextTable*>(cursor.currentFrame())) {
        QTextTableCell cell = table->cellAt(position);
        if (cell.isValid())
            container.cell = cell.row() * table->columns() + cell.column();
    }
    return container;
}

} // namespace

// Keeps the font, underline and vertical alignment settings, which the engine numbers from
// FirstFontProperty up to IsAnchor, and the text colour, which lies outside that span. The rest,
// such as an image's name, is dropped, so text put next to a picture does not take on its
// properties.
QTextCharFormat textFormatOnly(const QTextCharFormat& format) {
    QTextCharFormat result;
    const auto properties = format.properties();
    for (auto property = properties.begin(); property != properties.end(); ++property) {
        int id = property.key();
        if ((id >= QTextFormat::FirstFontProperty && id < QTextFormat::IsAnchor) ||
            id == QTextFormat::ForegroundBrush)
            result.setProperty(id, property.value());
    }
    return result;
}

DocumentModel::DocumentModel(QObject* parent)
    : QObject(parent), bookmarks_(engine_), selectionStart_(&engine_), selectionEnd_(&engine_) {
    // Text inserted right at either edge of a non-empty selection stays outside it: the start
    // moves past the new text, while the end stays put.
    selectionEnd_.setKeepPositionOnInsert(true);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(12.0);
    engine_.setDefaultFont(font);
    // Lengths are laid out at 96 dots per inch on every screen, so that
    // pages and their counts do not depend on where they are shown.
    layoutDevice_ = QImage(1, 1, QImage::Format_RGB32);
    // 96 dots per inch divided by 0.0254 metres is 3779.5, rounded to 3780.
    const int dotsPerMeter = qRound(layoutDotsPerInch / 0.0254);
    layoutDevice_.setDotsPerMeterX(dotsPerMeter);
    layoutDevice_.setDotsPerMeterY(dotsPerMeter);
    engine_.documentLayout()->setPaintDevice(&layoutDevice_);
    applyPageLayout(engine_, page_, laidOut_);
    engine_.setModified(false);
}

DocumentModel::~DocumentModel() = default;

int DocumentModel::clamp(int position) const {
    return std::clamp(position, 0, end());
}

namespace {
QString readableText(QString characters) {
    for (QChar& character : characters)
        character = readable(character);
    return characters;
}
std::u16string readableUnits(QStringView characters) {
    std::u16string units(static_cast<std::size_t>(characters.size()), u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = readable(characters[static_cast<qsizetype>(i)]).unicode();
    return units;
}
} // namespace

std::pair<int, int> DocumentModel::clampedSpan(int start, int end) const {
    // The engine walks its tree for the document's length: once here.
    const int last = this->end();
    // The start is settled first and the end against it: with a last position of 10, 7 to 3
    // becomes 7 to 7, so a span can be empty but not reversed.
    start = std::clamp(start, 0, last);
    return {start, std::clamp(end, start, last)};
}

QString DocumentModel::text(int start, int end) const {
    const auto [from, to] = clampedSpan(start, end);
    return readableText(engineCharacters(engine_, from, to));
}

std::u16string DocumentModel::text(int start, int end, const LivePositions& positions) const {
    const auto [from, to] = clampedSpan(start, end);
    if (const std::optional<QStringView> kept = positions.keptCharacters(from, to))
        return readableUnits(*kept);
    return readableUnits(engineCharacters(engine_, from, to));
}

QTextCharFormat DocumentModel::formatBefore(int position) const {
    // Read where the engine keeps it, as a cursor there would answer, but
    // without one: placing a cursor lays its whole paragraph out.
    position = clamp(position);
    const QTextBlock block = engine_.findBlock(position);
    // An empty paragraph's format is that of the mark before it, which is
    // the paragraph's own character format.
    if (position == block.position() && block.length() <= 1)
        return textFormatOnly(block.charFormat());
    // At a paragraph's start nothing stands before the position in that paragraph, so its first
    // character counts. In a paragraph at 5 holding "ab", position 5 looks at character 5 and
    // position 7 at character 6.
    const int character = position == block.position() ? position : position - 1;
    for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
        const QTextFragment fragment = piece.fragment();
        if (character < fragment.position() + fragment.length())
            return textFormatOnly(fragment.charFormat());
    }
    return textFormatOnly(block.charFormat());
}

// Gives one entry for each stretch of text the span touches, so equal formats can repeat. Pictures
// and paragraph marks give none, so the result may be empty even for a non-empty span.
std::vector<QTextCharFormat> DocumentModel::formats(int start, int end) const {
    std::vector<QTextCharFormat> result;
    for (QTextBlock block = engine_.findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            QTextFragment piece = fragment.fragment();
            if (piece.position() + piece.length() <= start || piece.position() >= end)
                continue;
            QTextCharFormat format = piece.charFormat();
            if (format.isImageFormat())
                continue;
            result.push_back(format);
        }
    }
    return result;
}

// Compares only the two ends, so a span that takes in a whole table from the text around it
// passes, while one that ends in a cell it did not start in throws. Callers clamp first.
void DocumentModel::requireSameContainer(int start, int end) const {
    if (containerAt(engine_, start) != containerAt(engine_, end))
        throw std::invalid_argument("the range " + std::to_string(start) + " to " + std::to_string(end) +
                                    " crosses the boundary of a table, a cell or a frame");
}

// The model's edits place their cursors inside an edit block: a cursor
// placed, or moved by its own edit, outside of one lays its whole paragraph
// out to know where it stands on its line, which no edit here needs.
int DocumentModel::insertText(int position, const QString& text, const QTextCharFormat& format) {
    position = clamp(position);
    LivePositions::ToldEdit edit(engine_);
    QTextCursor cursor(&engine_);
    cursor.beginEditBlock();
    cursor.setPosition(position);
    cursor.insertText(engineText(text), textFormatOnly(format));
    cursor.endEditBlock();
    // Counted by how far the cursor moved, not by the length of text, as engineText decides what
    // is really inserted. Three characters inserted at 4 are reported as (4, 0, 3), and the result
    // is 7.
    edit.done(position, 0, cursor.position() - position);
    return cursor.position();
}

void DocumentModel::removeText(int start, int end) {
    start = clamp(start);
    end = std::clamp(end, start, this->end());
    if (start == end)
        return;
    requireSameContainer(start, end);
    LivePositions::ToldEdit edit(engine_);
    QTextCursor cursor(&engine_);
    cursor.beginEditBlock();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    edit.done(start, end - start, 0);
}

int DocumentModel::replaceText(int start, int end, const QString& text, const QTextCharFormat& format) {
    start = clamp(start);
    end = std::clamp(end, start, this->end());
    requireSameContainer(start, end);
    LivePositions::ToldEdit edit(engine_);
    QTextCursor cursor(&engine_);
    // Removal and insertion share one edit block, so they undo as a single step.
    cursor.beginEditBlock();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.insertText(engineText(text), textFormatOnly(format));
    cursor.endEditBlock();
    edit.done(start, end - start, cursor.position() - start);
    return cursor.position();
}

void DocumentModel::mergeFormat(int start, int end, const QTextCharFormat& format) {
    start = clamp(start);
    end = std::clamp(end, start, this->end());
    if (start == end)
        return;
    LivePositions::ToldEdit edit(engine_);
    QTextCursor cursor(&engine_);
    cursor.beginEditBlock();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
    cursor.endEditBlock();
}

// The counter keeps names apart even when the same image is added twice. The engine looks the
// image up by this name, while pictures_ keeps the encoded data and kind beside it. The name must
// be built before kind is moved away.
QString DocumentModel::addPicture(const QImage& image, QByteArray data, QByteArray kind) {
    QString name = QStringLiteral("picture%1.%2").arg(nextPicture_++).arg(QString::fromLatin1(kind));
    engine_.addResource(QTextDocument::ImageResource, QUrl(name), image);
    pictures_[name] = Picture{image, std::move(data), std::move(kind)};
    return name;
}

const Picture* DocumentModel::picture(const QString& name) const {
    auto found = pictures_.find(name);
    return found == pictures_.end() ? nullptr : &found->second;
}

int DocumentModel::insertPicture(int start, int end, const QString& name, QSizeF points) {
    start = clamp(start);
    end = std::clamp(end, start, this->end());
    requireSameContainer(start, end);
    QTextImageFormat format;
    // Read before the removal, and merged first so that the name and size set below win. The
    // picture then carries the surrounding font, which formatBefore finds again for text typed
    // after it.
    format.merge(formatBefore(start));
    format.setName(name);
    format.setWidth(toLayout(points.width()));
    format.setHeight(toLayout(points.height()));
    LivePositions::ToldEdit edit(engine_);
    QTextCursor cursor(&engine_);
    cursor.beginEditBlock();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.insertImage(format);
    cursor.endEditBlock();
    edit.done(start, end - start, cursor.position() - start);
    return cursor.position();
}

void DocumentModel::select(int start, int end) {
    start = clamp(start);
    selectionStart_.setPosition(start);
    selectionEnd_.setPosition(std::clamp(end, start, this->end()));
    typingFormat_.reset();
    emit selectionChanged();
}

QTextCharFormat DocumentModel::typingFormat() const {
    int start = selectionStart();
    int end = selectionEnd();
    // The chosen format counts only while the selection is empty and still where it was set. A
    // non-empty selection answers with its first stretch of text, or falls back to formatBefore if
    // it holds only pictures or paragraph marks.
    if (start == end && typingFormat_ && typingFormatPosition_ == start)
        return *typingFormat_;
    if (start != end) {
        auto within = formats(start, end);
        if (!within.empty())
            return textFormatOnly(within.front());
    }
    return formatBefore(start);
}

void DocumentModel::setTypingFormat(const QTextCharFormat& format) {
    typingFormat_ = textFormatOnly(format);
    typingFormatPosition_ = selectionStart();
}

void DocumentModel::typeText(const QString& text) {
    // Taken before the replacement, which removes the text it may come from. select then drops the
    // typing format, but the typed text now stands before the insertion point and hands its format
    // on.
    QTextCharFormat format = typingFormat();
    int end = replaceText(selectionStart(), selectionEnd(), text, format);
    select(end, end);
}

void DocumentModel::setPageSettings(const PageSettings& settings) {
    if (settings == page_)
        return;
    page_ = settings;
    applyPageLayout(engine_, page_, laidOut_);
    markChanged();
    emit pageSettingsChanged();
}

int DocumentModel::pageCount() const {
    layOut();
    return std::max(1, engine_.pageCount());
}

void DocumentModel::layOut() const {
    // The flag is raised before the call, so the layout is applied here only once; setPageSettings
    // passes the flag on afterwards. The cast is there because counting pages is const, though
    // laying out changes the engine.
    if (!std::exchange(laidOut_, true))
        applyPageLayout(const_cast<QTextDocument&>(engine_), page_);
}

void DocumentModel::setFile(const QString& fullName) {
    fullName_ = fullName;
    name_ = QFileInfo(fullName).fileName();
}

void DocumentModel::setUntitledName(const QString& name) {
    fullName_.clear();
    name_ = name;
}

} // namespace wordserver
