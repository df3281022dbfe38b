// Numbers written as Text and read from it (see numbers.h).
#include "foundation/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace lansong {
namespace {

bool isCSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Index of the first byte that is not C white space.
std::size_t skipSpaces(const Text& text) {
    std::size_t p = 0;
    while (p < text.size() && isCSpace(text[p])) ++p;
    return p;
}

// Casting a double outside the range of int is undefined behaviour, so the limits are tested
// before the cast; NaN, which fails every comparison, is taken out first.
int clampToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

}  // namespace

Text foldFullWidth(const Text& text) {
    Text out;
    out.reserve(text.size());
    for (std::size_t p = 0; p < text.size();) {
        const auto lead = static_cast<unsigned char>(text[p]);
        // A lead byte with nothing after it is copied alone, so the read of the trail byte stays
        // inside the text.
        if (lead < 0x80 || p + 1 >= text.size()) {
            out += text[p++];
            continue;
        }
        const auto trail = static_cast<unsigned char>(text[p + 1]);
        if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
            // The full-width row lies 0x80 above ASCII: A3 B1 gives 0x31, the digit 1.
            out += static_cast<char>(trail - 0x80);
        } else if (lead == 0xA1 && trail == 0xA1) {
            out += ' ';
        } else if (lead == 0xA1 && trail == 0xAB) {
            out += '~';
        } else if (lead == 0xA1 && (trail == 0xEE || trail == 0xEF)) {
            out += '*';
        } else {
            // Both bytes move together, so a trail byte is never taken for the lead of the next
            // character.
            out.append(text, p, 2);
        }
        p += 2;
    }
    return out;
}

Text textOfInt(int value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return Text(buffer, result.ptr);
}

Text textOfDouble(double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 13);
    Text out(buffer, result.ptr);
    const std::size_t e = out.find('e');
    if (e == Text::npos) return out;
    // The exponent gets at least three digits: e+15 becomes e+015.
    const std::size_t digits = out.size() - (e + 2);
    // e + 2 steps over the letter and its sign. For 1e-05, e is 1 and digits is 2, so one zero
    // goes in at index 3 and gives 1e-005.
    if (digits < 3) out.insert(e + 2, 3 - digits, '0');
    return out;
}

double numberOfText(const Text& text) {
    const Text folded = foldFullWidth(text);
    std::size_t p = skipSpaces(folded);
    const std::size_t begin = p;
    if (p < folded.size() && (folded[p] == '+' || folded[p] == '-')) ++p;
    const std::size_t mantissaStart = p;
    while (p < folded.size() && isDigit(folded[p])) ++p;
    std::size_t digits = p - mantissaStart;
    if (p < folded.size() && folded[p] == '.') {
        const std::size_t fractionStart = ++p;
        while (p < folded.size() && isDigit(folded[p])) ++p;
        digits += p - fractionStart;
    }
    // Past this point at least one digit was read, so folded[begin] exists and number is not
    // empty.
    if (digits == 0) return 0.0;
    // An exponent counts only when digits follow it.
    if (p < folded.size() && (folded[p] == 'e' || folded[p] == 'E')) {
        // q looks ahead while p stays before the letter, so "2em" reads as 2 and "2e3" as 2000.
        std::size_t q = p + 1;
        if (q < folded.size() && (folded[q] == '+' || folded[q] == '-')) ++q;
        if (q < folded.size() && isDigit(folded[q])) {
            while (q < folded.size() && isDigit(folded[q])) ++q;
            p = q;
        }
    }
    std::size_t numberStart = begin;
    const bool negative = folded[begin] == '-';
    // from_chars accepts no plus sign, so either sign is cut off here and a minus is applied to
    // the result.
    if (folded[begin] == '+' || negative) ++numberStart;
    Text number = folded.substr(numberStart, p - numberStart);
    if (number[0] == '.') number.insert(0, 1, '0');
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        value = std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

int intOfText(const Text& text) {
    const Text folded = foldFullWidth(text);
    std::size_t p = skipSpaces(folded);
    bool negative = false;
    if (p < folded.size() && (folded[p] == '+' || folded[p] == '-')) {
        negative = folded[p] == '-';
        ++p;
    }
    long long value = 0;
    // One above the largest int, so that the smallest int can still be reached after negation.
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    while (p < folded.size() && isDigit(folded[p])) {
        // Capping at every digit keeps the product far from overflowing long long, however many
        // digits follow: "99999999999" ends as 2147483647, and with a minus as -2147483648.
        value = std::min(value * 10 + (folded[p] - '0'), kLimit);
        ++p;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

int floorToInt(double value) {
    double integerPart = 0.0;
    const double fraction = std::modf(value, &integerPart);
    // modf gives the fraction the sign of value, hence fabs. 2.9999999999999 becomes 3 and its
    // negative -3, while -2.5 passes unchanged and floors to -3.
    if (std::fabs(fraction) > 0.999999999999) {
        value = value > 0 ? integerPart + 1.0 : integerPart - 1.0;
    }
    return clampToInt(std::floor(value));
}

double remainderOf(double a, double b) {
    // The result is NaN when b is zero; -7 and 3 give -1.
    return std::fmod(a, b);
}

}  // namespace lansong
