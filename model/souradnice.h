#pragma once
// A point in image pixels: x to the right, y downward, (0, 0) the top-left pixel.

struct souradnice {
    float x = 0.0f;
    float y = 0.0f;

    souradnice() = default;
    souradnice(float px, float py) : x(px), y(py) {}
    friend bool operator==(const souradnice&, const souradnice&) = default;
};
