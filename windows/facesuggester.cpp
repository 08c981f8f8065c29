#include "windows/facesuggester.h"

#include <mutex>

#ifdef ZELTRA_HAVE_FACES
#include "faces/facemodel.h"
#include "faces/facepairs.h"
#endif
#include "model/faceoutline.h"
#include "model/radavektoru.h"

namespace zeltra {

namespace {

#ifdef ZELTRA_HAVE_FACES
// Loaded once per program run, by the first suggestion (or check) that
// needs it.
std::mutex modelMutex;
std::shared_ptr<const faces::FaceModel> loadedModel;

QString noFaceText(faces::NoFaceFound::Picture picture) {
    switch (picture) {
        case faces::NoFaceFound::Start:
            return QStringLiteral(
                "Na počátečním obrázku nebyl nalezen žádný obličej. Páry "
                "nebyly přidány.");
        case faces::NoFaceFound::End:
            return QStringLiteral(
                "Na koncovém obrázku nebyl nalezen žádný obličej. Páry "
                "nebyly přidány.");
        case faces::NoFaceFound::Both:
            break;
    }
    return QStringLiteral("Na žádném z obrázků nebyl nalezen obličej. Páry nebyly přidány.");
}
#endif

}  // namespace

#ifdef ZELTRA_HAVE_FACES
std::shared_ptr<const faces::FaceModel> SharedFaceModel(const std::function<void(int)>& progress) {
    const std::lock_guard<std::mutex> lock(modelMutex);
    if (!loadedModel)
        loadedModel =
            std::make_shared<const faces::FaceModel>(faces::DefaultFaceModelPath(), progress);
    return loadedModel;
}
#endif

FaceSuggester::FaceSuggester(QObject* parent) : QObject(parent) {}

FaceSuggester::~FaceSuggester() {
    blockSignals(true);
    Abandon();
}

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

void FaceSuggester::Abandon() {
    if (!run_) return;
    run_->Abandon();
    run_.reset();
}

void FaceSuggester::Start(const MemoryStream& start, const MemoryStream& end, std::int32_t width,
                          std::int32_t height, std::optional<QRectF> startShown,
                          std::optional<QRectF> endShown) {
#ifdef ZELTRA_HAVE_FACES
    auto run = std::make_unique<BackgroundRun>();
    connect(run.get(), &BackgroundRun::Delivered, this, [this](int percent, const MemoryStream*) {
        if (percent >= 0) emit Progress(percent);
    });
    connect(run.get(), &BackgroundRun::Ended, this,
            [this](BackgroundRun::Outcome outcome, const QString& message) {
                BackgroundRun* done = run_.release();
                done->setParent(this);
                done->deleteLater();
                if (outcome == BackgroundRun::Outcome::Completed && failure_.isEmpty())
                    emit Suggested(result_);
                else if (outcome == BackgroundRun::Outcome::Failed || !failure_.isEmpty())
                    emit Failed(failure_.isEmpty() ? message : failure_);
                result_.clear();
                failure_.clear();
            });
    result_.clear();
    failure_.clear();
    // The worker reads copies: the window stays free to change its own.
    run->Start([this, s = start, e = end, width, height, startShown, endShown](BackgroundRun& r) {
        // The model's load is the first half of the bar when it is needed.
        const auto model = SharedFaceModel([&r](int percent) { r.Progress(percent / 2); });
        const auto box = [](const std::optional<QRectF>& shown) -> std::optional<faces::FaceBox> {
            if (!shown) return std::nullopt;
            return faces::FaceBox{
                static_cast<float>(shown->left()), static_cast<float>(shown->top()),
                static_cast<float>(shown->right()), static_cast<float>(shown->bottom())};
        };
        faces::FaceChoice choice;
        choice.startShown = box(startShown);
        choice.endShown = box(endShown);
        try {
            const faces::FacePairSuggestion found = faces::SuggestFacePairs(
                *model, faces::FacePicture{s, width, height, "start"},
                faces::FacePicture{e, width, height, "end"},
                [&r](int percent) { r.Progress(50 + percent / 2); }, choice);
            // In the order AddSuggestedPairs gives them: the list's head first.
            RadaVektoru* list = nullptr;
            faces::AddSuggestedPairs(found.pairs, list);
            result_ = AllPairValues(list);
            FreePairList(list);
        } catch (const faces::NoFaceFound& none) {
            failure_ = noFaceText(none.picture);
        }
    });
    run_ = std::move(run);
#else
    (void)start, (void)end, (void)width, (void)height, (void)startShown, (void)endShown;
    emit Failed(
        QStringLiteral("Tato verze programu neumí hledat obličeje (sestavena bez "
                       "knihovny dlib)."));
#endif
}

}  // namespace zeltra
