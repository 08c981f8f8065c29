/*
 * Converts numbers to text and back with a decimal point, whatever the process locale. The readers
 * take the leading part that forms a number, ignore the rest and give 0 when there is none, so bad
 * input raises no error. Values too large for a float or a 32-bit integer become the nearest
 * limit.
 */
#include "windows/numbertext.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <string>

namespace zeltra {

namespace {

locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

QString FloatText(double value) { return QString::number(value, 'g', 15); }

double ReadDouble(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const char* s = bytes.constData();
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    while (std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    const std::size_t start = i;
    if (s[i] == '+' || s[i] == '-') ++i;
    std::size_t digits = 0;
    for (; digit(s[i]); ++i) ++digits;
    if (s[i] == '.')
        for (++i; digit(s[i]); ++i) ++digits;
    if (digits == 0) return 0.0;
    // An exponent counts only with a digit in it: "2e+" ends after the 2 and reads as 2, "2e+3"
    // reads as 2000.
    std::size_t end = i;
    if (s[i] == 'e' || s[i] == 'E') {
        std::size_t j = i + 1;
        if (s[j] == '+' || s[j] == '-') ++j;
        if (digit(s[j])) {
            while (digit(s[j])) ++j;
            end = j;
        }
    }
    // Only the part that matched goes to strtod, which then has nothing of
    // its own (hex, inf, nan) to find.
    const std::string number(s + start, end - start);
    return strtod_l(number.c_str(), nullptr, cLocale());
}

float ReadFloat(const QString& text) {
    const double v = ReadDouble(text);
    constexpr double most = std::numeric_limits<float>::max();
    // Clamping comes before the cast because a double beyond float's range has no defined
    // conversion; 1e39 gives the largest float.
    return static_cast<float>(std::clamp(v, -most, most));
}

std::int32_t ReadInt(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    errno = 0;
    // Overflow saturates here, so the checks below also catch longer numbers; "12.7" gives 12.
    const long long v = std::strtoll(bytes.constData(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

}  // namespace zeltra
