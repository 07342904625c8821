/*
 * Converts text between UTF-8 and UTF-16 and compares names without regard to ASCII case. Both
 * conversions walk the input once, decode one code point at a time and put U+FFFD where decoding
 * fails, so no input makes them fail. The comparisons work unit by unit and need equal lengths.
 */
#include "platform/com/text.h"

#include <cstdint>

namespace com {

std::u16string utf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: a UTF-8 sequence never has fewer bytes than it gives UTF-16 units.
    out.reserve(utf8.size());
    auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
    std::size_t i = 0;
    while (i < utf8.size()) {
        unsigned char lead = byteAt(i);
        // What a malformed byte gives: one U+FFFD and a step of one byte. A text cut off after E2
        // 82 therefore ends in two of them.
        std::uint32_t code = 0xFFFD;
        std::size_t length = 1;
        std::size_t extra = 0;
        // C0 and C1 could only start overlong forms and F5 upward would pass U+10FFFF, so they
        // keep the default.
        if (lead < 0x80)
            code = lead;
        else if (lead >= 0xC2 && lead < 0xE0)
            extra = 1;
        else if (lead >= 0xE0 && lead < 0xF0)
            extra = 2;
        else if (lead >= 0xF0 && lead < 0xF5)
            extra = 3;
        if (extra != 0 && i + extra < utf8.size()) {
            // Keeps the payload bits of the lead byte, 5, 4 or 3 of them. E2 82 AC gives 2, then
            // 0x82, then 0x20AC.
            std::uint32_t value = lead & (0x3Fu >> extra);
            bool good = true;
            for (std::size_t k = 1; k <= extra; ++k) {
                if ((byteAt(i + k) & 0xC0) != 0x80) {
                    good = false;
                    break;
                }
                value = (value << 6) | (byteAt(i + k) & 0x3F);
            }
            // The smallest value that needs each length; E0 80 80 decodes to 0, below 0x800, and
            // is refused.
            static constexpr std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
            if (good && value >= minimum[extra] && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
                code = value;
                length = extra + 1;
            }
        }
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into D83D and DE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

std::string utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form.
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

namespace {
char16_t fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }
} // namespace

bool equalsIgnoringCase(std::u16string_view left, std::string_view right) {
    if (left.size() != right.size())
        return false;
    // The byte goes through unsigned char so that one above 0x7F is not sign-extended.
    for (std::size_t i = 0; i < left.size(); ++i)
        if (fold(left[i]) != fold(static_cast<char16_t>(static_cast<unsigned char>(right[i]))))
            return false;
    return true;
}

bool equalsIgnoringCase(std::u16string_view left, std::u16string_view right) {
    if (left.size() != right.size())
        return false;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (fold(left[i]) != fold(right[i]))
            return false;
    return true;
}

} // namespace com
