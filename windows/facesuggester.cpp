/*
 * Finds faces in a start and an end picture on a worker thread and turns them into suggested line
 * pairs, or into an end picture laid over the start one. Both kinds of run go through begin(): the
 * job fills the result members on the worker, and the Ended handler reads them on the object's own
 * thread once the worker has been joined, sends one signal at most and clears them. A missing face
 * is not an exception to the run but a text in failure_, which turns a completed run into a failed
 * one. Built without the face library, the same calls answer at once with Failed.
 */
#include "windows/facesuggester.h"

#include <QLocale>
#include <algorithm>
#include <mutex>

#ifdef ZELTRA_HAVE_FACES
#include "engine/pictureplacement.h"
#include "faces/facealignment.h"
#include "faces/facemodel.h"
#include "faces/facepairs.h"
#endif
#include "model/bmpimage.h"
#include "model/faceoutline.h"
#include "model/radavektoru.h"

namespace zeltra {

namespace {

#ifdef ZELTRA_HAVE_FACES
// Loaded once per program run, by the first suggestion (or check) that
// needs it.
std::mutex modelMutex;
// Read and set only under modelMutex; callers share ownership, so a model in use stays alive on
// its own.
std::shared_ptr<const faces::FaceModel> loadedModel;

// Where no face was found, and `outcome` ("Páry nebyly přidány.").
QString noFaceText(faces::NoFaceFound::Picture picture, const QString& outcome) {
    switch (picture) {
        case faces::NoFaceFound::Start:
            return QStringLiteral("Na počátečním obrázku nebyl nalezen žádný obličej. ") + outcome;
        case faces::NoFaceFound::End:
            return QStringLiteral("Na koncovém obrázku nebyl nalezen žádný obličej. ") + outcome;
        case faces::NoFaceFound::Both:
            // Leaves the switch for the text below, which speaks of both pictures.
            break;
    }
    return QStringLiteral("Na žádném z obrázků nebyl nalezen obličej. ") + outcome;
}

// How many times as wide the one face is as the other, where they differ
// so much (faces::kUnevenFaces) that the pairs between them fold the frames
// over inside the face; 0 otherwise.
double unevenRatio(const faces::FacePairSuggestion& found) {
    // Widths 200 and 80 give 2.5 whichever picture has the larger face. The negated comparisons
    // also turn away a NaN width, and a width of zero never becomes a divisor.
    const double s = faces::FaceWidth(found.start), e = faces::FaceWidth(found.end);
    if (!(s > 0) || !(e > 0)) return 0;
    const double ratio = std::max(s, e) / std::min(s, e);
    return ratio < faces::kUnevenFaces ? 0 : ratio;
}

// One decimal with the Czech comma: 2.5 becomes "2,5".
QString ratioText(double ratio) { return QLocale(QLocale::Czech).toString(ratio, 'f', 1); }

// For faces of very different sizes the advice to lay the end picture by
// its face first; empty otherwise.
QString unevenText(double ratio) {
    // An exact comparison is enough: unevenRatio returns a literal 0 for "not uneven", and
    // otherwise a ratio of at least 1.
    if (ratio == 0) return {};
    return QStringLiteral(
               "Obličeje se liší velikostí (%1×): snímky se mohou uvnitř obličeje přehnout; "
               "zarovnejte nejdřív koncový obrázek podle obličejů.")
        .arg(ratioText(ratio));
}

// The same as a question asked before the pairs are added; empty otherwise.
QString unevenQuestion(double ratio) {
    if (ratio == 0) return {};
    return QStringLiteral(
               "Obličeje se liší velikostí (%1×): páry čar mezi nimi by snímky uvnitř obličeje "
               "přehnuly.\nZarovnat nejdřív koncový obrázek podle obličejů (zmenšit nebo "
               "zvětšit, otočit a posunout) a páry navrhnout na něm?")
        .arg(ratioText(ratio));
}

const QString kNoPairs = QStringLiteral("Páry nebyly přidány.");

// The largest face of each picture, or of those whose middle lies in the
// part of it that its view shows.
faces::FaceChoice choiceOf(const std::optional<QRectF>& startShown,
                           const std::optional<QRectF>& endShown) {
    // A QRectF holds a corner and a size, a FaceBox two corners: left 10 and width 50 become 10
    // and 60. No rectangle stays no box, not an empty one.
    const auto box = [](const std::optional<QRectF>& shown) -> std::optional<faces::FaceBox> {
        if (!shown) return std::nullopt;
        return faces::FaceBox{static_cast<float>(shown->left()), static_cast<float>(shown->top()),
                              static_cast<float>(shown->right()),
                              static_cast<float>(shown->bottom())};
    };
    faces::FaceChoice choice;
    choice.startShown = box(startShown);
    choice.endShown = box(endShown);
    return choice;
}
#endif

// A build with faces never calls this, hence the attribute.
[[maybe_unused]] QString noFacesText() {
    return QStringLiteral(
        "Tato verze programu neumí hledat obličeje (sestavena bez "
        "knihovny dlib).");
}

}  // namespace

#ifdef ZELTRA_HAVE_FACES
std::shared_ptr<const faces::FaceModel> SharedFaceModel(const std::function<void(int)>& progress) {
    // Held through the whole load, so a second caller waits and then gets the same model.
    // `progress` runs under the lock and must not call back into this function. If the load
    // throws, also by a cancel from `progress`, loadedModel stays null and the next call loads
    // again.
    const std::lock_guard<std::mutex> lock(modelMutex);
    if (!loadedModel)
        loadedModel =
            std::make_shared<const faces::FaceModel>(faces::DefaultFaceModelPath(), progress);
    return loadedModel;
}
#endif

FaceSuggester::FaceSuggester(QObject* parent) : QObject(parent) {}

// The worker writes into this object's members, so it has to end before they are destroyed;
// Abandon waits for it. Signals are blocked first so that receivers hear nothing from a dying
// object.
FaceSuggester::~FaceSuggester() {
    blockSignals(true);
    Abandon();
}

// Runs on the calling thread, model load included. The regions are an extra: when no face is found
// or the search throws, the region is left empty and the job goes on.
void FaceSuggester::SetColourRegions(MorphJob& job) {
    if (!job.settings.matchColours || !job.HasPictures()) return;
#ifdef ZELTRA_HAVE_FACES
    const auto outline = [&job](const MemoryStream& picture) {
        try {
            const auto model = SharedFaceModel({});
            const auto face =
                faces::FindLargestFace(*model, {picture, job.width, job.height, "picture"});
            if (!face) return std::vector<souradnice>{};
            return FaceOutlineOf(std::vector<souradnice>(face->points.begin(), face->points.end()));
        } catch (const std::exception&) {
            return std::vector<souradnice>{};
        }
    };
    job.startRegion = outline(*job.start);
    job.endRegion = outline(*job.end);
#endif
}

bool FaceSuggester::Available() {
#ifdef ZELTRA_HAVE_FACES
    return true;
#else
    return false;
#endif
}

// An abandoned run sends no Ended, so the handler in begin() will not release it; that is done
// here. Results left by the worker stay until the next begin() clears them.
void FaceSuggester::Abandon() {
    if (!run_) return;
    run_->Abandon();
    run_.reset();
}

void FaceSuggester::clearResults() {
    result_.clear();
    note_.clear();
    question_.clear();
    fitted_ = {};
    failure_.clear();
}

// Runs `job` on a worker and, if it completes without a failure text, `done` on this object's
// thread. The new run is stored in run_ only after its thread has started, so a throw from Start
// leaves run_ as it was.
void FaceSuggester::begin(std::function<void(BackgroundRun&)> job, std::function<void()> done) {
    auto run = std::make_unique<BackgroundRun>();
    connect(run.get(), &BackgroundRun::Delivered, this, [this](int percent, const MemoryStream*) {
        if (percent >= 0) emit Progress(percent);
    });
    connect(run.get(), &BackgroundRun::Ended, this,
            [this, done = std::move(done)](BackgroundRun::Outcome outcome, const QString& message) {
                // This handler is called from inside the run's own signal, so the run cannot be
                // deleted here. It is released from run_ and deleted later by the event loop, or
                // as a child if this object goes first.
                BackgroundRun* ended = run_.release();
                ended->setParent(this);
                ended->deleteLater();
                // A cancelled run without a failure text sends neither signal.
                if (outcome == BackgroundRun::Outcome::Completed && failure_.isEmpty())
                    done();
                else if (outcome == BackgroundRun::Outcome::Failed || !failure_.isEmpty())
                    emit Failed(failure_.isEmpty() ? message : failure_);
                // Cleared right after the signal, so a receiver has to take the results, fitted_
                // above all, while it is being called.
                clearResults();
            });
    // Before the worker starts, because from then on it writes these members without a lock.
    clearResults();
    run->Start(std::move(job));
    run_ = std::move(run);
}

void FaceSuggester::Start(const MemoryStream& start, const MemoryStream& end, std::int32_t width,
                          std::int32_t height, std::optional<QRectF> startShown,
                          std::optional<QRectF> endShown) {
#ifdef ZELTRA_HAVE_FACES
    // The worker reads copies: the window stays free to change its own.
    begin(
        [this, s = start, e = end, width, height, startShown, endShown](BackgroundRun& r) {
            // The model's load is the first half of the bar when it is needed.
            const auto model = SharedFaceModel([&r](int percent) { r.Progress(percent / 2); });
            // The search fills the second half of the bar: its 40 percent shows as 50 + 40 / 2 =
            // 70. With the model already loaded the first half is skipped.
            const faces::FaceChoice choice = choiceOf(startShown, endShown);
            try {
                const faces::FacePairSuggestion found = faces::SuggestFacePairs(
                    *model, faces::FacePicture{s, width, height, "start"},
                    faces::FacePicture{e, width, height, "end"},
                    [&r](int percent) { r.Progress(50 + percent / 2); }, choice);
                // In the order AddSuggestedPairs gives them: the list's head
                // first.
                RadaVektoru* list = nullptr;
                // The temporary list exists only to get that order; its values are copied out
                // before it is freed.
                faces::AddSuggestedPairs(found.pairs, list);
                result_ = AllPairValues(list);
                FreePairList(list);
                const double ratio = unevenRatio(found);
                note_ = unevenText(ratio);
                question_ = unevenQuestion(ratio);
            } catch (const faces::NoFaceFound& none) {
                // Only this exception is caught, so Cancelled and other errors pass on to
                // BackgroundRun, which reports them as the run's outcome.
                failure_ = noFaceText(none.picture, kNoPairs);
            }
        },
        [this] { emit Suggested(result_, note_, question_); });
#else
    (void)start, (void)end, (void)width, (void)height, (void)startShown, (void)endShown;
    // Sent before Start returns, so the receiver must be connected by then.
    emit Failed(noFacesText());
#endif
}

// The end picture may have a size of its own, read from its BMP header; `width` and `height` are
// those of the start picture and of the result.
void FaceSuggester::StartFit(const MemoryStream& start, std::int32_t width, std::int32_t height,
                             MemoryStream end, std::optional<MemoryStream> endAlpha,
                             std::optional<QRectF> startShown, std::optional<QRectF> endShown) {
#ifdef ZELTRA_HAVE_FACES
    begin(
        [this, s = start, e = std::move(end), a = std::move(endAlpha), width, height,
         choice = choiceOf(startShown, endShown)](BackgroundRun& r) {
            const auto model = SharedFaceModel([&r](int percent) { r.Progress(percent / 2); });
            try {
                const faces::FaceFit fit = faces::FitByFaces(
                    *model, faces::FacePicture{s, width, height, "start"},
                    faces::FacePicture{e, e.ReadInt32At(kOffWidth), e.ReadInt32At(kOffHeight),
                                       "end"},
                    [&r](int percent) { r.Progress(50 + percent / 2); }, choice);
                fitted_.picture = PlacePicture(e, width, height, fit.startToEnd);
                // The same placement as the picture's, so that the two still match pixel for
                // pixel. Without an alpha, fitted_.alpha stays as clearResults left it.
                if (a) fitted_.alpha = PlacePicture(*a, width, height, fit.startToEnd);
            } catch (const faces::NoFaceFound& none) {
                failure_ =
                    noFaceText(none.picture, QStringLiteral("Koncový obrázek nebyl zarovnán."));
            }
        },
        [this] { emit Fitted(); });
#else
    (void)start, (void)width, (void)height, (void)end, (void)endAlpha, (void)startShown,
        (void)endShown;
    emit Failed(noFacesText());
#endif
}

}  // namespace zeltra
