#pragma once
// A directed segment P -> Q with geometry derived from its two points. The
// vektor owns its points (held by value). The derived fields are valid after
// construction and after UpdateGeometry; PerpX/PerpY are also scratch values
// of the field mapping, which overwrites them per query.

#include <cstdint>

#include "model/souradnice.h"

class vektor {
public:
    souradnice P;
    souradnice Q;
    float LineA = 0.0f;      // Q.y - P.y
    float LineB = 0.0f;      // P.x - Q.x
    float LineC = 0.0f;      // -(LineA * P.x) - LineB * P.y
    std::int32_t Dx = 0;     // trunc(Q.x - P.x)
    std::int32_t Dy = 0;     // trunc(Q.y - P.y)
    std::int32_t PerpX = 0;  // Dy after UpdateGeometry
    std::int32_t PerpY = 0;  // -Dx after UpdateGeometry
    float Length = 0.0f;     // sqrt(Dx^2 + Dy^2)
    float LengthSq = 0.0f;   // |Dx^2 + Dy^2|

    // P = Q = (0, 0), every derived field zero.
    vektor() = default;
    // Copies the two points and computes the derived fields.
    vektor(souradnice p, souradnice q);

    // Recomputes every derived field from the current P and Q. Each float is
    // formed in double and rounded once when stored; Dx/Dy truncate the double
    // difference. Extents beyond the 32-bit range clamp to it, and a NaN
    // difference gives 0, so no input leads to undefined behaviour.
    void UpdateGeometry();

    // The squared integer extent Dx*Dx + Dy*Dy. Formed in 64 bits so that huge
    // extents from foreign vector files cannot overflow.
    std::int64_t extentSq() const;
};

namespace zeltra {
// Truncation toward zero of a double into the 32-bit range: NaN gives 0,
// values beyond the range clamp to its ends. Plain truncation for every value
// a real image produces.
std::int32_t truncToInt(double v);
}  // namespace zeltra
