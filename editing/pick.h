#pragma once
// The hit tests of the mouse tools over a project's pair list, on one view
// (each pair's StartVec on the start view, its EndVec on the end view).
// Distances are whole pixels (see `scale`), truncated toward zero; a hit needs a
// distance below `reach`. A distance that is not a number (a pair with NaN
// coordinates, possible from a foreign vector file) never hits.
//
// `scale` is the views' zoom (screen pixels per image pixel). At 1 the
// distances are the image distances as they are, from the pointer (X, Y). At
// any other zoom they are measured on the screen, in whole screen pixels:
// from the screen pixel under the pointer (X, Y, unrounded picture position
// with pixel centres at whole numbers) to the screen pixels where the views
// draw the points and lines, so that the reach is the same number of screen
// pixels on every side of what is drawn.

#include <cstdint>

#include "editing/view.h"
#include "model/project.h"

namespace zeltra {

// 9 pixels hit, 10 do not.
inline constexpr std::int64_t kPickReach = 10;

// The pair whose vektor lies nearest to (X, Y) by DistanceToVector, the
// earlier (newer) pair on a tie; with the pair before it in the list (null
// for the first) and its position counted from 1. Sets the project's
// CurPoint to (X, Y) for each pair it measures.
struct PairHit {
    RadaVektoru* pair = nullptr;
    RadaVektoru* before = nullptr;
    int position = 0;
};
PairHit PickPair(Project& project, View view, double X, double Y, std::int64_t reach = kPickReach,
                 double scale = 1.0);

// The pair PickPair would find among those whose vektor the pointer lies
// beside, between the perpendiculars through its ends; beyond an end only
// the end point's own reach (PickEndpoint) counts. For grabbing a whole line.
PairHit PickLine(Project& project, View view, double X, double Y, std::int64_t reach = kPickReach,
                 double scale = 1.0);

// The end point nearest to (X, Y) measured |trunc(E.x - X)| + |trunc(E.y - Y)|;
// the earlier pair on a tie, and P against an equally near Q.
struct EndpointHit {
    RadaVektoru* pair = nullptr;
    int position = 0;
    bool isP = false;
};
EndpointHit PickEndpoint(const Project& project, View view, double X, double Y,
                         std::int64_t reach = kPickReach, double scale = 1.0);

// The pair PickPair would find, measured on copies: neither CurPoint nor any
// vektor's working fields change, so it may run while the pointer merely
// hovers. Null when none is within reach.
const RadaVektoru* PairNear(const Project& project, View view, double X, double Y,
                            std::int64_t reach = kPickReach, double scale = 1.0);

}  // namespace zeltra
