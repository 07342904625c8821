/*
 * Reads RTF bytes in one pass and builds the document's content from them. Each token goes to
 * handle, which keeps a stack of group states, collects undecoded bytes and turns them into text
 * in the code page of the current font. Text, pictures and bookmarks gather in a paragraph,
 * paragraphs of a table gather in cells, rows and a table, and finished pieces go to the
 * DocumentBuilder in document order. Fonts, colors and page settings are shared by all groups,
 * while formatting belongs to the group it is set in. readRtf holds one edit block open around the
 * whole read and has the page layout applied afterwards.
 */
#include "servers/word/rtf_reader.h"

#include "servers/word/code_pages.h"
#include "servers/word/document_builder.h"
#include "servers/word/document_model.h"
#include "servers/word/live_positions.h"
#include "servers/word/page_layout.h"
#include "servers/word/page_settings.h"
#include "servers/word/rtf_content.h"

#include <QColor>
#include <QFont>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wordserver {

namespace {

// Bounds the group stack: 1024 groups may be open at once, and the next opening brace throws.
constexpr int deepestNesting = 1024;
// 24 half points are 12 points. characterFormat leaves this size unset, so such text follows the
// document's own default.
constexpr int standardFontSize = 24; // half points

// Where the text of a group goes. Inner groups inherit it, which is how endGroup can tell the end
// of a destination from the end of a group nested inside it.
enum class Destination { Body, FontTable, ColorTable, Picture, BookmarkStart, BookmarkEnd, Skipped };

// color is an index into the color table, where 0 means no color of its own. A font of -1 falls
// back to the file's default font.
struct CharacterState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int size = standardFontSize;
    int color = 0;
    int font = -1;
};

// Lengths are in points. framed turns true once a word that sizes or positions the frame is met;
// the distances to the text do not set it.
struct FrameState {
    bool framed = false;
    double width = 0;
    double height = 0;
    double x = 0;
    double y = 0;
    double distanceX = 0;
    double distanceY = 0;
    bool xFromPage = false;
    bool yFromPage = false;
};

// Read when a paragraph ends, not when it begins, and put back to these defaults by \pard. A
// setting therefore carries over from one paragraph to the next until then.
struct ParagraphState {
    bool inTable = false;
    Qt::Alignment alignment = Qt::AlignLeft;
    FrameState frame;
};

// Copied at each opening brace and dropped at the closing one, so whatever a group changes here is
// undone when it ends.
struct GroupState {
    Destination destination = Destination::Body;
    CharacterState character;
    ParagraphState paragraph;
    int unicodeSkip = 1;
    bool starred = false; // the group began with \*
};

struct FontEntry {
    QString name;
    int charset = -1;
};

// Goal sizes are in twentieths of a point and scales in percent. hex and binary hold the two forms
// in which the image bytes can arrive.
struct PictureState {
    QByteArray kind;
    QByteArray hex;
    QByteArray binary;
    int pixelsWide = 0;
    int pixelsHigh = 0;
    int goalWidth = 0;
    int goalHeight = 0;
    int scaleX = 100;
    int scaleY = 100;
};

// Destinations that hold no text of the document's body.
bool isSkippedDestination(QByteArrayView word) {
    // Matched by exact name, so a longer word that merely starts with one of these is not skipped.
    static const char* const skipped[] = {
        "stylesheet", "info",    "header",   "headerl",  "headerr",    "headerf",
        "footer",     "footerl", "footerr",  "footerf",  "footnote",   "annotation",
        "fldinst",    "pntext",  "pntxta",   "pntxtb",   "listtable",  "listoverridetable",
        "revtbl",     "rsidtbl", "xmlnstbl", "filetbl",  "nonshppict", "shprslt",
        "atnauthor",  "atnid",   "objdata",  "template", "private",    "tc",
        "txe",        "xe",      "comment",
    };
    for (const char* name : skipped)
        if (word == name)
            return true;
    return false;
}

class RtfReader {
public:
    RtfReader(QByteArrayView data, DocumentModel& model) : tokenizer_(data), model_(model), builder_(model) {}

    void read() {
        // The first two tokens are consumed by this check, so the outermost group is pushed by
        // hand below instead of by handle.
        RtfToken first = tokenizer_.next();
        RtfToken second = tokenizer_.next();
        if (first.kind != RtfToken::GroupStart || second.kind != RtfToken::ControlWord ||
            second.bytes != "rtf")
            throw RtfError("the data does not start with {\\rtf");
        groups_.push_back(GroupState{});
        // Starts from the model's present settings, so whatever the file does not mention keeps
        // its value.
        page_ = model_.pageSettings();
        // Ends when the outermost group closes; bytes after that brace are not looked at.
        while (!groups_.empty()) {
            RtfToken token = tokenizer_.next();
            if (token.kind == RtfToken::End)
                throw RtfError("the RTF text ends inside a group: " + std::to_string(groups_.size()) +
                               " closing brace" + (groups_.size() == 1 ? " is" : "s are") + " missing");
            handle(token);
        }
        // Takes in text that no \par closed. The groups are gone by now, so state() answers with
        // outermost_, and atEnd can tell this call from an ordinary empty paragraph.
        endParagraph(false);
        flushTable();
        builder_.finish();
        // Reached only when the whole file was read; an error thrown earlier leaves the model's
        // page settings as they were.
        model_.setPageSettings(page_);
    }

private:
    // Once the outermost group has closed, its state stands for the rest.
    GroupState& state() { return groups_.empty() ? outermost_ : groups_.back(); }

    void handle(const RtfToken& token) {
        // Bytes wait here until something other than a byte arrives, so a multibyte character
        // split between plain text and \'xx escapes is decoded in one piece. They must be decoded
        // before the token acts, because it may change the font or group that decides the code
        // page.
        if (token.kind != RtfToken::Text && token.kind != RtfToken::HexByte)
            flushBytes();
        switch (token.kind) {
        case RtfToken::GroupStart:
            if (int(groups_.size()) >= deepestNesting)
                throw RtfError("groups nest deeper than " + std::to_string(deepestNesting) +
                               " levels at byte " + std::to_string(token.offset));
            skipCount_ = 0;
            groups_.push_back(state());
            // The new group is a copy of its parent, but \* marks only the group it is written in.
            state().starred = false;
            break;
        case RtfToken::GroupEnd:
            skipCount_ = 0;
            endGroup();
            break;
        case RtfToken::ControlWord:
            // A whole control word counts as one replacement character, as do a control symbol and
            // a hex byte.
            if (consumeSkipped())
                break;
            controlWord(token);
            break;
        case RtfToken::ControlSymbol:
            if (consumeSkipped())
                break;
            controlSymbol(token);
            break;
        case RtfToken::Text:
            text(token.bytes);
            break;
        case RtfToken::HexByte:
            if (consumeSkipped())
                break;
            // Inside a picture such a byte is image data and must not go through text decoding.
            if (state().destination == Destination::Picture)
                picture_.binary.append(char(token.byte));
            else
                bytes_.append(char(token.byte));
            break;
        case RtfToken::Binary:
            if (state().destination == Destination::Picture)
                picture_.binary.append(token.bytes.data(), token.bytes.size());
            break;
        case RtfToken::End:
            break;
        }
    }

    // Characters standing in for a \uN, as many as \uc says, are dropped.
    bool consumeSkipped() {
        if (skipCount_ <= 0)
            return false;
        --skipCount_;
        return true;
    }

    void endGroup() {
        // Copied before the pop, because the tests below compare the closed group with its parent.
        GroupState closed = groups_.back();
        groups_.pop_back();
        if (groups_.empty()) {
            outermost_ = closed;
            return;
        }
        const bool sameDestination = closed.destination == state().destination;
        switch (closed.destination) {
        case Destination::FontTable:
            // Font entries are groups inside the table: closing {\f0 Arial;} leaves the parent in
            // FontTable too, and the entry is finished. Closing the table itself returns to
            // another destination and finishes nothing.
            if (!sameDestination || closed.starred)
                break;
            finishFontEntry();
            break;
        case Destination::Picture:
            // A group nested inside the picture closes with the same destination, so the picture
            // is built only once its own group ends.
            if (!sameDestination)
                finishPicture(closed);
            break;
        case Destination::BookmarkStart:
        case Destination::BookmarkEnd:
            if (!sameDestination) {
                // The bookmark goes into the item list between the pieces of text around it, which
                // is what records its place. A name that is blank after trimming gives no item.
                ContentItem item;
                item.kind = closed.destination == Destination::BookmarkStart ? ContentItem::BookmarkStart
                                                                             : ContentItem::BookmarkEnd;
                item.text = destinationText_.trimmed();
                destinationText_.clear();
                if (!item.text.isEmpty())
                    paragraph_.items.push_back(std::move(item));
            }
            break;
        default:
            break;
        }
    }

    void setDestination(Destination destination) {
        // Only the innermost group changes, so the closing brace restores the previous
        // destination. The buffers cleared below are shared by the whole reader and are not
        // restored.
        state().destination = destination;
        // A skipped group inside a font entry must not lose the name read so far.
        if (destination != Destination::Skipped)
            destinationText_.clear();
        if (destination == Destination::Picture)
            picture_ = PictureState{};
        if (destination == Destination::FontTable)
            fontEntry_ = {-1, FontEntry{}};
    }

    // Words that start a destination; true when the word was one.
    bool destinationWord(QByteArrayView word) {
        // Besides switching the destination, a color table starts with no pending color, so an
        // entry that names no component can be told from black.
        if (word == "fonttbl")
            setDestination(Destination::FontTable);
        else if (word == "colortbl") {
            setDestination(Destination::ColorTable);
            colorPending_ = QColor();
            colorTouched_ = false;
        } else if (word == "pict")
            setDestination(Destination::Picture);
        else if (word == "bkmkstart")
            setDestination(Destination::BookmarkStart);
        else if (word == "bkmkend")
            setDestination(Destination::BookmarkEnd);
        else if (isSkippedDestination(word))
            setDestination(Destination::Skipped);
        else
            return false;
        return true;
    }

    void controlWord(const RtfToken& token) {
        const QByteArrayView word = token.bytes;
        const int value = token.parameter;
        const bool has = token.hasParameter;
        GroupState& group = state();

        // Comes before the destination words, so a picture or bookmark inside a skipped group is
        // not picked up.
        if (group.destination == Destination::Skipped)
            return;
        // Known destinations are tried before the star is looked at, so {\*\bkmkstart name} is
        // read and not ignored.
        if (destinationWord(word))
            return;
        // A known destination word leaves starred set but changes the destination, so comparing
        // with the one noted at the star keeps the words after it from being skipped. shppict is
        // let through because the picture inside it is wanted.
        if (group.starred && group.destination == groupDestinationAtStar_ && word != "shppict") {
            // An unknown destination marked as ignorable.
            setDestination(Destination::Skipped);
            return;
        }
        // The star concerns the word right after it; later words in the group are ordinary ones.
        group.starred = false;

        if (word == "ansicpg" && has) {
            documentCodePage_ = value;
            return;
        }
        if (word == "deff" && has) {
            defaultFont_ = value;
            return;
        }
        if (word == "uc" && has) {
            // Held in the group, so the closing brace brings back the count that was in force
            // outside.
            group.unicodeSkip = std::clamp(value, 0, 16);
            return;
        }
        if (word == "u" && has) {
            appendText(QString(QChar(char16_t(value < 0 ? value + 65536 : value))));
            skipCount_ = group.unicodeSkip;
            return;
        }
        switch (group.destination) {
        case Destination::FontTable:
            fontTableWord(word, value, has);
            return;
        case Destination::ColorTable:
            colorTableWord(word, value, has);
            return;
        case Destination::Picture:
            pictureWord(word, value, has);
            return;
        case Destination::BookmarkStart:
        case Destination::BookmarkEnd:
            return;
        default:
            break;
        }
        bodyWord(word, value, has);
    }

    void controlSymbol(const RtfToken& token) {
        switch (token.symbol) {
        case '*':
            state().starred = true;
            // controlWord compares against this to see whether a destination word followed the
            // star.
            groupDestinationAtStar_ = state().destination;
            return;
        case '\\':
        case '{':
        case '}':
            // These three are RTF's own syntax, so the file escapes them to have them as text.
            appendText(QString(QChar(token.symbol)));
            return;
        case '~':
            appendText(QString(QChar::Nbsp));
            return;
        case '_':
            appendText(QString(QChar(0x2011)));
            return;
        case '\t':
            appendText(QStringLiteral("\t"));
            return;
        default:
            return; // \- optional hyphen, \| \: and the like
        }
    }

    void fontTableWord(QByteArrayView word, int value, bool has) {
        if (word == "f" && has) {
            // A new font number also closes the entry before it, which covers tables whose entries
            // have no braces of their own. With no entry open this only clears the buffers.
            finishFontEntry();
            fontEntry_.first = value;
        } else if (word == "fcharset" && has) {
            fontEntry_.second.charset = value;
        }
    }

    // Can run twice for one entry, at the semicolon and again at the closing brace. The number is
    // put back to -1 each time, so the second run stores nothing.
    void finishFontEntry() {
        QString name;
        // Control characters are dropped first, then the ends are trimmed and one closing
        // semicolon is cut: " Arial;" is stored as "Arial".
        for (QChar character : destinationText_)
            if (character.unicode() >= 0x20)
                name += character;
        name = name.trimmed();
        if (name.endsWith(u';'))
            name.chop(1);
        // An entry without a number or a name is dropped. A number seen before is overwritten by
        // the later entry.
        if (fontEntry_.first >= 0 && !name.trimmed().isEmpty()) {
            fontEntry_.second.name = name.trimmed();
            fonts_[fontEntry_.first] = fontEntry_.second;
        }
        fontEntry_ = {-1, FontEntry{}};
        destinationText_.clear();
    }

    void colorTableWord(QByteArrayView word, int value, bool has) {
        if (!has)
            return;
        const int component = std::clamp(value, 0, 255);
        // Tells text that this entry is a real color when its semicolon comes.
        colorTouched_ = true;
        // Components build on black, so an entry with only \red255 comes out as 255, 0, 0.
        if (!colorPending_.isValid())
            colorPending_ = QColor(0, 0, 0);
        if (word == "red")
            colorPending_.setRed(component);
        else if (word == "green")
            colorPending_.setGreen(component);
        else if (word == "blue")
            colorPending_.setBlue(component);
    }

    void pictureWord(QByteArrayView word, int value, bool has) {
        // The format words carry meaning without a number, so they are tested before words lacking
        // one are turned away. Formats marked unsupported are still read to their end, and
        // finishPicture then drops them.
        if (word == "pngblip")
            picture_.kind = "png";
        else if (word == "jpegblip")
            picture_.kind = "jpeg";
        else if (word == "wmetafile" || word == "emfblip" || word == "macpict" || word == "dibitmap" ||
                 word == "wbitmap" || word == "pmmetafile")
            picture_.kind = "unsupported";
        else if (!has)
            return;
        else if (word == "picw")
            picture_.pixelsWide = value;
        else if (word == "pich")
            picture_.pixelsHigh = value;
        else if (word == "picwgoal")
            picture_.goalWidth = value;
        else if (word == "pichgoal")
            picture_.goalHeight = value;
        else if (word == "picscalex")
            picture_.scaleX = value;
        else if (word == "picscaley")
            picture_.scaleY = value;
    }

    void finishPicture(const GroupState& closed) {
        (void)closed;
        if (picture_.kind != "png" && picture_.kind != "jpeg")
            return;
        // Raw bytes come first, followed by whatever was given as hex digits.
        QByteArray data = picture_.binary;
        if (!picture_.hex.isEmpty())
            data += QByteArray::fromHex(picture_.hex);
        QImage image = QImage::fromData(data, picture_.kind == "png" ? "PNG" : "JPEG");
        // A picture that does not decode is left out, as a word processor
        // leaves out what it cannot show.
        if (image.isNull())
            return;
        // A goal size wins over the pixel count, which is taken at 0.75 points a pixel. A goal of
        // 2880 at 50 percent gives 72 points; no goal and 200 pixels at 100 percent give 150. The
        // lower scale limit of 1 keeps a zero or negative scale from collapsing the picture.
        auto length = [](int goal, int scale, int pixels) {
            double points = goal > 0 ? goal / 20.0 : pixels * 0.75;
            return points * std::clamp(scale, 1, 10000) / 100.0;
        };
        ContentItem item;
        item.kind = ContentItem::Picture;
        item.image = image;
        // The encoded bytes are kept beside the decoded image, with their format in pictureKind.
        item.data = data;
        item.pictureKind = picture_.kind;
        item.size = QSizeF(length(picture_.goalWidth, picture_.scaleX, image.width()),
                           length(picture_.goalHeight, picture_.scaleY, image.height()));
        paragraph_.items.push_back(std::move(item));
    }

    // The parameter of a control word of the body, when it has one.
    struct Parameter {
        int value = 0;
        bool given = false;

        // A bare \b and \b1 switch bold on; \b0 switches it off.
        bool on() const { return !given || value != 0; }
        // Twentieths of a point, as RTF gives lengths, to points.
        double points() const { return value / 20.0; }
        // Callers choose the lower limit: 1 for page sides, 0 for margins and distances, and a
        // negative one for positions, which may lie left of or above their origin.
        double length(double smallest) const { return std::clamp(points(), smallest, largestLength); }
    };

    // One control word of the body and what it does; words whose
    // parameter is required do nothing without it.
    struct BodyWord {
        // The functions are lambdas without captures, which lets the whole table be a compile-time
        // constant; the reader is therefore passed in.
        std::string_view name;
        bool parameterRequired;
        void (*apply)(RtfReader& reader, Parameter parameter);
    };

    CharacterState& character() { return state().character; }
    ParagraphState& paragraph() { return state().paragraph; }
    FrameState& frame() { return state().paragraph.frame; }
    // Used by the words that make a paragraph a frame. Some of them, such as \posxc, do no more
    // than this and leave the position as it is.
    FrameState& framed() {
        frame().framed = true;
        return frame();
    }
    void appendCharacter(char16_t character) { appendText(QString(QChar(character))); }

    // A page side of zero or less keeps the one before.
    void pageWidth(Parameter parameter) {
        // A positive value below one point is raised to one: \paperw10 would be 0.5 and becomes 1.
        if (parameter.value > 0)
            page_.pageWidth = parameter.length(1.0);
    }
    void pageHeight(Parameter parameter) {
        if (parameter.value > 0)
            page_.pageHeight = parameter.length(1.0);
    }

    void bodyWord(QByteArrayView word, int value, bool has) {
        // Sorted by name, for a binary search.
        static constexpr BodyWord words[] = {
            {"absh", true, [](RtfReader& r, Parameter p) {
                 // The sign is dropped, so \absh-400 and \absh400 both give 20 points.
                 r.framed().height = std::clamp(std::abs(p.points()), 0.0, largestLength);
             }},
            {"absw", true, [](RtfReader& r, Parameter p) { r.framed().width = p.length(0.0); }},
            {"b", false, [](RtfReader& r, Parameter p) { r.character().bold = p.on(); }},
            {"brdrdb", false, [](RtfReader& r, Parameter) { r.borderLine(true); }},
            {"brdrnone", false, [](RtfReader& r, Parameter) { r.borderLine(false); }},
            {"brdrs", false, [](RtfReader& r, Parameter) { r.borderLine(true); }},
            {"brdrth", false, [](RtfReader& r, Parameter) { r.borderLine(true); }},
            {"brdrw", true, [](RtfReader& r, Parameter p) {
                 // A width of zero or less removes the line; a positive width does not draw one,
                 // which is left to the style words.
                 if (p.value <= 0)
                     r.borderLine(false);
             }},
            {"bullet", false, [](RtfReader& r, Parameter) { r.appendCharacter(0x2022); }},
            {"cell", false, [](RtfReader& r, Parameter) { r.endCell(); }},
            {"cellx", false, [](RtfReader& r, Parameter) {
                 // \cellx ends the description of one cell, so its shading and borders are filed
                 // at the next index and the pending values start over. Clearing the side keeps
                 // later border words from altering the next cell.
                 r.rowTextures_.push_back(r.pendingTexture_);
                 r.pendingTexture_ = 0;
                 r.rowBorders_.push_back(r.pendingBorders_);
                 r.pendingBorders_ = -1;
                 r.borderSide_ = -1;
             }},
            {"cf", true, [](RtfReader& r, Parameter p) { r.character().color = p.value; }},
            {"clbrdrb", false, [](RtfReader& r, Parameter) { r.cellBorder(2); }},
            {"clbrdrl", false, [](RtfReader& r, Parameter) { r.cellBorder(1); }},
            {"clbrdrr", false, [](RtfReader& r, Parameter) { r.cellBorder(3); }},
            {"clbrdrt", false, [](RtfReader& r, Parameter) { r.cellBorder(0); }},
            {"clshdng", true, [](RtfReader& r, Parameter p) { r.pendingTexture_ = std::clamp(p.value / 10, 0, 1000); }},
            {"dfrmtxtx", true, [](RtfReader& r, Parameter p) { r.frame().distanceX = p.length(0.0); }},
            {"dfrmtxty", true, [](RtfReader& r, Parameter p) { r.frame().distanceY = p.length(0.0); }},
            {"emdash", false, [](RtfReader& r, Parameter) { r.appendCharacter(0x2014); }},
            {"endash", false, [](RtfReader& r, Parameter) { r.appendCharacter(0x2013); }},
            {"f", true, [](RtfReader& r, Parameter p) { r.character().font = p.value; }},
            {"fs", true, [](RtfReader& r, Parameter p) {
                 // Zero or a negative size returns to the standard one, and 3276 half points, or
                 // 1638 points, is the ceiling.
                 r.character().size = p.value > 0 ? std::min(p.value, 3276) : standardFontSize;
             }},
            {"i", false, [](RtfReader& r, Parameter p) { r.character().italic = p.on(); }},
            {"intbl", false, [](RtfReader& r, Parameter) { r.paragraph().inTable = true; }},
            {"itap", true, [](RtfReader& r, Parameter p) { r.paragraph().inTable = p.value > 0; }},
            {"landscape", false, [](RtfReader& r, Parameter) { r.page_.orientation = 1; }},
            {"ldblquote", false, [](RtfReader& r, Parameter) { r.appendCharacter(0x201C); }},
            {"line", false, [](RtfReader& r, Parameter) { r.appendCharacter(QChar::LineSeparator); }},
            {"lndscpsxn", false, [](RtfReader& r, Parameter) { r.page_.orientation = 1; }},
            {"lquote", false, [](RtfReader& r, Parameter) { r.appendCharacter(0x2018); }},
            {"margb", true, [](RtfReader& r, Parameter p) { r.page_.bottomMargin = p.length(0.0); }},
            {"margbsxn", true, [](RtfReader& r, Parameter p) { r.page_.bottomMargin = p.length(0.0); }},
            {"margl", true, [](RtfReader& r, Parameter p) { r.page_.leftMargin = p.length(0.0); }},
            {"marglsxn", true, [](RtfReader& r, Parameter p) { r.page_.leftMargin = p.length(0.0); }},
            {"margr", true, [](RtfReader& r, Parameter p) { r.page_.rightMargin = p.length(0.0); }},
            {"margrsxn", true, [](RtfReader& r, Parameter p) { r.page_.rightMargin = p.length(0.0); }},
            {"margt", true, [](RtfReader& r, Parameter p) { r.page_.topMargin = p.length(0.0); }},
            {"margtsxn", true, [](RtfReader& r, Parameter p) { r.page_.topMargin = p.length(0.0); }},
            {"nestcell", false, [](RtfReader& r, Parameter) { r.endParagraph(true); }},
            {"paperh", true, [](RtfReader& r, Parameter p) { r.pageHeight(p); }},
            {"paperw", true, [](RtfReader& r, Parameter p) { r.pageWidth(p); }},
            {"par", false, [](RtfReader& r, Parameter) { r.endParagraph(false); }},
            {"pard", false, [](RtfReader& r, Parameter) { r.paragraph() = ParagraphState{}; }},
            {"pghsxn", true, [](RtfReader& r, Parameter p) { r.pageHeight(p); }},
            {"pgwsxn", true, [](RtfReader& r, Parameter p) { r.pageWidth(p); }},
            {"phcol", false, [](RtfReader& r, Parameter) { r.framed().xFromPage = false; }},
            {"phmrg", false, [](RtfReader& r, Parameter) { r.framed().xFromPage = false; }},
            {"phpg", false, [](RtfReader& r, Parameter) { r.framed().xFromPage = true; }},
            {"plain", false, [](RtfReader& r, Parameter) { r.character() = CharacterState{}; }},
            {"posnegx", true, [](RtfReader& r, Parameter p) { r.framed().x = p.length(-largestLength); }},
            {"posnegy", true, [](RtfReader& r, Parameter p) { r.framed().y = p.length(-largestLength); }},
            {"posx", true, [](RtfReader& r, Parameter p) { r.framed().x = p.length(-largestLength); }},
            {"posxc", false, [](RtfReader& r, Parameter) { r.framed(); }},
            {"posxi", false, [](RtfReader& r, Parameter) { r.framed(); }},
            {"posxl", false, [](RtfReader& r, Parameter) { r.framed(); }},
            {"posxo", false, [](RtfReader& r, Parameter) { r.framed(); }},
            {"posxr", false, [](RtfReader& r, Parameter) { r.framed(); }},
            {"posy", true, [](RtfReader& r, Parameter p) { r.framed().y = p.length(-largestLength); }},
            {"posyb", false, [](RtfReader& r, Parameter) { r.framed(); }},
            {"posyc", false, [](RtfReader& r, Parameter) { r.framed(); }},
            {"posyil", false, [](RtfReader& r, Parameter) { r.framed(); }},
            {"posyin", false, [](RtfReader& r, Parameter) { r.framed(); }},
            {"posyout", false, [](RtfReader& r, Parameter) { r.framed(); }},
            {"posyt", false, [](RtfReader& r, Parameter) { r.framed(); }},
            {"pvmrg", false, [](RtfReader& r, Parameter) { r.framed().yFromPage = false; }},
            {"pvpara", false, [](RtfReader& r, Parameter) { r.framed().yFromPage = false; }},
            {"pvpg", false, [](RtfReader& r, Parameter) { r.framed().yFromPage = true; }},
            {"qc", false, [](RtfReader& r, Parameter) { r.paragraph().alignment = Qt::AlignHCenter; }},
            {"qj", false, [](RtfReader& r, Parameter) { r.paragraph().alignment = Qt::AlignJustify; }},
            {"ql", false, [](RtfReader& r, Parameter) { r.paragraph().alignment = Qt::AlignLeft; }},
            {"qr", false, [](RtfReader& r, Parameter) { r.paragraph().alignment = Qt::AlignRight; }},
            {"rdblquote", false, [](RtfReader& r, Parameter) { r.appendCharacter(0x201D); }},
            {"row", false, [](RtfReader& r, Parameter) { r.endRow(); }},
            {"rquote", false, [](RtfReader& r, Parameter) { r.appendCharacter(0x2019); }},
            {"sect", false, [](RtfReader& r, Parameter) { r.endParagraph(false); }},
            {"tab", false, [](RtfReader& r, Parameter) { r.appendCharacter(u'\t'); }},
            {"trowd", false, [](RtfReader& r, Parameter) {
                 // Starts a new row description. endRow does not clear these lists, so a row that
                 // comes without its own \trowd takes over the previous row's shading and borders.
                 r.rowTextures_.clear();
                 r.pendingTexture_ = 0;
                 r.rowBorders_.clear();
                 r.pendingBorders_ = -1;
                 r.borderSide_ = -1;
             }},
            {"ul", false, [](RtfReader& r, Parameter p) { r.character().underline = p.on(); }},
            {"ulnone", false, [](RtfReader& r, Parameter) { r.character().underline = false; }},
        };
        // The binary search below relies on this order. A word added out of place or twice stops
        // the build here.
        static_assert(std::ranges::is_sorted(words, std::ranges::less{}, &BodyWord::name) &&
                      std::ranges::adjacent_find(words, std::ranges::equal_to{}, &BodyWord::name) ==
                          std::ranges::end(words));

        const std::string_view name(word.data(), std::size_t(word.size()));
        // lower_bound gives the first name not less than the one sought, so it must still be
        // compared for equality. Words not in the table have no effect.
        const BodyWord* found = std::ranges::lower_bound(words, name, std::ranges::less{}, &BodyWord::name);
        if (found == std::ranges::end(words) || found->name != name)
            return;
        if (found->parameterRequired && !has)
            return;
        found->apply(*this, Parameter{value, has});
    }

    void text(QByteArrayView bytes) {
        // Text standing in for a \uN is dropped byte by byte.
        while (skipCount_ > 0 && !bytes.isEmpty()) {
            bytes = bytes.sliced(1);
            --skipCount_;
        }
        if (bytes.isEmpty())
            return;
        switch (state().destination) {
        case Destination::Skipped:
            return;
        case Destination::Picture:
            // Line breaks and spaces between the digits are left out; the digits are decoded
            // together in finishPicture.
            for (char c : bytes)
                if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
                    picture_.hex.append(c);
            return;
        case Destination::ColorTable:
            for (char c : bytes)
                if (c == ';') {
                    // Each semicolon closes an entry, also an empty one, so positions match the
                    // numbers \cf uses. A table beginning with ";\red255;" has no color at 0 and
                    // red at 1.
                    colors_.push_back(colorTouched_ ? std::optional<QColor>(colorPending_) : std::nullopt);
                    colorPending_ = QColor();
                    colorTouched_ = false;
                }
            return;
        default:
            // Left undecoded until flushBytes, since a character may continue in the next token.
            bytes_.append(bytes.data(), bytes.size());
            return;
        }
    }

    // In the body, the charset of the current font decides, with the default font standing in when
    // none is set. Font and bookmark names, fonts missing from the table and charsets without a
    // code page use the document's.
    int currentCodePage() {
        const int font = state().character.font >= 0 ? state().character.font : defaultFont_;
        auto found = fonts_.find(font);
        if (found != fonts_.end() && state().destination == Destination::Body)
            if (int codePage = codePageOfCharset(found->second.charset); codePage > 0)
                return codePage;
        return documentCodePage_;
    }

    void flushBytes() {
        if (bytes_.isEmpty())
            return;
        const int codePage = currentCodePage();
        // The decoder is kept for as long as the code page stays the same.
        if (!decoder_ || decoder_->codePage() != codePage)
            decoder_ = std::make_unique<CodePageDecoder>(codePage);
        QString decoded = decoder_->decode(bytes_);
        bytes_.clear();
        appendText(decoded);
    }

    void appendText(const QString& text) {
        switch (state().destination) {
        case Destination::Body:
            break;
        case Destination::FontTable:
        case Destination::BookmarkStart:
        case Destination::BookmarkEnd:
            if (state().destination == Destination::FontTable && text.contains(u';')) {
                // The semicolon ends the font entry, and only what stands before it belongs to the
                // name.
                destinationText_ += text.left(text.indexOf(u';'));
                finishFontEntry();
                return;
            }
            destinationText_ += text;
            return;
        default:
            return;
        }
        QTextCharFormat format = characterFormat();
        // Text of equal format extends the last run. A picture or bookmark in between is then the
        // last item, so the text after it starts a new run and keeps its place.
        if (!paragraph_.items.empty() && paragraph_.items.back().kind == ContentItem::Text &&
            paragraph_.items.back().format == format) {
            paragraph_.items.back().text += text;
            return;
        }
        ContentItem item;
        item.text = text;
        item.format = format;
        paragraph_.items.push_back(std::move(item));
    }

    // Sets only what differs from the defaults; a property left unset lets the document's own
    // default apply.
    QTextCharFormat characterFormat() {
        const CharacterState& character = state().character;
        QTextCharFormat format;
        if (character.bold)
            format.setFontWeight(QFont::Bold);
        if (character.italic)
            format.setFontItalic(true);
        if (character.underline)
            format.setFontUnderline(true);
        // Half points to points: a size of 28 is 14 points.
        if (character.size != standardFontSize)
            format.setFontPointSize(character.size / 2.0);
        // Index 0, an index past the table's end and an entry without a color all leave the text
        // in the default color.
        if (character.color > 0 && std::size_t(character.color) < colors_.size() && colors_[character.color])
            format.setForeground(*colors_[character.color]);
        const int font = character.font >= 0 ? character.font : defaultFont_;
        auto found = fonts_.find(font);
        // The document's own default family is left out, as is a font the table does not hold.
        if (found != fonts_.end() && found->second.name != model_.engine().defaultFont().family())
            format.setFontFamilies({found->second.name});
        return format;
    }

    ReadParagraph takeParagraph() {
        ReadParagraph done = std::move(paragraph_);
        // A moved-from paragraph has no dependable contents, so a fresh one is assigned before
        // more items arrive.
        paragraph_ = ReadParagraph{};
        const ParagraphState& state = this->state().paragraph;
        done.alignment = state.alignment;
        // Frame settings are ignored inside a table.
        if (state.frame.framed && !state.inTable) {
            FrameSettings frame;
            frame.width = state.frame.width;
            frame.height = state.frame.height;
            // Positions given from the page edge are turned into positions from the margin: 100
            // points from the page with a left margin of 72 gives 28. The margins are those read
            // up to this point.
            frame.horizontalPosition = state.frame.x - (state.frame.xFromPage ? page_.leftMargin : 0.0);
            frame.verticalPosition = state.frame.y - (state.frame.yFromPage ? page_.topMargin : 0.0);
            frame.horizontalDistanceFromText = state.frame.distanceX;
            frame.verticalDistanceFromText = state.frame.distanceY;
            done.frame = frame;
        }
        return done;
    }

    // A paragraph ends: in a table it joins the current cell, else it goes
    // into the document after any table gathered so far.
    void endParagraph(bool withinCell) {
        // \nestcell passes true, so the text of a nested cell becomes a paragraph of the cell
        // being filled.
        const bool inTable = withinCell || state().paragraph.inTable;
        if (inTable) {
            cell_.paragraphs.push_back(takeParagraph());
            cellOpen_ = true;
            return;
        }
        // A paragraph outside a table ends a row that lacks its \row, and the table is then handed
        // over before the paragraph so that both keep their order.
        if (cellOpen_ || !row_.cells.empty())
            endRow();
        flushTable();
        ReadParagraph done = takeParagraph();
        // An empty paragraph ended by \par is still added; only the leftover after the last
        // closing brace is dropped.
        if (!atEnd(done))
            builder_.paragraph(done);
    }

    // The text after the last paragraph end, when there is none, adds nothing.
    bool atEnd(const ReadParagraph& paragraph) const { return groups_.empty() && paragraph.items.empty(); }

    void endCell() {
        // The paragraph is taken even when it has no items, so a finished cell holds at least one.
        cell_.paragraphs.push_back(takeParagraph());
        row_.cells.push_back(std::move(cell_));
        cell_ = ReadCell{};
        cellOpen_ = false;
    }

    void endRow() {
        // Text or paragraphs not closed by \cell still form the row's last cell.
        if (cellOpen_ || !paragraph_.items.empty())
            endCell();
        // Both loops stop at the shorter list. With three cells but two \cellx, the third keeps
        // texture 0 and borders -1.
        for (std::size_t index = 0; index < row_.cells.size() && index < rowTextures_.size(); ++index)
            row_.cells[index].texture = rowTextures_[index];
        for (std::size_t index = 0; index < row_.cells.size() && index < rowBorders_.size(); ++index)
            row_.cells[index].borderSides = rowBorders_[index];
        if (!row_.cells.empty())
            table_.rows.push_back(std::move(row_));
        row_ = ReadRow{};
    }

    void flushTable() {
        // Rows collect until a paragraph outside a table or the end of the file, so rows that
        // follow one another form one table.
        if (table_.rows.empty())
            return;
        builder_.table(table_);
        table_ = ReadTable{};
    }

    RtfTokenizer tokenizer_;
    DocumentModel& model_;
    DocumentBuilder builder_;
    // The open groups, outermost first. It is not empty until the last brace closes.
    std::vector<GroupState> groups_;
    GroupState outermost_;
    PageSettings page_;

    QByteArray bytes_;
    std::unique_ptr<CodePageDecoder> decoder_;
    // Used until \ansicpg names another code page.
    int documentCodePage_ = 1252;
    int skipCount_ = 0;

    std::map<int, FontEntry> fonts_;
    // The font entry being read, with its number; -1 means that none has been given yet.
    std::pair<int, FontEntry> fontEntry_{-1, FontEntry{}};
    int defaultFont_ = 0;
    // Indexed by \cf; an entry without a value is one the file left empty.
    std::vector<std::optional<QColor>> colors_;
    QColor colorPending_;
    bool colorTouched_ = false;
    Destination groupDestinationAtStar_ = Destination::Body;
    // The font or bookmark name being collected, kept apart from the paragraph's text.
    QString destinationText_;
    PictureState picture_;

    ReadParagraph paragraph_;
    ReadCell cell_;
    // True while cell_ holds paragraphs that no \cell has closed yet.
    bool cellOpen_ = false;
    ReadRow row_;
    ReadTable table_;
    // Shading and borders by cell, in the order of the \cellx words, applied to the cells in
    // endRow.
    std::vector<int> rowTextures_;
    int pendingTexture_ = 0;
    std::vector<int> rowBorders_;
    int pendingBorders_ = -1;
    int borderSide_ = -1; // the cell side the border words describe, or -1

    // A cell's side is named first; the line's style and width follow.
    void cellBorder(int side) {
        borderSide_ = side;
        if (pendingBorders_ < 0)
            pendingBorders_ = 0;
        // Naming a side clears its bit, so it counts as without a line until a style word draws
        // one. Top then bottom, each with \brdrs, goes from -1 to 0, to 1, and then to 5.
        pendingBorders_ &= ~(1 << side);
    }
    void borderLine(bool drawn) {
        // The same style words also describe other borders; with no cell side named they do
        // nothing.
        if (borderSide_ < 0)
            return;
        if (drawn)
            pendingBorders_ |= 1 << borderSide_;
        else
            pendingBorders_ &= ~(1 << borderSide_);
    }
};

} // namespace

namespace {

// While a file is read, its engine lays nothing out: the whole file is one
// edit, made with no page size, which the engine does not lay out. Its
// page size then comes back as the file set it, if the document is laid
// out at all by then, which has the engine lay the whole document out
// again, in steps between the calls Word serves.
// The bookmarks the file sets are placed where they end up: the one notice
// of the edit as a whole moves none of them.
class LayoutAfterReading {
public:
    explicit LayoutAfterReading(DocumentModel& model)
        : model_(model), reading_(model.engine()), edit_(&model.engine()) {
        edit_.beginEditBlock();
        model_.engine().setPageSize(QSizeF(0, 0));
    }
    // Runs also when the read throws, so the edit block is closed and the page layout applied
    // either way.
    ~LayoutAfterReading() {
        QTextDocument& engine = model_.engine();
        // Set to zero again so that the engine has no page size when the edit block closes,
        // whatever was set during the read.
        engine.setPageSize(QSizeF(0, 0));
        edit_.endEditBlock();
        LivePositions::of(engine)->rebase();
        // Must follow the read, whose last step stores the file's page settings in the model.
        applyPageLayout(engine, model_.pageSettings(), model_.isLaidOut());
    }
    LayoutAfterReading(const LayoutAfterReading&) = delete;
    LayoutAfterReading& operator=(const LayoutAfterReading&) = delete;

private:
    DocumentModel& model_;
    LivePositions::ToldEdit reading_;
    QTextCursor edit_;
};

} // namespace

void readRtf(QByteArrayView data, DocumentModel& model) {
    // Declared before the reader, which is a temporary and is gone by the end of the next
    // statement, so the layout returns only after it has finished.
    const LayoutAfterReading layout(model);
    RtfReader(data, model).read();
}

} // namespace wordserver
