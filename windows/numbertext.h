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

// The C library's text-to-double reading in the C locale: leading white
// space, then the longest beginning that forms a number; anything else is
// ignored, and a text that does not begin with a number reads 0.
double ReadDouble(const QString& text);

// The C library's text-to-integer reading: leading white space, an optional
// sign, digits; no digits give 0. Values beyond 32 bits clamp.
std::int32_t ReadInt(const QString& text);

}  // namespace zeltra
