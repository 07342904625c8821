/*
 * Turns a document model into RTF bytes in one pass over the text, after a first pass that gathers
 * the fonts, colours and bookmark events. The header needs the full tables before any text is
 * written, while the runs refer to their entries by index. Frames and tables are walked
 * recursively down to paragraphs, which are split into runs wherever the format changes or a
 * bookmark starts or ends. All steps append to one buffer and share one cursor into the sorted
 * bookmark events, so a writer object serves for a single document.
 */
#include "servers/word/rtf_writer.h"

#include "servers/word/document_model.h"
#include "servers/word/font.h"
#include "servers/word/frame_editing.h"
#include "servers/word/layout_units.h"
#include "servers/word/table_editing.h"
#include "servers/word/text_marks.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace wordserver {

namespace {

// A twip is a twentieth of a point, so 12.5 points become 250; rounding goes to the nearest whole
// twip.
int twips(double points) {
    return static_cast<int>(std::lround(points * 20.0));
}

// A bookmark's start or end, written before the character at its position.
struct BookmarkEvent {
    int position;
    int order; // ends of spans first, then starts, then ends of collapsed ones
    bool start;
    QString name;
};

// Where a paragraph stands: in a table's cell, in a frame, or neither.
struct Context {
    bool inTable = false;
    // Not owned; null means that the paragraph gets no frame properties.
    const QTextFrame* frame = nullptr;
};

class RtfWriter {
public:
    explicit RtfWriter(const DocumentModel& model) : model_(model), engine_(model.engine()) {}

    // The two collecting steps must come first: the tables are written from what they find, and
    // the runs rely on sorted events.
    QByteArray write() {
        collectTables();
        collectEvents();
        out_ += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n";
        writeFontTable();
        writeColorTable();
        writePage();
        writeFrameContent(engine_.rootFrame());
        // Takes whatever the paragraphs left over, such as events placed past the last written
        // one, so that they still land inside the outer group.
        emitEventsUpTo(model_.end() + 1);
        out_ += "}\n";
        return out_;
    }

private:
    // Fonts and colours used anywhere, so that the tables list them.
    void collectTables() {
        // The default font comes first so that its index is 0, the one \deff0 names.
        fonts_.push_back(engine_.defaultFont().family());
        colors_.push_back(QColor()); // index 0: automatic
        for (QTextBlock block = engine_.begin(); block.isValid(); block = block.next())
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                // An image's character format is skipped because writePicture() uses neither a
                // font nor a colour index.
                QTextCharFormat format = fragment.fragment().charFormat();
                if (format.isImageFormat())
                    continue;
                fontIndex(format);
                colorIndex(format);
            }
    }

    // Looks the family up and appends it when it is new. During collection this fills the table;
    // in writeRun() it finds the entry made then, since an addition after writeFontTable() would
    // be missing from the file. Only the first family counts, and a format without one takes the
    // default font.
    int fontIndex(const QTextCharFormat& format) {
        QStringList families = format.fontFamilies().toStringList();
        QString family = families.isEmpty() ? fonts_.front() : families.front();
        auto found = std::find(fonts_.begin(), fonts_.end(), family);
        if (found != fonts_.end())
            return int(found - fonts_.begin());
        fonts_.push_back(family);
        return int(fonts_.size() - 1);
    }

    int colorIndex(const QTextCharFormat& format) {
        if (colorValue(format) == -16777216)
            return 0;
        QColor color = format.foreground().color();
        // Starts at 1 because entry 0 stands for the automatic colour and must not match a real
        // one. rgb() leaves out transparency, so colours that differ only in that share an entry.
        for (std::size_t index = 1; index < colors_.size(); ++index)
            if (colors_[index].rgb() == color.rgb())
                return int(index);
        colors_.push_back(color);
        return int(colors_.size() - 1);
    }

    void collectEvents() {
        for (const BookmarkList::Entry* entry : model_.bookmarks().all()) {
            const int start = entry->range->start();
            const int end = entry->range->end();
            events_.push_back({start, 1, true, entry->name});
            events_.push_back({end, start == end ? 2 : 0, false, entry->name});
        }
        // At equal positions the order field decides. With A over 3 to 5, B over 5 to 8 and C
        // collapsed at 5, position 5 gives the end of A, the starts of B and C, then the end of C:
        // A closes before B opens, and C never ends before it starts.
        std::stable_sort(events_.begin(), events_.end(),
                         [](const BookmarkEvent& left, const BookmarkEvent& right) {
                             return std::tie(left.position, left.order, left.name) <
                                    std::tie(right.position, right.order, right.name);
                         });
    }

    void writeFontTable() {
        out_ += "{\\fonttbl";
        for (std::size_t index = 0; index < fonts_.size(); ++index) {
            out_ += "{\\f" + QByteArray::number(qsizetype(index)) + "\\fnil\\fcharset0 ";
            writeText(fonts_[index]);
            out_ += ";}";
        }
        out_ += "}\n";
    }

    void writeColorTable() {
        // The semicolon right after \colortbl is the empty entry 0, which keeps the later entries
        // in line with their indexes in colors_.
        out_ += "{\\colortbl;";
        for (std::size_t index = 1; index < colors_.size(); ++index)
            out_ += "\\red" + QByteArray::number(colors_[index].red()) + "\\green" +
                    QByteArray::number(colors_[index].green()) + "\\blue" +
                    QByteArray::number(colors_[index].blue()) + ";";
        out_ += "}\n";
    }

    void writePage() {
        const PageSettings& page = model_.pageSettings();
        out_ += "\\paperw" + QByteArray::number(twips(page.pageWidth)) + "\\paperh" +
                QByteArray::number(twips(page.pageHeight)) + "\\margl" +
                QByteArray::number(twips(page.leftMargin)) + "\\margr" +
                QByteArray::number(twips(page.rightMargin)) + "\\margt" +
                QByteArray::number(twips(page.topMargin)) + "\\margb" +
                QByteArray::number(twips(page.bottomMargin));
        if (page.orientation == 1)
            out_ += "\\landscape";
        out_ += "\n";
    }

    // The empty block the engine keeps before a table or a frame, ended by
    // the mark that opens it; the reader makes it again by itself.
    bool isPlaceholder(const QTextFrame::iterator& item) const {
        const QTextBlock block = item.currentBlock();
        // A length of 1 means that the block holds nothing but its closing separator. An empty
        // block that fails the boundary test or has no frame after it is written as an ordinary
        // paragraph.
        if (block.length() != 1 || !isBoundary(engine_.characterAt(block.position())))
            return false;
        // Works on a copy, so the caller's iteration does not move.
        auto next = item;
        ++next;
        return !next.atEnd() && next.currentFrame() != nullptr;
    }

    // Visits blocks and child frames in document order, which the bookmark cursor depends on. A
    // frame accepted by isWordFrame() outside a table gives its paragraphs a new context; other
    // frames pass on the one they were given.
    void writeFrameContent(const QTextFrame* frame, Context context = {}) {
        for (auto item = frame->begin(); !item.atEnd(); ++item) {
            if (QTextFrame* child = item.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child))
                    writeTable(*table);
                else if (isWordFrame(*child) && !context.inTable)
                    writeFrameContent(child, Context{false, child});
                else
                    writeFrameContent(child, context);
            } else if (!isPlaceholder(item)) {
                writeParagraph(item.currentBlock(), context, false);
            }
        }
    }

    // Flattens a cell into a list of paragraphs: nested tables are read row by row and their text
    // joins the outer cell, without a table structure of its own.
    void collectCellBlocks(const QTextFrame::iterator& begin, std::vector<QTextBlock>& blocks) {
        for (auto item = begin; !item.atEnd(); ++item) {
            if (QTextFrame* child = item.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child)) {
                    for (int row = 0; row < table->rows(); ++row)
                        for (int column = 0; column < table->columns(); ++column)
                            collectCellBlocks(table->cellAt(row, column).begin(), blocks);
                } else {
                    collectCellBlocks(child->begin(), blocks);
                }
            } else if (!isPlaceholder(item)) {
                blocks.push_back(item.currentBlock());
            }
        }
    }

    void writeTable(const QTextTable& table) {
        // Every side of every cell, as the table is drawn: other programs
        // draw no line where the file names none.
        const QByteArray cellBorders = table.format().border() > 0
                                           ? "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                                             "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10"
                                           : "\\clbrdrt\\brdrnone\\clbrdrl\\brdrnone"
                                             "\\clbrdrb\\brdrnone\\clbrdrr\\brdrnone";
        const PageSettings& page = model_.pageSettings();
        // The lower bound of 1440 twips, one inch, keeps the cell edges increasing even when the
        // margins use up the page width.
        const int textWidth = std::max(twips(page.pageWidth - page.leftMargin - page.rightMargin), 1440);
        for (int row = 0; row < table.rows(); ++row) {
            out_ += "\\trowd\\trgaph108\\trleft0";
            for (int column = 0; column < table.columns(); ++column) {
                QTextTableCell cell = table.cellAt(row, column);
                out_ += cellBorders;
                if (int texture = cellTexture(cell); texture > 0)
                    out_ += "\\clshdng" + QByteArray::number(texture * 10);
                // Each \cellx is the cell's right edge, not its width. With 9360 twips and three
                // columns the edges are 3120, 6240 and 9360; computing each from the full width
                // keeps rounding errors from adding up, and the 64-bit product cannot overflow.
                out_ += "\\cellx" + QByteArray::number(qint64(textWidth) * (column + 1) / table.columns());
            }
            out_ += "\n";
            for (int column = 0; column < table.columns(); ++column) {
                QTextTableCell cell = table.cellAt(row, column);
                std::vector<QTextBlock> blocks;
                // A merged cell is returned for every position it covers, so its text is written
                // only at its top left one. The others get an empty \cell, which keeps the number
                // of \cell marks equal to the number of \cellx edges in the row.
                if (cell.row() == row && cell.column() == column)
                    collectCellBlocks(cell.begin(), blocks);
                if (blocks.empty()) {
                    out_ += "\\pard\\intbl\\cell\n";
                    continue;
                }
                // Only the last paragraph ends with \cell; the ones before it end with \par and
                // stay in the same cell.
                for (std::size_t index = 0; index < blocks.size(); ++index)
                    writeParagraph(blocks[index], Context{true, nullptr}, index + 1 == blocks.size());
            }
            out_ += "\\row\n";
        }
    }

    // Called for each paragraph of a frame, because the \pard before it clears the properties set
    // for the previous one.
    void writeFrameProperties(const QTextFrame& frame) {
        const FrameSettings settings = frameSettings(frame);
        // A width or height that is not positive is left out, so the file sets no fixed size in
        // that direction.
        if (settings.width > 0)
            out_ += "\\absw" + QByteArray::number(twips(settings.width));
        if (settings.height > 0)
            out_ += "\\absh-" + QByteArray::number(twips(settings.height));
        out_ += "\\phmrg";
        // Negative offsets need a control word of their own and keep their sign: -10 points become
        // \posnegx-200.
        if (settings.horizontalPosition < 0)
            out_ += "\\posnegx" + QByteArray::number(twips(settings.horizontalPosition));
        else
            out_ += "\\posx" + QByteArray::number(twips(settings.horizontalPosition));
        out_ += "\\pvmrg";
        if (settings.verticalPosition < 0)
            out_ += "\\posnegy" + QByteArray::number(twips(settings.verticalPosition));
        else
            out_ += "\\posy" + QByteArray::number(twips(settings.verticalPosition));
        out_ += "\\dfrmtxtx" + QByteArray::number(twips(settings.horizontalDistanceFromText)) + "\\dfrmtxty" +
                QByteArray::number(twips(settings.verticalDistanceFromText));
    }

    void writeParagraph(const QTextBlock& block, const Context& context, bool endsCell) {
        out_ += "\\pard";
        if (context.inTable)
            out_ += "\\intbl";
        if (context.frame)
            writeFrameProperties(*context.frame);
        // The mask drops the vertical alignment bits, which would otherwise keep the cases from
        // matching. Left alignment needs no word, as \pard has already restored it.
        switch (block.blockFormat().alignment() & Qt::AlignHorizontal_Mask) {
        case Qt::AlignHCenter:
            out_ += "\\qc";
            break;
        case Qt::AlignRight:
            out_ += "\\qr";
            break;
        case Qt::AlignJustify:
            out_ += "\\qj";
            break;
        default:
            break;
        }
        out_ += "\\plain";
        writeRuns(block);
        // This is the position of the block's separator: a block at 10 with length 6 gives 15.
        // Bookmarks that end after the last character, or stand in an empty paragraph, are thus
        // written before the paragraph's mark.
        emitEventsUpTo(block.position() + block.length() - 1);
        out_ += endsCell ? "\\cell\n" : "\\par\n";
    }

    void writeRuns(const QTextBlock& block) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            QTextFragment piece = fragment.fragment();
            QTextCharFormat format = piece.charFormat();
            if (format.isImageFormat()) {
                emitEventsUpTo(piece.position());
                writePicture(format.toImageFormat());
                continue;
            }
            const QString text = piece.text();
            int done = 0;
            while (done < text.size()) {
                const int position = piece.position() + done;
                emitEventsUpTo(position);
                // The run goes up to the next bookmark event inside it.
                int next = int(text.size());
                // The events up to this position have just been written and the rest are sorted,
                // so the next one lies further on and the loop always advances. A fragment at 20
                // with ten characters and an event at 24 gives a run of four, the event, then a
                // run of six.
                for (std::size_t index = nextEvent_; index < events_.size(); ++index)
                    if (events_[index].position > position) {
                        next = std::min(next, events_[index].position - piece.position());
                        break;
                    }
                writeRun(format, QStringView(text).mid(done, next - done));
                done = next;
            }
        }
    }

    // Puts each run in a group of its own, so its formats end at the closing brace and the next
    // run starts again from \plain.
    void writeRun(const QTextCharFormat& format, QStringView text) {
        out_ += "{\\f" + QByteArray::number(fontIndex(format));
        const double size = format.hasProperty(QTextFormat::FontPointSize)
                                ? format.fontPointSize()
                                : engine_.defaultFont().pointSizeF();
        // \fs counts half points, so 10.5 points are written as 21.
        out_ += "\\fs" + QByteArray::number(std::lround(size * 2.0));
        if (format.fontWeight() >= QFont::Bold)
            out_ += "\\b";
        if (format.fontItalic())
            out_ += "\\i";
        if (format.fontUnderline())
            out_ += "\\ul";
        if (int color = colorIndex(format); color > 0)
            out_ += "\\cf" + QByteArray::number(color);
        // Ends the last control word; without it, text starting with a letter or digit would be
        // read as part of that word.
        out_ += " ";
        writeText(text);
        out_ += "}";
    }

    void writePicture(const QTextImageFormat& format) {
        const Picture* picture = model_.picture(format.name());
        QByteArray data;
        QByteArray kind;
        QSize pixels;
        // PNG and JPEG data goes out byte for byte, which avoids encoding it again. Other kinds,
        // and images known only as a resource of the engine, are converted to PNG from their
        // decoded form.
        if (picture && (picture->kind == "png" || picture->kind == "jpeg")) {
            data = picture->data;
            kind = picture->kind;
            pixels = picture->image.size();
        } else {
            QImage image =
                picture ? picture->image
                        : engine_.resource(QTextDocument::ImageResource, format.name()).value<QImage>();
            // With no image to encode, nothing is written and the text goes on without the
            // picture.
            if (image.isNull())
                return;
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            kind = "png";
            pixels = image.size();
        }
        out_ += "{\\pict" + QByteArray(kind == "png" ? "\\pngblip" : "\\jpegblip");
        out_ +=
            "\\picw" + QByteArray::number(pixels.width()) + "\\pich" + QByteArray::number(pixels.height());
        // The goal sizes carry the size shown in the document, in twips, while \picw and \pich
        // above carry the image's own pixels.
        out_ += "\\picwgoal" + QByteArray::number(twips(toPoints(format.width()))) + "\\pichgoal" +
                QByteArray::number(twips(toPoints(format.height())));
        const QByteArray hex = data.toHex();
        // Breaks the digits into lines of 128, or 64 bytes each; line ends within the data mean
        // nothing to a reader.
        for (qsizetype line = 0; line < hex.size(); line += 128) {
            out_ += "\n";
            out_ += hex.mid(line, 128);
        }
        out_ += "}";
    }

    // Writes the pending events at or before the position. The cursor only moves forward, so each
    // event appears once, and callers must come with positions in document order.
    void emitEventsUpTo(int position) {
        while (nextEvent_ < events_.size() && events_[nextEvent_].position <= position) {
            const BookmarkEvent& event = events_[nextEvent_++];
            out_ += event.start ? "{\\*\\bkmkstart " : "{\\*\\bkmkend ";
            writeText(event.name);
            out_ += "}";
        }
    }

    // Also used for font and bookmark names, so they get the same escapes as body text.
    void writeText(QStringView text) {
        for (QChar character : text) {
            const char16_t unit = character.unicode();
            if (unit == u'\\' || unit == u'{' || unit == u'}') {
                out_ += '\\';
                out_ += char(unit);
            } else if (unit == u'\t') {
                out_ += "\\tab ";
            } else if (character == QChar::LineSeparator) {
                out_ += "\\line ";
            } else if (character == QChar::Nbsp) {
                out_ += "\\~";
            } else if (unit < 0x20) {
                continue;
            } else if (unit < 0x80) {
                out_ += char(unit);
            } else {
                out_ += "\\u" + QByteArray::number(static_cast<std::int16_t>(unit)) + "?";
            }
        }
    }

    const DocumentModel& model_;
    const QTextDocument& engine_;
    QByteArray out_;
    std::vector<QString> fonts_;
    std::vector<QColor> colors_;
    std::vector<BookmarkEvent> events_;
    // Index of the first event not yet written; everything before it is already in out_.
    std::size_t nextEvent_ = 0;
};

} // namespace

QByteArray writeRtf(const DocumentModel& model) {
    // A new writer for each call, so no tables, events or output carry over from an earlier one.
    return RtfWriter(model).write();
}

} // namespace wordserver
