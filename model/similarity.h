#pragma once
// A map of the plane that scales, turns and moves it as a whole (no shear, no
// mirror): p -> (a x - b y + dx, b x + a y + dy), in image pixels (x to the
// right, y downward, pixel centres at whole numbers). Its scale is
// |(a, b)|, its turn the angle of (a, b).

#include <cmath>

#include "model/souradnice.h"

namespace zeltra {

struct Similarity {
    double a = 1.0, b = 0.0, dx = 0.0, dy = 0.0;

    double Scale() const { return std::hypot(a, b); }
    void Map(double x, double y, double& mx, double& my) const {
        mx = a * x - b * y + dx;
        my = b * x + a * y + dy;
    }
    friend bool operator==(const Similarity&, const Similarity&) = default;
};

}  // namespace zeltra
