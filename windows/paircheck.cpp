/*
 * Measures how well a project's pairs work on a background run and turns the result into a text
 * report. Start copies the project, hands the copy to the worker and keeps the run; the worker
 * fills a shared PairCheckResult, and when the run ends with success the report is built from it
 * and sent out with Checked. The landmark part can be missing without failing the check: the
 * result then carries the reason in words instead. Abandon and the destructor end a run without
 * telling anyone.
 */
#include "windows/paircheck.h"

#include <QStringList>

#include "model/error.h"
#include "model/projectfile.h"
#include "windows/facesuggester.h"
#ifdef ZELTRA_HAVE_FACES
#include "faces/facefinder.h"
#include "faces/facemodel.h"
#endif

namespace zeltra {

namespace {

// Takes a share of 1, not a percentage: 0.0125 gives "1.250".
QString percent(double share) { return QString::number(100 * share, 'f', 3); }

// No value means that no face was found on the rendered picture, which the report says in place of
// a number.
QString pixels(const std::optional<double>& error) {
    return error ? QString::number(*error, 'f', 2) + QStringLiteral(" px")
                 : QStringLiteral("na snímku nebyl nalezen obličej");
}

// What the worker reads: the window keeps editing its own project.
std::shared_ptr<Project> copyOf(const Project& p) {
    // The picture buffers are duplicated and the pair list is rebuilt from its values, so edits
    // made during the check don't reach the worker.
    auto copy = std::make_shared<Project>();
    copy->ImgWidth = p.ImgWidth;
    copy->ImgHeight = p.ImgHeight;
    if (p.StartBmp) copy->StartBmp = std::make_unique<MemoryStream>(*p.StartBmp);
    if (p.EndBmp) copy->EndBmp = std::make_unique<MemoryStream>(*p.EndBmp);
    copy->Pairs = PairListOf(AllPairValues(p.Pairs));
    copy->Output = p.Output;
    return copy;
}

#ifdef ZELTRA_HAVE_FACES
// An empty result means no face was found. The picture is read at the project's size, so it must
// have those dimensions.
FoundLandmarks landmarksOn(const faces::FaceModel& model, const MemoryStream& picture,
                           const Project& p) {
    const std::optional<faces::FaceLandmarks> face =
        faces::FindLargestFace(model, {picture, p.ImgWidth, p.ImgHeight, "picture"});
    if (!face) return std::nullopt;
    return std::vector<souradnice>(face->points.begin(), face->points.end());
}
#endif

}  // namespace

QString PairCheckText(const PairCheckResult& r) {
    const PairQuality& q = r.quality;
    QStringList lines;
    lines << QStringLiteral("Páry: %1").arg(q.pairs);
    lines << QStringLiteral(
                 "Snímek v t = 0.5: %1 % pixelů z místa mimo počáteční obrázek, %2 % přeložených")
                 .arg(percent(q.frameOutside), percent(q.frameFolded));
    lines << QStringLiteral(
                 "Mapa morphingu: %1 % pixelů počátečního obrázku z místa mimo koncový obrázek, "
                 "%2 % přeložených")
                 .arg(percent(q.mapOutside), percent(q.mapFolded));
    QStringList opposite;
    for (int n : q.opposite) opposite << QString::number(n);
    lines << QStringLiteral("Páry s opačně otočenými čarami (o víc než 90°): ") +
                 (opposite.isEmpty() ? QStringLiteral("žádné")
                                     : opposite.join(QStringLiteral(", ")));
    if (r.landmarks) {
        lines << QStringLiteral(
                     "Chyba bodů obličeje ve snímku t = 0.5 (proti průměru obou "
                     "obličejů): ") +
                     pixels(r.landmarks->middle);
        lines << QStringLiteral(
                     "Chyba bodů obličeje počátečního obrázku deformovaného na koncové "
                     "čáry (proti koncovému obličeji): ") +
                     pixels(r.landmarks->warped);
    } else {
        lines << QStringLiteral("Chyby bodů obličeje nezměřeny: ") + r.noLandmarks;
    }
    return lines.join(QLatin1Char('\n'));
}

PairCheck::PairCheck(QObject* parent) : QObject(parent) {}

PairCheck::~PairCheck() {
    // Blocked before the run is stopped, so that no listener hears from an object being destroyed.
    blockSignals(true);
    Abandon();
}

void PairCheck::Abandon() {
    if (!run_) return;
    run_->Abandon();
    run_.reset();
}

void PairCheck::Start(const Project& p) {
    if (!p.HasImages() || p.Pairs == nullptr)
        throw Error("Nothing to check: the pictures and at least one pair are needed");
    // Run and result stay local until the thread has started; if starting throws, run_ is
    // unchanged and Running() doesn't report a check that never began.
    auto run = std::make_unique<BackgroundRun>();
    auto result = std::make_shared<PairCheckResult>();
    connect(run.get(), &BackgroundRun::Delivered, this, [this](int percent, const MemoryStream*) {
        // Negative values are not progress and are not passed on.
        if (percent >= 0) emit Progress(percent);
    });
    connect(run.get(), &BackgroundRun::Ended, this,
            [this, result](BackgroundRun::Outcome outcome, const QString& message) {
                // The run is still emitting Ended here, so it must not be deleted on the spot:
                // deleteLater waits for the event loop, and the parent frees it if this object
                // goes first. Releasing it before the signals below also means that a listener
                // sees Running() as false and may call Start again. An outcome other than the two
                // tested is not told.
                BackgroundRun* done = run_.release();
                done->setParent(this);
                done->deleteLater();
                if (outcome == BackgroundRun::Outcome::Completed)
                    emit Checked(PairCheckText(*result));
                else if (outcome == BackgroundRun::Outcome::Failed)
                    emit Failed(message);
            });
    // The worker owns the project copy and shares the result with the Ended handler, so both
    // outlive this call.
    run->Start([result, project = copyOf(p)](BackgroundRun& r) {
        result->quality = MeasurePairQuality(*project);
#ifdef ZELTRA_HAVE_FACES
        r.Progress(10);
        const QualityPictures rendered = RenderQualityPictures(*project);
        r.Progress(20);
        std::shared_ptr<const faces::FaceModel> model;
        // A model that can't be loaded doesn't fail the check: the pair measures are already in
        // the result, and the error's text becomes the reason for the missing landmark errors.
        try {
            // Loading fills the stretch from 20 to 60 of the progress; half loaded gives 20 + 50 *
            // 40 / 100 = 40.
            model = SharedFaceModel([&r](int percent) { r.Progress(20 + percent * 40 / 100); });
        } catch (const Error& e) {
            result->noLandmarks = QString::fromStdString(e.what());
            return;
        }
        // The order matters: the two originals come first, so that the search can stop after them,
        // and the indices of found below follow it.
        const MemoryStream* pictures[] = {project->StartBmp.get(), project->EndBmp.get(),
                                          &rendered.middle, &rendered.warped};
        FoundLandmarks found[4];
        for (int i = 0; i < 4; ++i) {
            found[i] = landmarksOn(*model, *pictures[i], *project);
            // The four searches report 70, 80, 90 and 100.
            r.Progress(60 + 10 * (i + 1));
            // Without a face on a picture the warped ones need no search.
            if (i == 1 && (!found[0] || !found[1])) {
                result->noLandmarks =
                    !found[0] && !found[1]
                        ? QStringLiteral("na žádném z obrázků nebyl nalezen obličej.")
                    : !found[0] ? QStringLiteral("na počátečním obrázku nebyl nalezen obličej.")
                                : QStringLiteral("na koncovém obrázku nebyl nalezen obličej.");
                return;
            }
        }
        // The first two are certain to hold a face after the check in the loop; the rendered ones
        // may be empty and are passed on as they are.
        result->landmarks = MeasureLandmarkErrors(*found[0], *found[1], found[2], found[3]);
#else
        (void)r;
        result->noLandmarks = QStringLiteral(
            "tato verze programu neumí hledat obličeje (sestavena bez knihovny dlib).");
#endif
    });
    run_ = std::move(run);
    result_ = std::move(result);
}

}  // namespace zeltra
