/*
 * Turns a cell's value into the text the cell shows, following a number format code. A number goes
 * from formatCellValue to formatNumber, which splits the code into sections, picks one by the
 * number's sign, has parseSection break it into tokens and hands these to the date, general or
 * digit formatter. Text takes the shorter way through formatText, and booleans and errors do not
 * look at the code. The `fits` test, when given, says whether a text has room: the general form
 * gives up digits until it fits, while dates and digit sections become number signs. No state is
 * kept between calls, so a code is parsed anew each time.
 */
#include "servers/excel/number_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace excelserver {

namespace {

// One piece of a format section.
struct Token {
    enum class Kind {
        Literal,   // text shown as it is
        Digit,     // 0, # or ? in the integer, fraction or exponent part
        Point,     // the decimal point
        Exponent,  // E+ or E-: `text` holds the sign character
        General,   // the general number form
        TextValue, // @: the cell's text
        Date,      // y, m, d, h, s, AM/PM, A/P, [h], [m], [s], .0 after s
    };
    Kind kind;
    // A Digit keeps its placeholder character here and a Literal its shown text. A Date keeps its
    // run of letters in lower case, its bracketed form or its point with zeros, so the formatters
    // tell date parts apart by the first character and the length. Point, General and TextValue
    // leave it empty.
    std::u16string text;
};

// What parseSection learns from one section. The formatters walk the tokens in order, while the
// counts and flags hold what concerns the whole number and has no place of its own in the output.
struct Section {
    std::vector<Token> tokens;
    bool grouping = false; // a comma between digit placeholders
    int scale = 0;         // trailing commas: thousands to divide by
    int percents = 0;
    bool isDate = false;
    bool hasNumber = false; // digit placeholders or General
};

// Changes A to Z alone; other letters stay as they are, which is enough for the letters format
// codes use.
char16_t lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// `at` must not lie past the end of `text`, or the unsigned subtraction would wrap and the length
// test would pass.
bool startsWithIgnoringCase(std::u16string_view text, std::size_t at, std::u16string_view prefix) {
    if (text.size() - at < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[at + i]) != lower(prefix[i]))
            return false;
    return true;
}

// The sections of a code, split at the semicolons outside quotes,
// brackets and escapes.
std::vector<std::u16string_view> splitSections(std::u16string_view code) {
    // The pieces are views into `code`, so its characters must outlive them. There is at least one
    // piece, even for an empty code, which lets callers take the first without asking.
    std::vector<std::u16string_view> sections;
    std::size_t start = 0;
    bool quoted = false;
    bool bracketed = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        char16_t c = code[i];
        if (quoted) {
            quoted = c != u'"';
        } else if (bracketed) {
            bracketed = c != u']';
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'[') {
            bracketed = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // The character after these is data, not syntax: in "0\;0" the semicolon is shown and
            // does not split. parseSection skips the same pairs, and the two must agree on them.
            ++i;
        } else if (c == u';') {
            sections.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(code.substr(start));
    return sections;
}

// Joins neighbouring literals into one token, so a run of plain characters does not fill the list
// with single ones.
void addLiteral(Section& section, std::u16string_view text) {
    if (!section.tokens.empty() && section.tokens.back().kind == Token::Kind::Literal)
        section.tokens.back().text += text;
    else
        section.tokens.push_back({Token::Kind::Literal, std::u16string(text)});
}

bool isDigitPlaceholder(char16_t c) {
    return c == u'0' || c == u'#' || c == u'?';
}

// Reads the section once from left to right. Each branch leaves `i` on the last character it used,
// because the loop itself steps to the next; that is why the keyword branches add one less than
// the keyword's length.
Section parseSection(std::u16string_view code) {
    Section section;
    bool afterPoint = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char16_t c = code[i];
        const char16_t l = lower(c);
        if (c == u'"') {
            std::size_t end = code.find(u'"', i + 1);
            // A quote left open runs to the end of the section. `i` then equals the size and the
            // loop ends.
            if (end == std::u16string_view::npos)
                end = code.size();
            addLiteral(section, code.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == u'\\') {
            if (i + 1 < code.size())
                addLiteral(section, code.substr(++i, 1));
        } else if (c == u'_') {
            ++i;
            // The character after "_" stands for a gap of its own width; plain text has no widths,
            // so one space takes its place.
            addLiteral(section, u" ");
        } else if (c == u'*') {
            ++i; // a fill character: the cell is not filled here
        } else if (c == u'[') {
            std::size_t end = code.find(u']', i);
            if (end == std::u16string_view::npos)
                end = code.size();
            std::u16string_view inside = code.substr(i + 1, end - i - 1);
            if (!inside.empty() && inside.front() == u'$') {
                // A currency and its locale: the symbol is what comes before "-".
                std::u16string_view symbol = inside.substr(1, inside.find(u'-') - 1);
                // With no "-" the count computed from `find` is huge and substr cuts it to what is
                // left, so the whole rest is the symbol. "[$kr-41D]" adds "kr", and "[$-409]" adds
                // an empty text.
                addLiteral(section, symbol);
            } else if (!inside.empty() && (lower(inside.front()) == u'h' || lower(inside.front()) == u'm' ||
                                           lower(inside.front()) == u's')) {
                // The brackets stay in the token's text: formatDate knows an elapsed time by the
                // leading "[", and isMinutes looks behind it for the letter.
                std::u16string elapsed = u"[";
                for (char16_t part : inside)
                    elapsed += lower(part);
                section.tokens.push_back({Token::Kind::Date, elapsed + u"]"});
                section.isDate = true;
            }
            // Colours and conditions change nothing in the text.
            i = end;
        } else if (startsWithIgnoringCase(code, i, u"General")) {
            section.tokens.push_back({Token::Kind::General, {}});
            section.hasNumber = true;
            i += 6;
        } else if (startsWithIgnoringCase(code, i, u"AM/PM")) {
            section.tokens.push_back({Token::Kind::Date, u"am/pm"});
            section.isDate = true;
            i += 4;
        } else if (startsWithIgnoringCase(code, i, u"A/P")) {
            section.tokens.push_back({Token::Kind::Date, u"a/p"});
            section.isDate = true;
            i += 2;
        } else if (l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's') {
            std::size_t end = i;
            while (end < code.size() && lower(code[end]) == l)
                ++end;
            // The whole run becomes one token, since its length chooses the form: "d" gives 5,
            // "dd" gives 05 and "ddd" a short day name.
            section.tokens.push_back({Token::Kind::Date, std::u16string(end - i, l)});
            section.isDate = true;
            i = end - 1;
        } else if (c == u'@') {
            section.tokens.push_back({Token::Kind::TextValue, {}});
        } else if (isDigitPlaceholder(c)) {
            section.tokens.push_back({Token::Kind::Digit, std::u16string(1, c)});
            section.hasNumber = true;
        } else if (c == u'.') {
            // A point with zeros after a date part is a fraction of a second and becomes one Date
            // token. This works only because `isDate` was set by an earlier token, so the order of
            // reading matters.
            if (section.isDate && i + 1 < code.size() && code[i + 1] == u'0') {
                std::size_t end = i + 1;
                while (end < code.size() && code[end] == u'0')
                    ++end;
                section.tokens.push_back({Token::Kind::Date, std::u16string(code.substr(i, end - i))});
                i = end - 1;
            } else if (!afterPoint) {
                section.tokens.push_back({Token::Kind::Point, {}});
                afterPoint = true;
            } else {
                addLiteral(section, u".");
            }
        } else if (c == u',') {
            // A comma has three meanings, told apart by its neighbours. In "#,##0,," the first
            // stands between placeholders and turns on grouping, the second follows a placeholder
            // and the third follows a comma, so `scale` becomes 2 and 12345678 shows as 12. A
            // comma in none of these places is shown as it is.
            const bool digitBefore = i > 0 && isDigitPlaceholder(code[i - 1]);
            const bool digitAfter = i + 1 < code.size() && isDigitPlaceholder(code[i + 1]);
            if (digitBefore && digitAfter && !afterPoint)
                section.grouping = true;
            else if (digitBefore || (i > 0 && code[i - 1] == u','))
                ++section.scale;
            else
                addLiteral(section, u",");
        } else if (c == u'%') {
            // Counted for the multiplication in formatNumber and also shown where it stands.
            ++section.percents;
            addLiteral(section, u"%");
        } else if (l == u'e' && i + 1 < code.size() && (code[i + 1] == u'+' || code[i + 1] == u'-')) {
            section.tokens.push_back({Token::Kind::Exponent, std::u16string(1, code[i + 1])});
            afterPoint = true; // the exponent's digits are not a fraction
            ++i;
        } else {
            addLiteral(section, code.substr(i, 1));
        }
    }
    // A date section's digits are none; "0" in "[h]:mm:ss.0" was taken above.
    if (section.isDate)
        section.hasNumber = false;
    return section;
}

// Widens each char by itself, so it is right for ASCII only; it is used on digits, signs, points
// and the letter E.
std::u16string ascii(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// A non-negative number rounded to `decimals` places, with its integer and
// fraction digits apart.
struct Rounded {
    std::string integer;
    std::string fraction;
};

// Spreadsheets round the 15 significant digits a number holds, half away
// from zero: 2.5 to 3 and 1.005 to 1.01.
Rounded roundTo(double value, int decimals) {
    // The value must be finite and not negative, since every character before the "e" except the
    // point is taken as a digit. Fourteen places after the first digit make 15 significant ones,
    // so 1.005, held in binary as slightly less, reads as 1.00500000000000 and its 5 can round up.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    std::string text(buffer);
    const std::size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    std::string digits;
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            digits.push_back(text[i]);
    // digits[0] stands for 10^exponent; make every place down to
    // 10^-decimals explicit.
    int integerCount = exponent + 1;
    // A value below 1 gets leading zeros so that one integer digit exists: 0.05 has exponent -2,
    // takes two zeros and becomes 005..., with the integer part "0".
    if (integerCount < 1) {
        digits.insert(0, static_cast<std::size_t>(1 - integerCount), '0');
        integerCount = 1;
    }
    const std::size_t kept = static_cast<std::size_t>(integerCount + decimals);
    // Makes sure the digit after the last kept one exists, because it decides the rounding.
    if (digits.size() < kept + 1)
        digits.append(kept + 1 - digits.size(), '0');
    const bool up = digits[kept] >= '5';
    digits.resize(kept);
    if (up) {
        std::size_t i = digits.size();
        // Carries through the nines. 9.99 at one decimal keeps "99", which turns to "00"; no digit
        // is left to raise, so a 1 is put in front and the integer part grows by one place to give
        // 10.0.
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0) {
            digits.insert(0, 1, '1');
            ++integerCount;
        } else {
            ++digits[i - 1];
        }
    }
    std::string integer = digits.substr(0, static_cast<std::size_t>(integerCount));
    // Drops leading zeros but keeps the last digit, so an integer part of zeros alone stays "0".
    const std::size_t leading = std::min(integer.find_first_not_of('0'), integer.size() - 1);
    return {integer.substr(leading), digits.substr(static_cast<std::size_t>(integerCount))};
}

// The spreadsheet's general form: up to 15 significant digits, fixed while
// the value lies between 1E-9 and 1E15 and no digit would be lost to it.
std::u16string generalText(double value, int maximumDecimals = 30) {
    // Zero has no logarithm, so it must be answered before the exponent is taken.
    if (value == 0)
        return u"0";
    const double magnitude = std::fabs(value);
    const int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    if (exponent < 15 && exponent >= -9) {
        // 14 minus the exponent is the number of decimals that reaches the 15th significant digit:
        // 1234.5 has exponent 3 and gets 11. `maximumDecimals` lowers this when fittedGeneral
        // looks for a shorter text.
        int decimals = std::clamp(14 - exponent, 0, std::min(maximumDecimals, 30));
        Rounded rounded = roundTo(magnitude, decimals);
        // The places were filled up with zeros by the rounding; 1234.50000000000 becomes 1234.5,
        // and an empty fraction drops the point too.
        while (!rounded.fraction.empty() && rounded.fraction.back() == '0')
            rounded.fraction.pop_back();
        std::string text = (value < 0 ? "-" : "") + rounded.integer;
        if (!rounded.fraction.empty())
            text += "." + rounded.fraction;
        return ascii(text);
    }
    // An empty text means the size of the number calls for the scientific form; fittedGeneral
    // tests for it.
    return {};
}

// The scientific form with `decimals` digits after the point at most
// ("1.23457E+11").
std::u16string scientificText(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*E", decimals, value);
    std::string text(buffer);
    std::size_t e = text.find('E');
    std::string mantissa = text.substr(0, e);
    // Zeros are dropped only when there is a point, so they are known to be decimals, and the
    // point stops the loop. 1.00000000000000 becomes 1.
    if (mantissa.find('.') != std::string::npos) {
        while (mantissa.back() == '0')
            mantissa.pop_back();
        if (mantissa.back() == '.')
            mantissa.pop_back();
    }
    int exponent = std::atoi(text.c_str() + e + 1);
    char exponentText[16];
    // The exponent is written again from its value to give it a sign and at least two digits,
    // whatever width the C library printed.
    std::snprintf(exponentText, sizeof exponentText, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return ascii(mantissa + exponentText);
}

// `fits` must be callable here; callers without one have to return before. One sign is given even
// when nothing fits, and the limit of 255 ends the loop for a test that accepts everything.
std::u16string hashes(const FitsInCell& fits) {
    std::u16string text = u"#";
    while (text.size() < 255 && fits(text + u"#"))
        text += u"#";
    return text;
}

// The general form that fits: as many digits as fit, then scientific.
std::u16string fittedGeneral(double value, const std::u16string& before, const std::u16string& after,
                             const FitsInCell& fits) {
    std::u16string full = generalText(value);
    if (!full.empty()) {
        // An empty `fits` means there is no width to keep to, so the full form is taken at once.
        if (!fits || fits(before + full + after))
            return before + full + after;
        const std::size_t point = full.find(u'.');
        if (point != std::u16string::npos) {
            // Begins with one decimal fewer than the full text has. With room for six characters,
            // 1234.5678 is tried as 1234.568 and 1234.57 before 1234.6 fits. An integer has no
            // decimals to give up and goes on to the scientific form.
            for (int decimals = static_cast<int>(full.size() - point - 2); decimals >= 0; --decimals) {
                std::u16string shorter = generalText(value, decimals);
                // Showing 0.0004 as 0 would hide the number, so the search stops and the
                // scientific form gets its turn with 4E-04.
                if (shorter.find_first_of(u"123456789") == std::u16string::npos)
                    break; // every digit would be lost
                if (fits(before + shorter + after))
                    return before + shorter + after;
            }
        }
    }
    // Gives up one mantissa digit at a time. Without `fits` the first round returns, so the number
    // signs below are reached only when there is a test to call.
    for (int decimals = 14; decimals >= 0; --decimals) {
        std::u16string text = before + scientificText(value, decimals) + after;
        if (!fits || fits(text))
            return text;
    }
    return hashes(fits);
}

struct CivilDate {
    int year;
    int month;
    int day;
    int weekday; // 0 for Sunday
};

// Days since 1970-01-01 to a calendar date (the proleptic Gregorian one).
CivilDate civilFromDays(long long days) {
    // Adding 11, which is 4 for Thursday plus a full week, keeps the sum positive for days before
    // 1970, where the remainder is negative: day -1 gives 10 % 7 = 3, a Wednesday.
    const int weekday = static_cast<int>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    // Moves the start to 1 March of year 0, so that the leap day ends a year and needs no case of
    // its own. Day 0 becomes 719468: era 4, day 135080 of it, year 369 and day 306 of that year,
    // which the lines below turn into 1 January 1970.
    days += 719468;
    // An era is 400 years, after which the calendar repeats. Division truncates towards zero, so
    // negative counts are shifted first to round down.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0, and 153 is the length of the five months from March to July.
    // Day 306 gives 10, which is January and so belongs to the next calendar year.
    const long long monthPart = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthPart + 2) / 5 + 1);
    const int month = static_cast<int>(monthPart < 10 ? monthPart + 3 : monthPart - 9);
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year), month, day, weekday};
}

// The calendar date of a day serial. In the 1900 system day 60 is the
// 29 February 1900 that spreadsheets have always counted, and day 0 is
// "1900-01-00".
CivilDate dateOfSerial(long long serial, bool date1904) {
    if (date1904)
        return civilFromDays(serial - 24107); // 1904-01-01 is day 0
    if (serial == 0)
        return {1900, 1, 0, 6};
    if (serial == 60)
        return {1900, 2, 29, 4};
    // Before the extra day the serials lag one behind the real calendar: serial 1 becomes 2, and 2
    // - 25569 = -25567 is 1 January 1900. From 61 on no shift is needed.
    if (serial < 60)
        ++serial;
    return civilFromDays(serial - 25569); // 1970-01-01 is day 25569
}

constexpr std::array<std::u16string_view, 12> monthNames = {
    u"January", u"February", u"March",     u"April",   u"May",      u"June",
    u"July",    u"August",   u"September", u"October", u"November", u"December"};
constexpr std::array<std::u16string_view, 7> dayNames = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                                         u"Thursday", u"Friday", u"Saturday"};

// Fills with zeros on the left up to `width` and never cuts, so longer numbers keep their digits.
// The number must not be negative, or the zeros would come before its sign.
std::u16string padded(long long number, std::size_t width) {
    std::u16string text = ascii(std::to_string(number));
    if (text.size() < width)
        text.insert(0, width - text.size(), u'0');
    return text;
}

// Whether the "m" at `index` means minutes: it follows an hour or comes
// before seconds, with only literals between.
bool isMinutes(const std::vector<Token>& tokens, std::size_t index) {
    // Only the nearest date part on each side counts. In "h:mm" the hour before decides and in
    // "mm:ss" the seconds after; in "d/m h" the day stops the first search, the hour fails the
    // second, and the m is a month.
    for (std::size_t i = index; i-- > 0;) {
        if (tokens[i].kind != Token::Kind::Date)
            continue;
        const char16_t first = tokens[i].text[0] == u'[' ? tokens[i].text[1] : tokens[i].text[0];
        if (first == u'h')
            return true;
        break;
    }
    for (std::size_t i = index + 1; i < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Kind::Date)
            continue;
        const char16_t first = tokens[i].text[0] == u'[' ? tokens[i].text[1] : tokens[i].text[0];
        return first == u's';
    }
    return false;
}

std::optional<std::u16string> formatDate(const Section& section, double serial, bool date1904) {
    // The last serial accepted, 2958465, is 31 December 9999 in the 1900 system. No value is
    // returned outside the range, and formatNumber then shows number signs.
    if (serial < 0 || serial >= 2958466)
        return std::nullopt;
    int fractionDigits = 0;
    bool twelveHours = false;
    // These two facts are needed before the output starts: the fraction digits set the rounding,
    // and an AM/PM mark at the end changes the hour written before it.
    for (const Token& token : section.tokens) {
        if (token.kind == Token::Kind::Date && token.text[0] == u'.')
            fractionDigits = std::max(fractionDigits, static_cast<int>(token.text.size() - 1));
        if (token.kind == Token::Kind::Date && (token.text == u"am/pm" || token.text == u"a/p"))
            twelveHours = true;
    }
    // Rounded once to the precision shown, so that 23:59:59.6 shows the
    // next day's 00:00:00 and not 23:59:60.
    const double unitsPerDay = 86400.0 * std::pow(10.0, fractionDigits);
    // Units are seconds, or tenths with ".0" and so on. Serial 0.75 gives 64800 seconds, hour 18.
    // Parts below the shown ones are cut, not rounded: 18:30:59 under "h:mm" shows 18:30.
    const long long units = std::llround(serial * unitsPerDay);
    const long long perDay = static_cast<long long>(unitsPerDay);
    const long long day = units / perDay;
    const long long unitOfDay = units % perDay;
    // The units in one second. With "ss.0", 1.5 seconds are 15 units and the scale is 10, so the
    // second is 1 and the fraction 5.
    const long long scale = perDay / 86400;
    const long long secondOfDay = unitOfDay / scale;
    const long long fraction = unitOfDay % scale;
    const CivilDate date = dateOfSerial(day, date1904);
    const long long hour = secondOfDay / 3600;
    const long long minute = secondOfDay / 60 % 60;
    const long long second = secondOfDay % 60;
    // Elapsed times include the whole days: serial 1.5 under "[h]:mm" gives 129600 seconds, shown
    // as 36:00.
    const long long totalSeconds = day * 86400 + secondOfDay;

    std::u16string out;
    for (std::size_t i = 0; i < section.tokens.size(); ++i) {
        const Token& token = section.tokens[i];
        if (token.kind != Token::Kind::Date) {
            if (token.kind == Token::Kind::Literal)
                out += token.text;
            continue;
        }
        const std::u16string& t = token.text;
        const std::size_t n = t.size();
        if (t[0] == u'[') {
            // The letters without their two brackets, so "[hh]" pads to two digits.
            const std::size_t width = n - 2;
            if (t[1] == u'h')
                out += padded(totalSeconds / 3600, width);
            else if (t[1] == u'm')
                out += padded(totalSeconds / 60, width);
            else
                out += padded(totalSeconds, width);
        } else if (t[0] == u'.') {
            out += u'.' + padded(fraction, n - 1);
        } else if (t[0] == u'y') {
            out += n <= 2 ? padded(date.year % 100, 2) : padded(date.year, 4);
        } else if (t[0] == u'm' && n <= 2 && isMinutes(section.tokens, i)) {
            // Tested before the month branch, as both begin with "m". Three or more letters are a
            // month whatever stands beside them.
            out += padded(minute, n);
        } else if (t[0] == u'm') {
            std::u16string_view name = monthNames[static_cast<std::size_t>(date.month - 1)];
            if (n <= 2)
                out += padded(date.month, n);
            else if (n == 3)
                out += name.substr(0, 3);
            else if (n == 5)
                out += name.substr(0, 1);
            else
                out += name;
        } else if (t[0] == u'd') {
            std::u16string_view name = dayNames[static_cast<std::size_t>(date.weekday)];
            if (n <= 2)
                out += padded(date.day, n);
            else if (n == 3)
                out += name.substr(0, 3);
            else
                out += name;
        } else if (t[0] == u'h') {
            long long shown = hour;
            if (twelveHours) {
                // The twelve-hour clock has no hour 0: midnight and noon both show 12, and 13
                // shows 1.
                shown = hour % 12;
                if (shown == 0)
                    shown = 12;
            }
            out += padded(shown, std::min<std::size_t>(n, 2));
        } else if (t[0] == u's') {
            out += padded(second, std::min<std::size_t>(n, 2));
        } else if (t == u"am/pm") {
            out += hour < 12 ? u"AM" : u"PM";
        } else if (t == u"a/p") {
            out += hour < 12 ? u"A" : u"P";
        }
    }
    return out;
}

// A number in a section of digit placeholders; `value` is not negative.
std::u16string formatDigits(const Section& section, double value) {
    // The first pass sorts the placeholders by part, because a digit's place depends on how many
    // placeholders follow it. The second pass at the end writes the prepared texts in token order,
    // which lets literals stand between digits: 5551234 in "000-0000" gives 555-1234.
    std::vector<char16_t> integerPlaces;
    std::vector<char16_t> fractionPlaces;
    std::vector<char16_t> exponentPlaces;
    enum class Part { Integer, Fraction, Exponent } part = Part::Integer;
    for (const Token& token : section.tokens) {
        if (token.kind == Token::Kind::Point && part == Part::Integer)
            part = Part::Fraction;
        else if (token.kind == Token::Kind::Exponent)
            part = Part::Exponent;
        else if (token.kind == Token::Kind::Digit)
            (part == Part::Integer    ? integerPlaces
             : part == Part::Fraction ? fractionPlaces
                                      : exponentPlaces)
                .push_back(token.text[0]);
    }
    const bool scientific = std::any_of(section.tokens.begin(), section.tokens.end(), [](const Token& token) {
        return token.kind == Token::Kind::Exponent;
    });

    int exponent = 0;
    // Zero keeps exponent 0, since its logarithm is minus infinity and cannot be converted to an
    // integer.
    if (scientific && value != 0) {
        exponent = static_cast<int>(std::floor(std::log10(value)));
        // Several integer placeholders make the exponent a multiple of their count. In "##0.0E+0"
        // the step is 3, so 12345 has its exponent 4 lowered to 3 and shows as 12.3E+3. Rounding
        // down also holds below 1: 0.012 goes from -2 to -3 and shows as 12.0E-3.
        const int step = integerPlaces.size() > 1 ? static_cast<int>(integerPlaces.size()) : 1;
        if (step > 1)
            exponent = static_cast<int>(std::floor(static_cast<double>(exponent) / step)) * step;
        value /= std::pow(10.0, exponent);
        // Rounding may carry the mantissa over to the next power.
        Rounded check = roundTo(value, static_cast<int>(fractionPlaces.size()));
        // In "0.00E+00" the value 9.996 rounds to 10.00, one integer digit too many; the exponent
        // rises to 1, the value becomes 0.9996 and the text is 1.00E+01.
        if (static_cast<int>(check.integer.size()) > step) {
            exponent += step;
            value /= std::pow(10.0, step);
        }
    }
    Rounded rounded = roundTo(value, static_cast<int>(fractionPlaces.size()));
    // An integer part of zero counts as no digits, leaving the choice to the placeholder: 0.5 is
    // 0.5 in "0.0" but .5 in "#.0".
    std::string integerDigits = rounded.integer == "0" ? "" : rounded.integer;

    // Each integer placeholder takes a digit from the right; extra digits
    // go to the first one.
    std::vector<std::u16string> integerTexts(integerPlaces.size());
    {
        // `remaining` counts the digits not yet placed. 1234 in "00" puts 4 in the last place and
        // 123 in the first; 7 in "000" leaves two places without a digit, and "0" fills them.
        std::size_t remaining = integerDigits.size();
        for (std::size_t i = integerPlaces.size(); i-- > 0;) {
            if (remaining > 0) {
                integerTexts[i] = ascii(i == 0 ? integerDigits.substr(0, remaining)
                                               : integerDigits.substr(remaining - 1, 1));
                remaining = i == 0 ? 0 : remaining - 1;
            } else {
                integerTexts[i] = integerPlaces[i] == u'0' ? u"0" : integerPlaces[i] == u'?' ? u" " : u"";
            }
        }
    }
    if (section.grouping) {
        // A comma follows each digit that has a multiple of three digits after it, counted over
        // all places together. 1234567 in "#,##0" is held as 1234, 5, 6 and 7; commas come after
        // the 1, with six left, and after the 4, with three left. Zeros from placeholders count,
        // so 7 in "0,000" shows as 0,007.
        std::size_t digits = 0;
        for (const auto& text : integerTexts)
            for (char16_t c : text)
                digits += c >= u'0' && c <= u'9';
        std::size_t left = digits;
        for (auto& text : integerTexts) {
            std::u16string grouped;
            for (char16_t c : text) {
                grouped += c;
                if (c >= u'0' && c <= u'9' && --left > 0 && left % 3 == 0)
                    grouped += u',';
            }
            text = grouped;
        }
    }
    std::vector<std::u16string> fractionTexts(fractionPlaces.size());
    {
        bool trailing = true;
        for (std::size_t i = fractionPlaces.size(); i-- > 0;) {
            const char digit = rounded.fraction[i];
            if (trailing && digit == '0' && fractionPlaces[i] != u'0') {
                fractionTexts[i] = fractionPlaces[i] == u'?' ? u" " : u"";
            } else {
                trailing = false;
                fractionTexts[i] = std::u16string(1, static_cast<char16_t>(digit));
            }
        }
    }
    std::u16string exponentDigits = ascii(std::to_string(std::abs(exponent)));
    if (exponentDigits.size() < exponentPlaces.size())
        exponentDigits.insert(0, exponentPlaces.size() - exponentDigits.size(), u'0');

    std::u16string out;
    std::size_t integerAt = 0;
    std::size_t fractionAt = 0;
    bool exponentDone = false;
    part = Part::Integer;
    for (const Token& token : section.tokens) {
        switch (token.kind) {
        case Token::Kind::Literal:
            out += token.text;
            break;
        // parseSection gives at most one Point, and none after an Exponent, so this pass puts each
        // digit in the same part as the first one did and the indexes stay within the prepared
        // texts.
        case Token::Kind::Point:
            out += u'.';
            part = Part::Fraction;
            break;
        case Token::Kind::Exponent:
            out += u'E';
            // A negative exponent shows its sign in both forms; "E+" also shows the plus, while
            // "E-" leaves it out.
            if (exponent < 0)
                out += u'-';
            else if (token.text == u"+")
                out += u'+';
            part = Part::Exponent;
            break;
        case Token::Kind::Digit:
            if (part == Part::Integer)
                out += integerTexts[integerAt++];
            else if (part == Part::Fraction)
                out += fractionTexts[fractionAt++];
            else if (!exponentDone) {
                // The first exponent placeholder writes the whole exponent, already padded to
                // their count, and the rest write nothing.
                out += exponentDigits;
                exponentDone = true;
            }
            break;
        default:
            break;
        }
    }
    return out;
}

bool hasNonZeroDigit(std::u16string_view text) {
    return text.find_first_of(u"123456789") != std::u16string_view::npos;
}

std::u16string formatNumber(double number, std::u16string_view code, bool date1904, const FitsInCell& fits) {
    std::vector<std::u16string_view> parts = splitSections(code);
    // Sections: positive (or all); negative; zero; text.
    std::size_t chosen = 0;
    bool showMinus = number < 0;
    // A section for negatives brings its own marks, so the minus is dropped: -1234.5 in
    // "#,##0_);(#,##0)" shows as (1,235). When that section is empty the first one is used and the
    // minus stays.
    if (number < 0 && parts.size() >= 2 && !parts[1].empty()) {
        chosen = 1;
        showMinus = false;
    } else if (number == 0 && parts.size() >= 3) {
        chosen = 2;
    }
    Section section = parseSection(parts[chosen]);
    const double magnitude = std::fabs(number);

    if (section.isDate) {
        // Gets the signed number, not the magnitude, so that a negative serial is refused and not
        // shown as a date.
        std::optional<std::u16string> text = formatDate(section, number, date1904);
        if (!text || (fits && !fits(*text)))
            return fits ? hashes(fits) : std::u16string(u"#");
        return *text;
    }
    // General outranks digit placeholders: with both in a section, the number takes the general
    // form.
    const bool general = std::any_of(section.tokens.begin(), section.tokens.end(),
                                     [](const Token& token) { return token.kind == Token::Kind::General; });
    if (general || !section.hasNumber) {
        std::u16string before;
        std::u16string after;
        bool seenGeneral = false;
        for (const Token& token : section.tokens) {
            if (token.kind == Token::Kind::General)
                seenGeneral = true;
            else if (token.kind == Token::Kind::Literal)
                (seenGeneral ? after : before) += token.text;
        }
        if (!general)
            return before; // a section of text alone
        // The minus goes in front of the literals as well, and being part of `before` it counts
        // when the width is tried.
        if (showMinus)
            before = u"-" + before;
        return fittedGeneral(magnitude, before, after, fits);
    }
    // Done ahead of rounding, so the decimals apply to the number as shown: 0.256 in "0%" becomes
    // 25.6 and then 26%.
    double scaled = magnitude * std::pow(100.0, section.percents) / std::pow(1000.0, section.scale);
    std::u16string text = formatDigits(section, scaled);
    // The sign waits for the rounded text, so that -0.001 in "0.00" shows as 0.00 and not as
    // -0.00.
    if (showMinus && hasNonZeroDigit(text))
        text = u"-" + text;
    if (fits && !fits(text))
        return hashes(fits);
    return text;
}

std::u16string formatText(const std::u16string& text, std::u16string_view code) {
    std::vector<std::u16string_view> parts = splitSections(code);
    // A fourth section is for text, and a code of one section serves when it has an "@". With
    // other codes the text comes back unchanged. Width is not looked at here.
    std::u16string_view textSection;
    if (parts.size() >= 4)
        textSection = parts[3];
    else if (parts.size() == 1 && parts[0].find(u'@') != std::u16string_view::npos)
        textSection = parts[0];
    else
        return text;
    std::u16string out;
    // The section "_(@_)" puts a space on each side of the text. Number and date tokens have
    // nothing to show and are skipped.
    for (const Token& token : parseSection(textSection).tokens) {
        if (token.kind == Token::Kind::TextValue)
            out += text;
        else if (token.kind == Token::Kind::Literal)
            out += token.text;
    }
    return out;
}

// A format's position is its index, so entries must keep their order and gaps are filled with
// General. Some question marks are split over several strings or escaped, because two of them
// followed by certain characters form a trigraph, which older language standards replace.
constexpr std::array<std::u16string_view, 50> builtInFormats = {
    u"General",
    u"0",
    u"0.00",
    u"#,##0",
    u"#,##0.00",
    u"\"$\"#,##0_);(\"$\"#,##0)",
    u"\"$\"#,##0_);[Red](\"$\"#,##0)",
    u"\"$\"#,##0.00_);(\"$\"#,##0.00)",
    u"\"$\"#,##0.00_);[Red](\"$\"#,##0.00)",
    u"0%",
    u"0.00%",
    u"0.00E+00",
    u"# ?/?",
    u"# ?"
    "?/?"
    "?",
    u"m/d/yyyy",
    u"d-mmm-yy",
    u"d-mmm",
    u"mmm-yy",
    u"h:mm AM/PM",
    u"h:mm:ss AM/PM",
    u"h:mm",
    u"h:mm:ss",
    u"m/d/yyyy h:mm",
    u"General",
    u"General",
    u"General",
    u"General",
    u"General",
    u"General",
    u"General",
    u"General",
    u"General",
    u"General",
    u"General",
    u"General",
    u"General",
    u"General",
    u"#,##0_);(#,##0)",
    u"#,##0_);[Red](#,##0)",
    u"#,##0.00_);(#,##0.00)",
    u"#,##0.00_);[Red](#,##0.00)",
    u"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)",
    u"_(\"$\"* #,##0_);_(\"$\"* (#,##0);_(\"$\"* \"-\"_);_(@_)",
    u"_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"?\?_);_(@_)",
    u"_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"?\?_);_(@_)",
    u"mm:ss",
    u"[h]:mm:ss",
    u"mm:ss.0",
    u"##0.0E+0",
    u"@",
};

} // namespace

// An index past the table gives General. The view is of constant text and stays valid for the
// whole run.
std::u16string_view builtInNumberFormat(std::uint16_t index) {
    return index < builtInFormats.size() ? builtInFormats[index] : builtInFormats[0];
}

// `fits` matters for numbers alone; the other kinds return their text whatever its width.
std::u16string formatCellValue(const CellValue& value, std::u16string_view code, bool date1904,
                               const FitsInCell& fits) {
    switch (value.kind()) {
    case CellValue::Kind::Empty:
        return {};
    case CellValue::Kind::Text:
        return formatText(value.text(), code);
    case CellValue::Kind::Boolean:
        return value.boolean() ? u"TRUE" : u"FALSE";
    case CellValue::Kind::Error:
        return std::u16string(errorText(value.error()));
    case CellValue::Kind::Number:
        // Infinity and NaN have no decimal digits or exponent for the rounding to read, so they
        // must not reach formatNumber.
        if (!std::isfinite(value.number()))
            return u"#NUM!";
        // An empty code would be a section without digits and show nothing, so it is taken as
        // General.
        return formatNumber(value.number(), code.empty() ? u"General" : code, date1904, fits);
    }
    return {};
}

} // namespace excelserver
