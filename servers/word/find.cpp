/*
 * Searches the text of one range and, if asked, replaces what it finds, leaving the range on the
 * result. Execute checks its arguments first, then searches a copy of the range's text and turns
 * the offsets found back into document positions. That works only because the model's text has one
 * UTF-16 unit for each position. Replacements go through the model, and the end of the searched
 * span is moved along with them.
 */
#include "servers/word/find.h"

#include "platform/typelib/word_library.h"
#include "servers/word/com_values.h"
#include "servers/word/document_model.h"
#include "servers/word/range.h"
#include "servers/word/text_search.h"

namespace wordserver {

namespace {

// Execute's parameters, by position.
enum Parameter : std::size_t {
    FindText,
    MatchCase,
    MatchWholeWord,
    MatchWildcards,
    MatchSoundsLike,
    MatchAllWordForms,
    Forward,
    Wrap,
    Format,
    ReplaceWith,
    Replace,
};

// Fails on True instead of ignoring it, so that a client is not given matches from a plainer
// search than it asked for.
void refuseSwitch(const com::Arguments& arguments, std::size_t index, const char* what) {
    if (arguments.boolean(index, false))
        arguments.fail(com::E_NOTIMPL, std::string("cannot ") + what + "; pass False or leave it out");
}

// The format a replacement takes: that of the text it replaces.
QTextCharFormat replacedFormat(const DocumentModel& content, int start, int end) {
    // The first format stands for the whole match: replacing a bold "a" followed by a plain "b"
    // gives bold text. The list is empty when the span holds only marks or pictures, and the
    // format before it is used then.
    auto formats = content.formats(start, end);
    return formats.empty() ? content.formatBefore(start) : textFormatOnly(formats.front());
}

} // namespace

Find::Find(com::ComPtr<Range> range) : DispatchObject(typelib::word::find), range_(std::move(range)) {}

Find::~Find() = default;

std::span<const Find::Binding> Find::bindings() {
    using typelib::word::find;
    static const Binding table[] = {
        {com::memberId(find, "Text"), &Find::text, &Find::putText},
        {com::memberId(find, "Execute"), &Find::execute},
    };
    return table;
}

com::Variant Find::text(com::Arguments&) {
    return textValue(text_);
}

void Find::putText(com::Arguments& arguments) {
    text_ = toQString(arguments.putText());
}

com::Variant Find::execute(com::Arguments& arguments) {
    using namespace typelib::word::constants;
    // FindText serves this call alone and does not change the Text property. An empty string that
    // is passed explicitly is not an omitted one: it fails below even when Text is set.
    const QString needle = arguments.isOmitted(FindText) ? text_ : toQString(arguments.text(FindText));
    if (needle.isEmpty())
        arguments.fail(com::E_INVALIDARG, "was given no text to find");
    SearchOptions options;
    options.matchCase = arguments.boolean(MatchCase, false);
    options.matchWholeWord = arguments.boolean(MatchWholeWord, false);
    options.forward = arguments.boolean(Forward, true);
    refuseSwitch(arguments, MatchWildcards, "match wildcards");
    refuseSwitch(arguments, MatchSoundsLike, "match words that sound alike");
    refuseSwitch(arguments, MatchAllWordForms, "match all word forms");
    const int wrap = arguments.integer(Wrap, wdFindStop);
    if (wrap < wdFindStop || wrap > wdFindAsk)
        arguments.fail(com::E_INVALIDARG, "was given Wrap " + std::to_string(wrap) + "; it takes 0, 1 or 2");
    const int replace = arguments.integer(Replace, wdReplaceNone);
    if (replace < wdReplaceNone || replace > wdReplaceAll)
        arguments.fail(com::E_INVALIDARG, "was given Replace " + std::to_string(replace) +
                                              "; it takes 0 (none), 1 (one) or 2 (all)");
    // Leaving ReplaceWith out means an empty replacement, so a replace then deletes the matches.
    const QString replacement = toQString(arguments.text(ReplaceWith, u""));

    // Replacing every occurrence goes through the range from its start,
    // whichever way the search was asked to go.
    if (replace == wdReplaceAll)
        options.forward = true;

    DocumentModel& content = range_->model();
    const int start = range_->startPosition();
    int end = range_->endPosition();
    // A search stops at the end of its range whatever Wrap says: a range's
    // search never wraps.
    auto found = findText(content.text(start, end), needle, options);
    if (!found)
        return booleanValue(false);
    // The offset counts from the range's start: with the range at 10, a match at 4 and a needle of
    // 3 units, the match is 14 to 17.
    int foundStart = start + *found;
    int foundEnd = foundStart + int(needle.size());
    if (replace == wdReplaceNone) {
        range_->setBounds(foundStart, foundEnd);
        return booleanValue(true);
    }
    // Each turn searches on from the end of the last replacement, so a replacement that contains
    // the needle is not matched again and the loop ends. With "a-a" at 0 to 3 and "a" replaced by
    // "aa", the first turn gives 0 to 2 and moves the end to 4; the second finds 3 to 4, replaces
    // it up to 5, and nothing is left to search.
    do {
        const int replacedEnd = content.replaceText(foundStart, foundEnd, replacement,
                                                    replacedFormat(content, foundStart, foundEnd));
        end += replacedEnd - foundEnd;
        // Set on every turn, so the range finishes on the last replacement. The search itself goes
        // by the local positions.
        range_->setBounds(foundStart, replacedEnd);
        if (replace == wdReplaceOne)
            break;
        found = findText(content.text(replacedEnd, end), needle, options);
        if (found) {
            foundStart = replacedEnd + *found;
            foundEnd = foundStart + int(needle.size());
        }
    } while (found);
    return booleanValue(true);
}

} // namespace wordserver
