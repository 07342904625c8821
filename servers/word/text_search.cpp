/*
 * Finds the first or last occurrence of a string that satisfies the case and whole-word options,
 * trying one candidate after another until one passes.
 */
#include "servers/word/text_search.h"

namespace wordserver {

namespace {

bool isWordCharacter(QChar character) {
    return character.isLetterOrNumber() || character == u'_';
}

// The ends of the text count as boundaries. For "cat" in "cat_1 cat", index 0 fails because an
// underscore follows, and index 6 passes.
bool standsAlone(const QString& text, int index, int length) {
    bool before = index == 0 || !isWordCharacter(text.at(index - 1));
    bool after = index + length >= text.size() || !isWordCharacter(text.at(index + length));
    return before && after;
}

} // namespace

std::optional<int> findText(const QString& text, const QString& needle, const SearchOptions& options) {
    // An empty needle would otherwise match at once.
    if (needle.isEmpty() || needle.size() > text.size())
        return std::nullopt;
    const Qt::CaseSensitivity sensitivity = options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (options.forward) {
        for (qsizetype index = text.indexOf(needle, 0, sensitivity); index >= 0;
             index = text.indexOf(needle, index + 1, sensitivity))
            if (!options.matchWholeWord || standsAlone(text, int(index), int(needle.size())))
                return int(index);
    } else {
        // Index 0 ends the loop by hand, since lastIndexOf reads -1 as "from the end" and the
        // search would start over.
        for (qsizetype index = text.lastIndexOf(needle, -1, sensitivity); index >= 0;
             index = index == 0 ? -1 : text.lastIndexOf(needle, index - 1, sensitivity))
            if (!options.matchWholeWord || standsAlone(text, int(index), int(needle.size())))
                return int(index);
    }
    return std::nullopt;
}

} // namespace wordserver
