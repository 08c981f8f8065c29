#pragma once
// "Navrhnout páry z obličejů" for one project window: the largest face of
// each picture found and joined into line pairs on a worker thread, with
// progress; and the end picture laid by its face onto the start picture's
// face the same way. The landmark model (about 100 MB) is loaded on the first
// suggestion of the program's run, on the worker, and kept for the rest of
// it. Without dlib at build time (ZELTRA_HAVE_FACES undefined) nothing is
// offered.

#include <QObject>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/memorystream.h"
#include "model/morphjob.h"
#include "model/projectedits.h"
#include "windows/backgroundrun.h"

namespace zeltra {

#ifdef ZELTRA_HAVE_FACES
namespace faces {
class FaceModel;
}
// The landmark model of the program's run: loaded by the first caller, on
// its thread (with progress), and kept. Throws what the load throws.
std::shared_ptr<const faces::FaceModel> SharedFaceModel(const std::function<void(int)>& progress);
#endif

class FaceSuggester : public QObject {
    Q_OBJECT
public:
    explicit FaceSuggester(QObject* parent = nullptr);
    ~FaceSuggester() override;

    // Whether this build can find faces.
    static bool Available();
    bool Running() const { return run_ != nullptr; }
    // Starts on copies of the two pictures (width x height, canonical BMP
    // buffers); the pairs get their regions' parameters (faces/facepairs.h),
    // as the batch tool's. Where a picture has several faces the largest is
    // taken, or the largest of those whose middle lies in the part of the
    // picture its view shows (in image pixels; none: the whole picture), so
    // that zooming in on a face picks it. Returns at once; throws when no
    // thread can be started.
    void Start(const MemoryStream& start, const MemoryStream& end, std::int32_t width,
               std::int32_t height, std::optional<QRectF> startShown = {},
               std::optional<QRectF> endShown = {});
    // Starts laying `end` (a canonical BMP buffer of any size, with its
    // alpha picture or none) by its face onto the face of `start` (width x
    // height), at that size (faces/facealignment.h), on copies. Fitted tells
    // the end; TakeFitted gives the pictures then. Returns at once; throws
    // when no thread can be started.
    // The face of each picture is chosen as Start chooses it; `endShown`
    // only where the end picture is the one its view shows.
    void StartFit(const MemoryStream& start, std::int32_t width, std::int32_t height,
                  MemoryStream end, std::optional<MemoryStream> endAlpha,
                  std::optional<QRectF> startShown = {}, std::optional<QRectF> endShown = {});
    struct FittedPicture {
        MemoryStream picture;
        std::optional<MemoryStream> alpha;
    };
    FittedPicture TakeFitted() { return std::move(fitted_); }
    // Stops a suggestion or a fit still going and waits for it; nothing is
    // told.
    void Abandon();

    // Where a run that matches colours measures them: the outline of each
    // picture's largest face (model/faceoutline.h), found with the model
    // this class loads once; the whole picture where no face is found, the
    // model cannot be loaded or the build finds no faces. Runs on the
    // calling thread (a run's worker); leaves a job that does not match
    // colours as it is.
    static void SetColourRegions(MorphJob& job);

signals:
    void Progress(int percent);
    // The suggested pairs, head of the list first; `note` is empty or a
    // sentence for the user about them (faces of very different sizes), and
    // `question` then asks whether to lay the end picture by its face first
    // and suggest again on it. The signal comes while the suggester still
    // lets its worker go: a new start waits for the event loop.
    void Suggested(const std::vector<zeltra::PairValues>& pairs, const QString& note,
                   const QString& question);
    // The end picture laid by its face (TakeFitted); as with Suggested, a
    // new start waits for the event loop.
    void Fitted();
    // No face in a picture (said in words for the user), a model that
    // cannot be loaded, or no memory: nothing was suggested.
    void Failed(const QString& message);

private:
    // Runs `job` on a worker; `done` tells its completion on the window's
    // thread, Failed its failure.
    void begin(std::function<void(BackgroundRun&)> job, std::function<void()> done);
    // Forgets what the last run left for its signal.
    void clearResults();

    std::unique_ptr<BackgroundRun> run_;
    std::vector<PairValues> result_;
    QString note_;
    QString question_;
    FittedPicture fitted_;
    QString failure_;
};

}  // namespace zeltra
