/*
 * Fits the scale, turn and shift between two faces' landmarks in closed form, and wraps that fit
 * with the choice of faces so that one call gives both.
 */
#include "faces/facealignment.h"

#include "model/error.h"

namespace zeltra::faces {

Similarity FaceAlignment(const FaceLandmarks& onto, const FaceLandmarks& face) {
    // The closed form of the least squares similarity: the centroids moved
    // onto each other, then the scaled turn of the centred points.
    double px = 0, py = 0, qx = 0, qy = 0;
    for (int i = 0; i < FaceLandmarks::kCount; ++i) {
        px += onto.points[i].x;
        py += onto.points[i].y;
        qx += face.points[i].x;
        qy += face.points[i].y;
    }
    px /= FaceLandmarks::kCount;
    py /= FaceLandmarks::kCount;
    qx /= FaceLandmarks::kCount;
    qy /= FaceLandmarks::kCount;
    double spread = 0, dot = 0, cross = 0;
    for (int i = 0; i < FaceLandmarks::kCount; ++i) {
        const double ux = onto.points[i].x - px, uy = onto.points[i].y - py;
        const double vx = face.points[i].x - qx, vy = face.points[i].y - qy;
        spread += ux * ux + uy * uy;
        dot += ux * vx + uy * vy;
        cross += ux * vy - uy * vx;
    }
    // Written as a negation so that a NaN spread is refused too, before the divisions below.
    if (!(spread > 0)) throw Error("the face's landmarks all lie on one point");
    Similarity m;
    // Here a is scale times cosine and b scale times sine: a centred (1, 0) matched to (0, 2) adds
    // 0 to dot and 2 to cross, a quarter turn at double size.
    m.a = dot / spread;
    m.b = cross / spread;
    m.dx = qx - (m.a * px - m.b * py);
    m.dy = qy - (m.b * px + m.a * py);
    return m;
}

FaceFit FitByFaces(const FaceModel& model, const FacePicture& start, const FacePicture& end,
                   const FaceProgressFn& progress, FaceChoice choice, unsigned threads) {
    FaceFit fit;
    // Kept outside the try, so errors from choosing faces pass on with their own wording.
    fit.faces = ChooseFaces(model, start, end, progress, choice, threads);
    try {
        fit.startToEnd = FaceAlignment(fit.faces.start, fit.faces.end);
    } catch (const Error& e) {
        throw Error("Cannot lay " + end.name + " by its face onto " + start.name + ": " + e.what());
    }
    return fit;
}

}  // namespace zeltra::faces
