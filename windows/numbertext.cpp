#include "windows/numbertext.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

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
    return strtod_l(bytes.constData(), nullptr, cLocale());
}

std::int32_t ReadInt(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    errno = 0;
    const long long v = std::strtoll(bytes.constData(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

}  // namespace zeltra
