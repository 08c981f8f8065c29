#pragma once
// Number texts of the dialogs. Written and read with a point as the decimal
// separator and no digit grouping, whatever the system's locale, so that a
// value shown and set again reads back unchanged.

#include <QString>
#include <cstdint>

namespace zeltra {

// The general decimal form with at most 15 significant digits and no
// trailing zeros (20, 1.5, 0.100000001490116; exponent form only for very
// large or very small magnitudes).
QString FloatText(double value);

// A decimal number at the start of the text: leading white space, then the
// longest beginning of the form [sign] digits [. digits] [e [sign] digits]
// (".5" and "5." count), read as the C library reads it with a point as the
// separator; anything else ends the number, and a text that does not begin
// with one reads 0. So "inf", "nan" and "0x10" read 0 (the last as the 0
// before the x).
double ReadDouble(const QString& text);

// ReadDouble rounded to float; values beyond the float range clamp to the
// largest float of their sign, as ReadInt clamps to 32 bits.
float ReadFloat(const QString& text);

// The C library's text-to-integer reading: leading white space, an optional
// sign, digits; no digits give 0. Values beyond 32 bits clamp.
std::int32_t ReadInt(const QString& text);

}  // namespace zeltra
