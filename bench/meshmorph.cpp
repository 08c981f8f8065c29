/*
 * Joins a set of points into a triangle mesh and turns the mesh into a per-pixel map for warping a
 * picture. MeshPoints adds the border to the landmarks, Delaunay makes index triples of the
 * points, and MeshSourceMap fills the map one triple at a time. The triples hold indices and no
 * coordinates, so one list fits each point set that keeps the same order and length. Their corners
 * may run either way round, which the arithmetic of the map allows for.
 */
#include "bench/meshmorph.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace zeltra::bench {

namespace {

struct Circle {
    double x, y, r2;
};

// The centre is the point equally far from all three corners, and r2 is the squared radius, so
// Delaunay can compare without a square root. Points in one line have no such circle, which r2 =
// -1 marks. For (0,0), (2,0) and (0,2), d is 8, the centre (1,1) and r2 2.
Circle Circumcircle(const souradnice& a, const souradnice& b, const souradnice& c) {
    const double ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y;
    const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    if (d == 0) return {0, 0, -1};
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const double ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    const double uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    return {ux, uy, (ax - ux) * (ax - ux) + (ay - uy) * (ay - uy)};
}

}  // namespace

std::vector<Triangle> Delaunay(const std::vector<souradnice>& input) {
    std::vector<souradnice> points = input;
    float lo = 1e30f, hi = -1e30f;
    for (const souradnice& p : points) lo = std::min({lo, p.x, p.y}), hi = std::max({hi, p.x, p.y});
    // For coordinates from 0 to 99, span is 1000 and mid 49.5, so the outer corners lie about 950
    // beyond the points. The added 10 keeps the outer triangle from collapsing when all points
    // coincide.
    const float span = (hi - lo) * 10 + 10, mid = (lo + hi) / 2;
    const int n = static_cast<int>(points.size());
    // A triangle around everything, dropped at the end.
    points.push_back({mid - span, mid - span});
    points.push_back({mid + span, mid - span});
    points.push_back({mid, mid + span});
    std::vector<Triangle> triangles{{n, n + 1, n + 2}};
    for (int i = 0; i < n; ++i) {
        const souradnice& p = points[static_cast<std::size_t>(i)];
        std::vector<Triangle> kept;
        std::map<std::pair<int, int>, int> edges;  // the edges of the removed ones, counted
        for (const Triangle& t : triangles) {
            const Circle c = Circumcircle(points[static_cast<std::size_t>(t[0])],
                                          points[static_cast<std::size_t>(t[1])],
                                          points[static_cast<std::size_t>(t[2])]);
            const double dx = p.x - c.x, dy = p.y - c.y;
            // Only a point strictly inside the circle removes the triangle. A repeated point lies
            // on the circles of its twin's triangles, so, rounding aside, it opens no hole and
            // ends up in no triangle.
            if (c.r2 >= 0 && dx * dx + dy * dy < c.r2) {
                for (int k = 0; k < 3; ++k) {
                    const int a = t[static_cast<std::size_t>(k)],
                              b = t[static_cast<std::size_t>((k + 1) % 3)];
                    ++edges[{std::min(a, b), std::max(a, b)}];
                }
            } else {
                kept.push_back(t);
            }
        }
        // An edge counted twice lay between two removed triangles and vanishes; one counted once
        // borders the hole and is joined to the new point. Two removed neighbours have 6 edges, 2
        // of them the shared one, so 4 new triangles fill the hole.
        for (const auto& [edge, count] : edges)
            if (count == 1) kept.push_back({edge.first, edge.second, i});
        triangles = std::move(kept);
    }
    std::vector<Triangle> result;
    for (const Triangle& t : triangles)
        if (t[0] < n && t[1] < n && t[2] < n) result.push_back(t);
    return result;
}

std::vector<souradnice> MeshPoints(const std::vector<souradnice>& landmarks, std::int32_t width,
                                   std::int32_t height) {
    std::vector<souradnice> points = landmarks;
    // Pixel centres run from 0 to width - 1, so a width of 101 puts the right side at 100 and the
    // middle at 50. The border goes after the landmarks, whose indices therefore stay as they
    // were.
    const float r = static_cast<float>(width - 1), b = static_cast<float>(height - 1);
    for (const souradnice& p :
         {souradnice(0, 0), souradnice(r / 2, 0), souradnice(r, 0), souradnice(r, b / 2),
          souradnice(r, b), souradnice(r / 2, b), souradnice(0, b), souradnice(0, b / 2)})
        points.push_back(p);
    return points;
}

SourceMap MeshSourceMap(const std::vector<souradnice>& to, const std::vector<souradnice>& from,
                        const std::vector<Triangle>& triangles, std::int32_t width,
                        std::int32_t height) {
    SourceMap map(width, height);
    std::vector<bool> done(map.at.size(), false);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            map(x, y) = souradnice(static_cast<float>(x), static_cast<float>(y));
    for (const Triangle& t : triangles) {
        const souradnice &a = to[static_cast<std::size_t>(t[0])],
                         &b = to[static_cast<std::size_t>(t[1])],
                         &c = to[static_cast<std::size_t>(t[2])];
        // Twice the signed area of the triangle. Its sign follows the order of the corners and
        // cancels in u and v below; zero means a flat triangle, which would divide by zero.
        const double det =
            (double{b.x} - a.x) * (double{c.y} - a.y) - (double{c.x} - a.x) * (double{b.y} - a.y);
        if (det == 0) continue;
        const auto x0 = static_cast<std::int32_t>(std::floor(std::min({a.x, b.x, c.x})));
        const auto x1 = static_cast<std::int32_t>(std::ceil(std::max({a.x, b.x, c.x})));
        const auto y0 = static_cast<std::int32_t>(std::floor(std::min({a.y, b.y, c.y})));
        const auto y1 = static_cast<std::int32_t>(std::ceil(std::max({a.y, b.y, c.y})));
        const souradnice &fa = from[static_cast<std::size_t>(t[0])],
                         &fb = from[static_cast<std::size_t>(t[1])],
                         &fc = from[static_cast<std::size_t>(t[2])];
        for (std::int32_t y = std::max(0, y0); y <= std::min(height - 1, y1); ++y)
            for (std::int32_t x = std::max(0, x0); x <= std::min(width - 1, x1); ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * width + x;
                if (done[i]) continue;
                const double px = x - double{a.x}, py = y - double{a.y};
                // u and v solve p = a + u(b - a) + v(c - a), and the same weights applied to fa,
                // fb and fc give the source position. With a (0,0), b (4,0), c (0,4) and pixel
                // (1,2), det is 16, u 0.25 and v 0.5.
                const double u = (px * (double{c.y} - a.y) - (double{c.x} - a.x) * py) / det;
                const double v = ((double{b.x} - a.x) * py - px * (double{b.y} - a.y)) / det;
                // The small tolerance keeps rounding from leaving gaps between neighbours. A pixel
                // on a shared edge may then pass in both, and done gives it to the first.
                constexpr double kEdge = -1e-9;
                if (u < kEdge || v < kEdge || u + v > 1 - kEdge) continue;
                done[i] = true;
                map.at[i] = souradnice(static_cast<float>(fa.x + u * (double{fb.x} - fa.x) +
                                                          v * (double{fc.x} - fa.x)),
                                       static_cast<float>(fa.y + u * (double{fb.y} - fa.y) +
                                                          v * (double{fc.y} - fa.y)));
            }
    }
    return map;
}

}  // namespace zeltra::bench
