#include "windows/tmdichild.h"

#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "editing/statustexts.h"
#include "editing/undoablecommands.h"
#include "model/transform.h"
#include "windows/commandguard.h"
#include "windows/droppedfiles.h"
#include "windows/fitquestion.h"
#include "windows/localpath.h"
#include "windows/recentprojects.h"
#include "windows/runtexts.h"
#include "windows/userdialogs.h"

using namespace zeltra;

namespace {

MouseButton editorButton(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return MouseButton::Left;
        case Qt::RightButton:
            return MouseButton::Right;
        case Qt::MiddleButton:
            return MouseButton::Middle;
        default:
            return MouseButton::Other;
    }
}

// The part of the picture a view shows, in image pixels, when it shows only
// a part (zoomed in): a face suggestion or alignment then picks the face in
// it.
std::optional<QRectF> shownPart(const ImageView* view) {
    const QRect seen = view->visibleRegion().boundingRect();
    if (seen.isEmpty() || seen == view->rect() || !(view->Scale() > 0)) return std::nullopt;
    const double s = view->Scale();
    return QRectF(seen.left() / s, seen.top() / s, seen.width() / s, seen.height() / s);
}

}  // namespace

TMDIChild::TMDIChild(ProjectWindowHost& frame, QWidget* parent)
    : QWidget(parent),
      frame_(frame),
      views_(new PairViews(project_, frame, this)),
      clientSize_(new ClientSize(*this)),
      lines_(project_, *views_, frame),
      editor_(project_, *views_),
      files_(project_),
      selection_(new SelectionActions(project_, editor_, this)),
      runner_(std::make_unique<ProjectRunner>()),
      faces_(new FaceSuggester(this)),
      check_(new PairCheck(this)),
      runs_(new RunCommands(project_, frame, *views_, lines_, *runner_, this)) {
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(views_);
    Im_Poc_Obr = views_->Im_Poc_Obr;
    Im_Kon_Obr = views_->Im_Kon_Obr;
    views_->UseEditor(editor_);
    connect(views_, &PairViews::SizeWanted, clientSize_, &ClientSize::Want);
    connect(views_, &PairViews::StartImageWanted, this, &TMDIChild::LoadStartImage);

    frame_.SetStatusText(QString::fromUtf8(status::kNoImage.data(),
                                           static_cast<qsizetype>(status::kNoImage.size())));
    views_->ShowBlackSquares();
    // Moves arrive only while a button is held (no mouse tracking), which is
    // the only time they matter.
    // Presses come with the unrounded position and Shift (moving both of a
    // pair's lines); the integer handlers serve the rest.
    for (View v : {View::Start, View::End})
        connect(v == View::Start ? Im_Poc_Obr : Im_Kon_Obr, &ImageView::PressedAt, this,
                [this, v](Qt::MouseButton button, int X, int Y, QPointF exact,
                          Qt::KeyboardModifiers modifiers) {
                    pressAt(v, button, X, Y, exact, modifiers.testFlag(Qt::ShiftModifier));
                });
    connect(Im_Poc_Obr, &ImageView::Dragged, this, &TMDIChild::Im_Poc_ObrMouseMove);
    connect(Im_Poc_Obr, &ImageView::Released, this, &TMDIChild::Im_Poc_ObrMouseUp);
    connect(Im_Kon_Obr, &ImageView::Dragged, this, &TMDIChild::Im_Kon_ObrMouseMove);
    connect(Im_Kon_Obr, &ImageView::Released, this, &TMDIChild::Im_Kon_ObrMouseUp);
    connect(Im_Poc_Obr, &ImageView::Hovered, this, [this] { editor_.PointerOn(View::Start); });
    connect(Im_Kon_Obr, &ImageView::Hovered, this, [this] { editor_.PointerOn(View::End); });
    connect(selection_, &SelectionActions::SelectionChanged, views_, &PairViews::UpdateOverlay);
    connect(selection_, &SelectionActions::ProjectChanged, this, [this] {
        lines_.Redraw();
        views_->UpdateOverlay();
        FollowProject();
    });
    for (ImageView* v : {Im_Poc_Obr, Im_Kon_Obr}) {
        v->Canvas().PenColor = frame_.ActiveColorQ();
        v->Canvas().BrushColor = frame_.ActiveColorQ();
        v->Canvas().BrushClear = true;
    }

    connect(runner_.get(), &ProjectRunner::Started, this, [this] { emit RunStateChanged(true); });
    connect(runner_.get(), &ProjectRunner::Abandoned, this, [this] {
        // While the window is being destroyed the frame may be going too.
        if (signalsBlocked()) return;
        frame_.ClearRowProgress();
        emit RunStateChanged(false);
    });
    connect(runner_.get(), &ProjectRunner::Stopped, this, [this] {
        editor_.Activate();
        emit RunStateChanged(false);
    });
    connect(runner_.get(), &ProjectRunner::Progress, this,
            [this](int percent) { frame_.ShowRowProgress(percent); });
    connect(runner_.get(), &ProjectRunner::FrameReady, this,
            [this](const MemoryStream& shown) { zeltra::ReloadView(Im_Kon_Obr, shown); });
    connect(faces_, &FaceSuggester::Progress, this,
            [this](int percent) { frame_.ShowRowProgress(percent); });
    connect(
        faces_, &FaceSuggester::Suggested, this,
        [this](const std::vector<PairValues>& pairs, const QString& note, const QString& question) {
            RunCommand(this, [&] {
                const bool aligned = alignedFirst_;
                alignedFirst_ = false;
                if (!aligned && !question.isEmpty() &&
                    UserDialogs::Current().Confirm(question, this)) {
                    frame_.ClearRowProgress();
                    suggestAfterFit_ = true;
                    QTimer::singleShot(0, this,
                                       [this] { RunCommand(this, [&] { startAlignment(); }); });
                    return;
                }
                const int added = AddPairs(project_, pairs, edit_names::kFacePairs);
                FollowProject();
                if (frame_.VectorsShown()) DrawPairs();
                faceText_ = QStringLiteral("Přidáno párů z obličejů: %1").arg(added);
                if (aligned)
                    faceText_ =
                        QStringLiteral("Koncový obrázek zarovnán podle obličejů. ") + faceText_;
                if (!note.isEmpty()) faceText_ += QStringLiteral(". ") + note;
                faceState_ = project_.history.State();
                frame_.SetStatusText(faceText_);
            });
        });
    connect(faces_, &FaceSuggester::Fitted, this,
            [this] { RunCommand(this, [&] { takeFitted(); }); });
    connect(check_, &PairCheck::Progress, this,
            [this](int percent) { frame_.ShowRowProgress(percent); });
    connect(check_, &PairCheck::Checked, this, [this](const QString& report) {
        frame_.ClearRowProgress();
        frame_.SetStatusText(QStringLiteral("Kontrola párů hotova."));
        UserDialogs::Current().ShowNotice(report, this);
    });
    connect(check_, &PairCheck::Failed, this, [this](const QString& message) {
        frame_.ClearRowProgress();
        frame_.SetStatusText(QString());
        UserDialogs::Current().ShowError(message, this);
    });
    connect(faces_, &FaceSuggester::Failed, this, [this](const QString& message) {
        fitFile_.clear();
        suggestAfterFit_ = alignedFirst_ = false;
        frame_.ClearRowProgress();
        UserDialogs::Current().ShowNotice(message, this);
    });
}

TMDIChild::~TMDIChild() {
    // The worker uses the project's pairs and buffers: it ends first. The
    // frame may be going too, so it is not told.
    blockSignals(true);
    runner_->Abandon();
}

QSize TMDIChild::sizeHint() const { return views_->ContentSize(); }

void TMDIChild::SuggestFacePairsClick() {
    if (Running() || faces_->Running() || !hasImagesOrSays()) return;
    RunCommand(this, [&] {
        faces_->Start(*project_.StartBmp, *project_.EndBmp, project_.ImgWidth, project_.ImgHeight,
                      shownPart(Im_Poc_Obr), shownPart(Im_Kon_Obr));
    });
}

void TMDIChild::AlignEndImageClick() {
    if (Running() || faces_->Running() || !hasImagesOrSays()) return;
    RunCommand(this, [&] { startAlignment(); });
}

void TMDIChild::startAlignment() {
    if (Running() || faces_->Running()) {
        suggestAfterFit_ = false;
        return;
    }
    fitFile_.clear();
    faces_->StartFit(
        *project_.StartBmp, project_.ImgWidth, project_.ImgHeight, MemoryStream(*project_.EndBmp),
        project_.EndAlpha ? std::optional<MemoryStream>(*project_.EndAlpha) : std::nullopt,
        shownPart(Im_Poc_Obr), shownPart(Im_Kon_Obr));
}

void TMDIChild::takeFitted() {
    frame_.ClearRowProgress();
    FaceSuggester::FittedPicture fitted = faces_->TakeFitted();
    if (fitFile_.empty()) {
        AlignEndPicture(
            project_, std::move(fitted.picture),
            fitted.alpha ? std::make_unique<MemoryStream>(std::move(*fitted.alpha)) : nullptr);
    } else {
        files_.TakeEndPicture(fitFile_, {std::move(fitted.picture), std::move(fitted.alpha)},
                              std::nullopt);
        fitFile_.clear();
    }
    views_->ReloadView(View::End);
    FollowProject(true);
    frame_.SetStatusText(QStringLiteral("Koncový obrázek zarovnán podle obličejů."));
    if (suggestAfterFit_) {
        // The pairs asked for, now between faces of one size.
        suggestAfterFit_ = false;
        alignedFirst_ = true;
        QTimer::singleShot(0, this, [this] {
            if (faces_->Running() || Running()) {
                alignedFirst_ = false;
                return;
            }
            SuggestFacePairsClick();
        });
    }
}

void TMDIChild::CheckPairsClick() {
    if (Running() || check_->Running() || !hasImagesOrSays()) return;
    if (!project_.Pairs) {
        frame_.SetStatusText(NoPairsText());
        return;
    }
    RunCommand(this, [&] { check_->Start(project_); });
}

void TMDIChild::NahledMorphinguClick() { ShowPreview(!Preview()->Shown()); }

void TMDIChild::FormActivate() {
    // During a run the project keeps its Mode; the run's end catches up.
    if (!Running()) editor_.Activate();
    views_->SelectionChanged();
}

void TMDIChild::FormDeactivate() {
    editor_.Cancel();
    FollowProject();
}

// ---- Pictures and vector files, through the frame's dialogs ----

void TMDIChild::takeStartImage(const std::string& file) {
    ProjectFiles::Decoded shown = files_.TakeStartPicture(file);
    Im_Poc_Obr->SetPicture(std::move(shown.start));
    Im_Kon_Obr->SetPicture(std::move(shown.end));
    LayoutForImage();
    editor_.ImagesLoaded();
    FollowProject(true);
}

bool TMDIChild::takeEndImage(const std::string& file) {
    LoadedPicture picture = files_.ReadPicture(file);
    std::optional<Fit> fit;
    if (const std::optional<QSize> size = files_.ForeignSize(picture.picture)) {
        fit = AskHowToFit(QFile::decodeName(file.c_str()), *size,
                          QSize(project_.ImgWidth, project_.ImgHeight), this);
        if (!fit) return false;
    }
    if (fit == Fit::Faces) {
        // Laid on a worker; takeFitted takes it when the faces are found.
        if (faces_->Running()) {
            UserDialogs::Current().ShowNotice(
                QStringLiteral("Obličeje se ještě hledají; zkuste to po skončení."), this);
            return false;
        }
        fitFile_ = file;
        faces_->StartFit(*project_.StartBmp, project_.ImgWidth, project_.ImgHeight,
                         std::move(picture.picture), std::move(picture.alpha));
        return false;
    }
    files_.TakeEndPicture(file, std::move(picture), fit);
    return true;
}

void TMDIChild::LoadStartImage() {
    if (Running()) return;
    RunCommand(this, [&] {
        const QString path = UserDialogs::Current().Execute(frame_.ImageOpenDialog(), this);
        if (path.isEmpty()) return;
        takeStartImage(LocalPath(path));
    });
}

void TMDIChild::LoadEndImage() {
    if (Running()) return;
    RunCommand(this, [&] {
        const QString path = UserDialogs::Current().Execute(frame_.ImageOpenDialog(), this);
        if (path.isEmpty()) return;
        if (!project_.HasImages()) {
            takeStartImage(LocalPath(path));
            return;
        }
        // The end image has the view's size, so showing it needs no memory.
        if (!takeEndImage(LocalPath(path))) return;
        views_->ReloadView(View::End);
        FollowProject(true);
    });
}

bool TMDIChild::SaveEndImage() {
    if (Running()) return false;
    bool saved = false;
    RunCommand(this, [&] {
        if (!project_.HasImages()) {
            UserDialogs::Current().ShowNotice(
                QStringLiteral("Projekt zatím nemá obrázek, není co uložit."), this);
            return;
        }
        const QString path = UserDialogs::Current().Execute(frame_.ImageSaveDialog(), this);
        if (path.isEmpty()) return;
        files_.SaveEndPicture(LocalPath(path));
        saved = true;
    });
    return saved;
}

void TMDIChild::LoadVectors() {
    if (Running()) return;
    RunCommand(this, [&] {
        const QString path = UserDialogs::Current().Execute(frame_.VectorOpenDialog(), this);
        if (path.isEmpty()) return;
        // A failure part way keeps the pairs read so far and skips the drawing.
        files_.LoadVectors(LocalPath(path));
        FollowProject();
        if (frame_.VectorsShown()) DrawPairs();
    });
}

bool TMDIChild::SaveVectors() {
    bool saved = false;
    RunCommand(this, [&] {
        const QString path = UserDialogs::Current().Execute(frame_.VectorSaveDialog(), this);
        if (path.isEmpty()) return;
        files_.SaveVectors(LocalPath(path));
        saved = true;
    });
    return saved;
}

void TMDIChild::ShowLines() {
    RunCommand(this, [&] { lines_.Pressed(Running()); });
}

// ---- Project files and dropped files ----

bool TMDIChild::SaveProject(const std::string& file) {
    bool saved = false;
    RunCommand(this, [&] {
        files_.SaveProject(file, frame_.NewPairParameters());
        RecentProjects::Add(file);
        saved = true;
    });
    return saved;
}

bool TMDIChild::RestoreProject(const ProjectFileData& project, const std::string& file) {
    // Without its start picture the pairs would lie over the black squares
    // as if loaded: the error is told and nothing opens.
    bool started = project.startPicture.empty();
    if (!started)
        RunCommand(this, [&] {
            takeStartImage(project.startPicture);
            started = true;
        });
    if (!started) return false;
    files_.ProjectPath = AbsoluteName(file);
    // A missing end picture is told; the start picture stands in for it.
    if (!project.endPicture.empty() && project.endPicture != project.startPicture &&
        project_.HasImages())
        RunCommand(this, [&] { takeEndImage(project.endPicture); });
    files_.TakeProjectPairs(project);
    project_.Output = project.output.value_or(OutputSettings{});
    project_.Morph = project.morph;
    lines_.Redraw();
    FollowProject(true);
    return true;
}

void TMDIChild::TakeFiles(const std::vector<std::string>& files) {
    // A warp's result replaces the end picture when it ends: files taken now
    // would be overwritten by it.
    if (Running()) {
        UserDialogs::Current().ShowNotice(
            QStringLiteral("Během výpočtu nelze načítat soubory; zkuste to po jeho skončení."),
            this);
        return;
    }
    int pictures = 0;
    for (const std::string& path : files) {
        if (IsProjectFile(path) || IsSequenceFile(path)) {
            emit ProjectFileDropped(path);
        } else if (IsVectorFile(path)) {
            RunCommand(this, [&] { files_.LoadVectors(path); });
        } else if (pictures++ == 0) {
            RunCommand(this, [&] { takeStartImage(path); });
        } else {
            RunCommand(this, [&] {
                if (!project_.HasImages()) {
                    takeStartImage(path);
                    return;
                }
                takeEndImage(path);
            });
        }
    }
    RunCommand(this, [&] {
        lines_.Redraw();
        FollowProject(true);
    });
}

void TMDIChild::dragEnterEvent(QDragEnterEvent* event) {
    if (Running()) return;  // refused until the run has ended
    if (!LocalFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void TMDIChild::dropEvent(QDropEvent* event) {
    const std::vector<std::string> files = LocalFiles(event->mimeData());
    if (files.empty()) return;
    event->acceptProposedAction();
    TakeFiles(files);
}

// ---- Rotation, flipping and the history ----

void TMDIChild::transform(Turn turn) {
    // Without images there is nothing to turn; the pairs stay as they are.
    if (!project_.HasImages() || Running()) return;
    RunCommand(this, [&] {
        TurnProject(project_, turn);
        LayoutForImage();
        ReloadViews();
        DrawPairs();
        FollowProject(true);
    });
}

void TMDIChild::RotacePo90Click() { transform(Turn::Clockwise); }
void TMDIChild::RotaceProti90Click() { transform(Turn::CounterClockwise); }
void TMDIChild::HorizontallyClick() { transform(Turn::Horizontally); }
void TMDIChild::VerticallyClick() { transform(Turn::Vertically); }

void TMDIChild::Undo() { stepHistory(false); }
void TMDIChild::Redo() { stepHistory(true); }

void TMDIChild::KopirovatCaruClick() {
    if (Running()) return;  // a run's result is for the project as it began
    selection_->CopyLine(editor_.LastView());
}

void TMDIChild::UkazatParClick() {
    if (const RadaVektoru* pair = selection_->PairToShow())
        views_->ShowPair(*pair, editor_.LastView());
}

void TMDIChild::stepHistory(bool redo) {
    if (Running()) return;  // a run's result is for the project as it began
    RunCommand(this, [&] {
        // A drag under way ends first: it holds pointers into the pairs.
        editor_.Cancel();
        redo ? project_.history.Redo(project_) : project_.history.Undo(project_);
        editor_.HistoryStepped();
        // The count of suggested pairs goes once they are taken back.
        if (!faceText_.isEmpty() && !project_.history.Done(faceState_)) {
            if (frame_.StatusText() == faceText_) frame_.SetStatusText(QString());
            faceText_.clear();
        }
        if (project_.HasImages()) {
            LayoutForImage();
        } else {
            views_->ShowBlackSquares();
        }
        lines_.Redraw();
        FollowProject(true);
    });
}

// ---- Runs ----

void TMDIChild::WarpingClick() { runs_->Warping(); }
void TMDIChild::MorphingClick() { runs_->Morphing(); }
bool TMDIChild::hasImagesOrSays() { return runs_->HasImagesOrSays(); }
void TMDIChild::RunWarpCommand() { runs_->RunWarp(); }
void TMDIChild::RunSequence(std::vector<MorphJob> steps, const MorphRequest& request) {
    runs_->RunSequence(std::move(steps), request);
}

void TMDIChild::RunMorphCommand(std::int32_t frames, const QString& prefix) {
    MorphRequest request;
    request.job.frames = frames;
    request.job.prefix = LocalPath(prefix);
    request.prefix = prefix;
    runs_->RunMorph(request);
}

// ---- Closing, keys and the mouse ----

void TMDIChild::FormClose() {
    // A drag under way ends before the pairs it may hold go.
    editor_.Cancel();
    files_.Release();
}

bool TMDIChild::MayClose() {
    // A pair being dragged out is not kept; a moved point goes back.
    editor_.Cancel();
    const auto ask = [this](const QString& question, bool (TMDIChild::*save)()) {
        switch (UserDialogs::Current().AskUnsaved(question, this)) {
            case UnsavedAnswer::Save:
                return (this->*save)();
            case UnsavedAnswer::Discard:
                return true;
            case UnsavedAnswer::Cancel:
                break;
        }
        return false;
    };
    if (HasUnsavedPairs() &&
        !ask(QStringLiteral(
                 "Páry vektorů v okně „%1“ se od posledního uložení nebo načtení změnily. "
                 "Uložit je do souboru vektorů?")
                 .arg(windowTitle()),
             &TMDIChild::SaveVectors))
        return false;
    // The warped end picture exists nowhere else: its file is the one it was
    // loaded from.
    if (HasUnsavedWarp() &&
        !ask(QStringLiteral("Koncový obrázek v okně „%1“ je výsledkem warpingu a nebyl uložen. "
                            "Uložit ho do souboru?")
                 .arg(windowTitle()),
             &TMDIChild::SaveEndImage))
        return false;
    return true;
}

void TMDIChild::closeEvent(QCloseEvent* event) {
    if (!MayClose()) {
        event->ignore();
        return;
    }
    // A run still going is stopped and waited for before the window goes.
    runner_->Abandon();
    FormClose();
    event->accept();
}

void TMDIChild::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (Running()) {
            CancelRun();
        } else if (editor_.Dragging()) {
            editor_.Cancel();
            FollowProject();
        } else {
            // Outside a drag Escape lets go of the selected pairs.
            selection_->Clear();
        }
        event->accept();
        return;
    }
    if (!Running() && selection_->HandleKey(*event)) {
        event->accept();
        return;
    }
    const QString text = event->text();
    if (text.size() == 1) FormKeyPress(text.at(0));
    QWidget::keyPressEvent(event);
}

bool TMDIChild::EndDrag() {
    if (!editor_.Dragging()) return false;
    editor_.Cancel();
    FollowProject();
    return true;
}

void TMDIChild::FormKeyPress(QChar key) { editor_.KeyTyped(key.unicode()); }

// After each editor step the preview follows whatever the step changed
// (pairs added, moved, deleted, given new parameters, or put back).
void TMDIChild::Im_Poc_ObrMouseDown(Qt::MouseButton button, int X, int Y) {
    if (Running()) return;  // a run's result is for the project as it began
    if (selection_->CtrlPress(View::Start, button == Qt::LeftButton, X, Y)) return;
    editor_.Press(View::Start, editorButton(button), X, Y);
    FollowProject();
}
void TMDIChild::pressAt(View view, Qt::MouseButton button, int X, int Y, QPointF exact,
                        bool shift) {
    if (Running()) return;  // a run's result is for the project as it began
    if (selection_->CtrlPress(view, button == Qt::LeftButton, exact.x(), exact.y())) return;
    editor_.PressAt(view, editorButton(button), X, Y, exact.x(), exact.y(), shift);
    FollowProject();
}
void TMDIChild::Im_Poc_ObrMouseMove(int X, int Y) {
    if (Running()) return;
    editor_.Move(View::Start, X, Y);
    FollowProject();
}
void TMDIChild::Im_Poc_ObrMouseUp(Qt::MouseButton button, int, int) {
    if (Running()) return;
    editor_.Release(View::Start, editorButton(button));
    FollowProject();
}
void TMDIChild::Im_Kon_ObrMouseDown(Qt::MouseButton button, int X, int Y) {
    if (Running()) return;  // a run's result is for the project as it began
    if (selection_->CtrlPress(View::End, button == Qt::LeftButton, X, Y)) return;
    editor_.Press(View::End, editorButton(button), X, Y);
    FollowProject();
}
void TMDIChild::Im_Kon_ObrMouseMove(int X, int Y) {
    if (Running()) return;
    editor_.Move(View::End, X, Y);
    FollowProject();
}
void TMDIChild::Im_Kon_ObrMouseUp(Qt::MouseButton button, int, int) {
    if (Running()) return;
    editor_.Release(View::End, editorButton(button));
    FollowProject();
}
