#include "windows/tmdichild.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "editing/statustexts.h"
#include "editing/undoablecommands.h"
#include "engine/morph.h"
#include "engine/warprun.h"
#include "imageio/pictureload.h"
#include "model/atomicfile.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "model/transform.h"
#include "model/vectorfile.h"
#include "windows/commandguard.h"
#include "windows/localpath.h"
#include "windows/userdialogs.h"

using namespace zeltra;

namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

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

}  // namespace

TMDIChild::TMDIChild(ProjectWindowHost& frame, QWidget* parent)
    : QWidget(parent),
      frame_(frame),
      editor_(*this, *this),
      content_(new QWidget),
      area_(new ZoomArea(content_, this)) {
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(area_);
    area_->setFocusPolicy(Qt::NoFocus);
    content_->setObjectName("Views");
    Im_Poc_Obr = new ImageView(content_);
    Im_Poc_Obr->setObjectName("Im_Poc_Obr");
    Im_Kon_Obr = new ImageView(content_);
    Im_Kon_Obr->setObjectName("Im_Kon_Obr");

    frame_.SetStatusText(fromUtf8(status::kNoImage));

    preview_ = new MorphPreviewPanel(content_);
    showBlackSquares();
    // Moves arrive only while a button is held (no mouse tracking), which is
    // the only time they matter.
    connect(Im_Poc_Obr, &ImageView::Pressed, this, &TMDIChild::Im_Poc_ObrMouseDown);
    connect(Im_Poc_Obr, &ImageView::Dragged, this, &TMDIChild::Im_Poc_ObrMouseMove);
    connect(Im_Poc_Obr, &ImageView::Released, this, &TMDIChild::Im_Poc_ObrMouseUp);
    connect(Im_Kon_Obr, &ImageView::Pressed, this, &TMDIChild::Im_Kon_ObrMouseDown);
    connect(Im_Kon_Obr, &ImageView::Dragged, this, &TMDIChild::Im_Kon_ObrMouseMove);
    connect(Im_Kon_Obr, &ImageView::Released, this, &TMDIChild::Im_Kon_ObrMouseUp);
    for (ImageView* v : {Im_Poc_Obr, Im_Kon_Obr}) {
        v->Canvas().PenColor = frame_.ActiveColorQ();
        v->Canvas().BrushColor = frame_.ActiveColorQ();
        v->Canvas().BrushClear = true;
    }
    for (View v : {View::Start, View::End}) {
        connect(view(v), &ImageView::Hovered, this, [this, v](int x, int y) { hoverAt(v, x, y); });
        connect(view(v), &ImageView::Left, this, [this] { setHovered(nullptr); });
        connect(view(v), &ImageView::PaintingOverlay, this,
                [this, v](QPainter& p) { paintOverlay(v, p); });
        area_->PanWith(view(v));
    }
    area_->PanWith(content_);
    // The middle button pans unless a drag is under way, where its release
    // on the start view ends the drag.
    area_->CanPan = [this] { return !editor_.Dragging(); };
    area_->OnZoomWheel = [this](int steps, QPoint at) {
        double s = zoom_;
        for (int i = 0; i < std::abs(steps); ++i) s = steps > 0 ? ZoomStepIn(s) : ZoomStepOut(s);
        SetZoomAt(s, at);
    };
}

TMDIChild::~TMDIChild() {
    // The worker uses the project's pairs and buffers: it ends first. The
    // frame may be going too, so it is not told.
    blockSignals(true);
    abandonRun();
}

void TMDIChild::showBlackSquares() {
    // Two black 100 x 100 squares until the first image arrives.
    Im_Poc_Obr->move(10, 10);
    Im_Kon_Obr->move(120, 10);
    for (ImageView* v : {Im_Poc_Obr, Im_Kon_Obr}) {
        QImage black(100, 100, QImage::Format_RGB32);
        black.fill(Qt::black);
        v->SetPicture(std::move(black));
        v->setFixedSize(100, 100);
        const QColor brush = v->Canvas().BrushColor;
        v->Canvas().BrushColor = Qt::black;
        v->Canvas().Rectangle(0, 0, 100, 100);
        v->Canvas().BrushColor = brush;
    }
    layoutWithoutImage();
}

QSize TMDIChild::sizeHint() const { return content_->size(); }

void TMDIChild::setClientSize(int w, int h) {
    content_->setFixedSize(w, h);
    QSize want(w, h);
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (sub && sub->mdiArea()) {
        // The title bar and borders around the client area, and the room
        // the frame has for a window.
        const QSize around = sub->size() - size();
        const QSize room = sub->mdiArea()->viewport()->size() - around;
        if (room.width() > 0 && room.height() > 0) want = want.boundedTo(room);
        resize(want);
        sub->resize(want + around);
        return;
    }
    resize(want);
}

QSize TMDIChild::shownImageSize() const {
    if (zoom_ == 1.0) return {ImgWidth, ImgHeight};
    auto side = [this](int n) { return std::max(1, static_cast<int>(std::lround(n * zoom_))); };
    return {side(ImgWidth), side(ImgHeight)};
}

void TMDIChild::LayoutForImage() {
    const QSize shown = shownImageSize();
    Im_Poc_Obr->move(10, 10);
    Im_Kon_Obr->move(shown.width() + 20, 10);
    Im_Poc_Obr->setFixedSize(shown);
    Im_Kon_Obr->setFixedSize(shown);
    if (preview_->Shown())
        placePreview(2 * shown.width() + 30, ImgWidth, ImgHeight);
    else
        setClientSize(2 * shown.width() + 30, shown.height() + 20);
}

void TMDIChild::layoutWithoutImage() {
    if (preview_->Shown())
        placePreview(230, 100, 100);
    else
        setClientSize(230, 120);
}

void TMDIChild::placePreview(int left, int w, int h) {
    const QSize size = arrangePreview(left, w, h);
    setClientSize(size.width(), size.height());
}

QSize TMDIChild::arrangePreview(int left, int w, int h) {
    preview_->View->move(left, 10);
    preview_->View->setFixedSize(w, h);
    // The controls go below the tallest view (the zoomed ones may be taller).
    const int below = std::max(h, HasImages() ? shownImageSize().height() : 100) + 20;
    QWidget* controls = preview_->Controls;
    const QSize hint = controls->sizeHint();
    const int width = std::max(left + w + 10, hint.width() + 20);
    controls->setGeometry(10, below, width - 20, hint.height());
    return {width, below + hint.height() + 10};
}

void TMDIChild::ShowPreview(bool shown) {
    preview_->SetShown(shown);
    if (HasImages())
        LayoutForImage();
    else
        layoutWithoutImage();
    FollowProject(true);
}

void TMDIChild::NahledMorphinguClick() { ShowPreview(!preview_->Shown()); }

void TMDIChild::FollowProject(bool pictures) { preview_->Follow(*this, pictures); }

void TMDIChild::FormActivate() {
    // During a run the project keeps its Mode; the run's end catches up.
    if (!Running()) editor_.Activate();
    SelectionChanged();
}

void TMDIChild::FormDeactivate() {
    editor_.Cancel();
    FollowProject();
}

void TMDIChild::takeStartImage(const QString& path) {
    const std::string file = LocalPath(path);
    // Everything that can fail (reading, converting, memory for the buffers
    // and the two pictures) happens before the project or a view changes.
    Project staged;
    QImage start, end;
    try {
        staged.SetStartImage(LoadPicture(file));
        start = DecodePicture(*staged.StartBmp);
        end = DecodePicture(*staged.EndBmp);
    } catch (const std::bad_alloc&) {
        throw Error("Cannot load picture " + file + ": out of memory");
    }
    ReplacePictures(*this, std::move(staged), file);
    Im_Poc_Obr->SetPicture(std::move(start));
    Im_Kon_Obr->SetPicture(std::move(end));
    LayoutForImage();
    editor_.ImagesLoaded();
    FollowProject(true);
}

void TMDIChild::LoadStartImage() {
    if (Running()) return;
    RunCommand(this, [&] {
        const QString path = UserDialogs::Current().Execute(frame_.ImageOpenDialog(), this);
        if (path.isEmpty()) return;
        takeStartImage(path);
    });
}

void TMDIChild::LoadEndImage() {
    if (Running()) return;
    RunCommand(this, [&] {
        const QString path = UserDialogs::Current().Execute(frame_.ImageOpenDialog(), this);
        if (path.isEmpty()) return;
        if (!HasImages()) {
            takeStartImage(path);
            return;
        }
        // The end image has the view's size, so showing it needs no memory.
        const std::string file = LocalPath(path);
        ReplaceEndPicture(*this, LoadPicture(file), file);
        ReloadView(Im_Kon_Obr, *EndBmp);
        FollowProject(true);
    });
}

void TMDIChild::SaveEndImage() {
    if (Running()) return;
    RunCommand(this, [&] {
        if (!HasImages()) {
            UserDialogs::Current().ShowNotice(
                QStringLiteral("Projekt zatím nemá obrázek, není co uložit."), this);
            return;
        }
        const QString path = UserDialogs::Current().Execute(frame_.ImageSaveDialog(), this);
        if (path.isEmpty()) return;
        SaveBmpBuffer(LocalPath(path), *EndBmp, ImgWidth, ImgHeight);
    });
}

void TMDIChild::transform(Turn turn) {
    // Without images there is nothing to turn; the pairs stay as they are.
    if (!HasImages() || Running()) return;
    RunCommand(this, [&] {
        TurnProject(*this, turn);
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

void TMDIChild::stepHistory(bool redo) {
    if (Running()) return;  // the run owns the pairs and pictures until it ends
    RunCommand(this, [&] {
        // A drag under way ends first: it holds pointers into the pairs.
        editor_.Cancel();
        redo ? history.Redo(*this) : history.Undo(*this);
        editor_.HistoryStepped();
        if (HasImages()) {
            LayoutForImage();
        } else {
            showBlackSquares();
        }
        ReloadViews();
        DrawPairs();
        FollowProject(true);
    });
}
void TMDIChild::WarpingClick() {
    if (Pairs) RunWarpCommand();
}

void TMDIChild::MorphingClick() {
    if (!Running()) frame_.MorphCommand(this);
}

bool TMDIChild::hasImagesOrSays() {
    if (HasImages()) return true;
    UserDialogs::Current().ShowNotice(
        QStringLiteral("Projekt zatím nemá obrázky: nejprve načtěte počáteční obrázek."), this);
    return false;
}

void TMDIChild::FormClose() {
    // A drag under way ends before the pairs it may hold go.
    editor_.Cancel();
    FreePairs();
    StartBmp.reset();
    EndBmp.reset();
}

bool TMDIChild::SaveVectors() {
    bool saved = false;
    RunCommand(this, [&] {
        const QString path = UserDialogs::Current().Execute(frame_.VectorSaveDialog(), this);
        if (path.isEmpty()) return;
        SaveVectorFile(LocalPath(path), Pairs);
        MarkPairsSaved();
        saved = true;
    });
    return saved;
}

bool TMDIChild::HasUnsavedPairs() const { return SerializePairs(Pairs) != savedPairs_; }

void TMDIChild::MarkPairsSaved() { savedPairs_ = SerializePairs(Pairs); }

bool TMDIChild::MayClose() {
    // A pair being dragged out is not kept; a moved point goes back.
    editor_.Cancel();
    if (!HasUnsavedPairs()) return true;
    const QString question =
        QStringLiteral(
            "Páry vektorů v okně „%1“ se od posledního uložení nebo načtení změnily. "
            "Uložit je do souboru vektorů?")
            .arg(windowTitle());
    switch (UserDialogs::Current().AskUnsaved(question, this)) {
        case UnsavedAnswer::Save:
            return SaveVectors();
        case UnsavedAnswer::Discard:
            return true;
        case UnsavedAnswer::Cancel:
            break;
    }
    return false;
}

void TMDIChild::closeEvent(QCloseEvent* event) {
    if (!MayClose()) {
        event->ignore();
        return;
    }
    // A run still going is stopped and waited for before its data goes.
    abandonRun();
    FormClose();
    event->accept();
}

void TMDIChild::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (Running()) {
            CancelRun();
        } else {
            editor_.Cancel();
            FollowProject();
        }
        event->accept();
        return;
    }
    const QString text = event->text();
    if (text.size() == 1) FormKeyPress(text.at(0));
    QWidget::keyPressEvent(event);
}

void TMDIChild::FormKeyPress(QChar key) { editor_.KeyTyped(key.unicode()); }

// After each editor step the preview follows whatever the step changed
// (pairs added, moved, deleted, given new parameters, or put back).
void TMDIChild::Im_Poc_ObrMouseDown(Qt::MouseButton button, int X, int Y) {
    if (Running()) return;  // the pairs are the run's until it ends
    editor_.Press(View::Start, editorButton(button), X, Y);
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
    if (Running()) return;  // the pairs are the run's until it ends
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

void TMDIChild::SetStatusText(std::string_view text) { frame_.SetStatusText(fromUtf8(text)); }

void TMDIChild::EditPairParameters(RadaVektoru& pair) { frame_.EditPairParameters(pair); }

PairParameters TMDIChild::NewPairParameters() const { return frame_.NewPairParameters(); }

std::int32_t TMDIChild::ToolMode() const { return frame_.ToolMode(); }

void TMDIChild::AskForStartImage() { LoadStartImage(); }

void TMDIChild::SelectionChanged() {
    const RadaVektoru* r = editor_.Selected();
    if (!r) {
        frame_.ShowPairInfo({});
        return;
    }
    // Numbered as the labels are: the oldest pair is 1.
    int number = 0, count = 0;
    for (const RadaVektoru* p = ListedPairs(); p; p = p->Next) {
        ++count;
        if (p == r) number = count;
    }
    number = count - number + 1;
    frame_.ShowPairInfo(QStringLiteral("Pár %1: A = %2, B = %3, P = %4")
                            .arg(number)
                            .arg(double{r->ParamA})
                            .arg(double{r->ParamB})
                            .arg(double{r->ParamP}));
}
