// Mouse editing of line pairs on the two views of a project window: a state
// machine over Mode, driven by presses, moves and releases. The two views'
// handlers are twins; the differences are the `start` flag below: which
// vektor of a pair the view shows, the status texts of a pick, which
// releases count.

#include <cstdlib>

#include "app/tmainform.h"
#include "app/tparamdialog.h"
#include "editing/linedisplay.h"
#include "engine/fieldmapping.h"
#include "project/tmdichild.h"

using namespace zeltra;

namespace {

// A hit needs a distance below this many pixels: 9 hits, 10 does not.
constexpr std::int64_t kReach = 10;

vektor& viewVektor(RadaVektoru* r, bool start) { return start ? r->StartVec : r->EndVec; }

// |trunc(E.x - X)| + |trunc(E.y - Y)|, the end point distance of the edit tool.
std::int64_t endpointDistance(const souradnice& e, int X, int Y) {
    const std::int64_t dx = truncToInt(double{e.x} - X);
    const std::int64_t dy = truncToInt(double{e.y} - Y);
    return std::llabs(dx) + std::llabs(dy);
}

}  // namespace

TMDIChild::PairHit TMDIChild::PickPair(bool start, int X, int Y) {
    PairHit best;
    std::int64_t bestDistance = kReach;
    RadaVektoru* before = nullptr;
    int position = 1;
    for (RadaVektoru* r = Pairs; r != nullptr; before = r, r = r->Next, ++position) {
        CurPoint = souradnice(static_cast<float>(X), static_cast<float>(Y));
        const std::int64_t d = truncToInt(DistanceToVector(viewVektor(r, start), CurPoint));
        // Strictly below: on a tie the earlier (newer) pair stays.
        if (d < bestDistance) {
            bestDistance = d;
            best = {r, before, position};
        }
    }
    return best;
}

TMDIChild::EndpointHit TMDIChild::PickEndpoint(bool start, int X, int Y) {
    EndpointHit best;
    std::int64_t bestDistance = kReach;
    int position = 1;
    for (RadaVektoru* r = Pairs; r != nullptr; r = r->Next, ++position) {
        const vektor& v = viewVektor(r, start);
        // P before Q, and strictly below: P wins over an equally near Q.
        for (bool isP : {true, false}) {
            const std::int64_t e = endpointDistance(isP ? v.P : v.Q, X, Y);
            if (e < bestDistance) {
                bestDistance = e;
                best = {r, position, isP};
            }
        }
    }
    return best;
}

void TMDIChild::mouseDown(bool start, Qt::MouseButton button, int X, int Y) {
    if (button == Qt::RightButton) {
        editPairParameters(start, X, Y);
        return;
    }
    if (button != Qt::LeftButton) return;
    switch (Mode) {
        case emEnter:
            startNewPair(X, Y);
            break;
        case emEdit:
            pickEndpointToMove(start, X, Y);
            break;
        case emDelete:
            deletePairAt(start, X, Y);
            break;
        case emNoImage:
            LoadStartImage();
            break;
        default:
            break;
    }
}

void TMDIChild::editPairParameters(bool start, int X, int Y) {
    const PairHit hit = PickPair(start, X, Y);
    if (!hit.pair) return;
    // The picked pair stands out in the active colour while the dialog is open.
    DrawVektor(Im_Poc_Obr, hit.pair->StartVec);
    DrawVektor(Im_Kon_Obr, hit.pair->EndVec);
    Im_Poc_Obr->RepaintNow();
    Im_Kon_Obr->RepaintNow();
    const std::int32_t before = Mode;
    Mode = emPairParams;
    SavedPairs = Pairs;
    Pairs = hit.pair;  // the dialog edits the first pair it sees
    mainForm_->ParamDialog->exec();
    Mode = before;
    ReloadViews();
    Pairs = SavedPairs;
    DrawPairs();
}

void TMDIChild::startNewPair(int X, int Y) {
    const souradnice at(static_cast<float>(X), static_cast<float>(Y));
    pendingStart_ = std::make_unique<vektor>(at, at);
    pendingEnd_ = std::make_unique<vektor>(at, at);
    NewStartVec = pendingStart_.get();
    NewEndVec = pendingEnd_.get();
    DrawVektor(Im_Poc_Obr, *NewStartVec);
    DrawVektor(Im_Kon_Obr, *NewEndVec);
    mainForm_->SetStatusText(QStringLiteral("Natahovani puvodniho vektoru"));
    Mode = emStretch;
}

void TMDIChild::pickEndpointToMove(bool start, int X, int Y) {
    const EndpointHit hit = PickEndpoint(start, X, Y);
    if (!hit.pair) return;
    NewStartVec = &hit.pair->StartVec;
    NewEndVec = &hit.pair->EndVec;
    Mode = hit.isP ? emMoveP : emMoveQ;
    static const char* const texts[2][2] = {{"Posouvani nQ", "Posouvani nP"},
                                            {"Posouvani Q", "Posouvani P"}};
    mainForm_->SetStatusText(QString::fromLatin1(texts[start][hit.isP]));
    DrawVektor(Im_Poc_Obr, *NewStartVec);
    DrawVektor(Im_Kon_Obr, *NewEndVec);
}

void TMDIChild::deletePairAt(bool start, int X, int Y) {
    const PairHit hit = PickPair(start, X, Y);
    if (!hit.pair) return;
    if (hit.before == nullptr)
        Pairs = hit.pair->Next;
    else
        hit.before->Next = hit.pair->Next;
    delete hit.pair;
    ReloadViews();
    DrawPairs();
}

void TMDIChild::mouseMove(bool start, int X, int Y) {
    const souradnice at(static_cast<float>(X), static_cast<float>(Y));
    if (Mode == emStretch) {
        NewStartVec->Q = at;
        NewEndVec->Q = at;
        if (HasImages()) {
            RestoreView(Im_Poc_Obr, *StartBmp);
            RestoreView(Im_Kon_Obr, *EndBmp);
        } else {
            ReloadViews();
        }
        DrawPairs();
        DrawVektor(Im_Poc_Obr, *NewStartVec);
        DrawVektor(Im_Kon_Obr, *NewEndVec);
        Im_Poc_Obr->RepaintNow();
        Im_Kon_Obr->RepaintNow();
        return;
    }
    if (Mode != emMoveP && Mode != emMoveQ) return;
    // Only the view being edited is redrawn; the other keeps showing the
    // pair's other vektor in the active colour.
    ImageView* view = start ? Im_Poc_Obr : Im_Kon_Obr;
    vektor* edited = start ? NewStartVec : NewEndVec;
    if (HasImages()) RestoreView(view, start ? *StartBmp : *EndBmp);
    (Mode == emMoveP ? edited->P : edited->Q) = at;
    if (start)
        DrawStartVectors();
    else
        DrawEndVectors();
    DrawVektor(view, *edited);
    view->RepaintNow();
}

void TMDIChild::mouseUp(bool start, Qt::MouseButton button) {
    if (!start && button != Qt::LeftButton) return;
    if (Mode == emStretch) {
        Mode = emEnter;
        mainForm_->SetStatusText(QStringLiteral("Zadavani vektoru, cekani na stisk tlacitka"));
        const vektor& v = start ? *NewStartVec : *NewEndVec;
        if (v.P.x == v.Q.x && v.P.y == v.Q.y) {
            ReloadViews();
            DrawPairs();
        } else {
            NewStartVec->UpdateGeometry();
            NewEndVec->UpdateGeometry();
            RadaVektoru* pair = PushPair(Pairs, *NewStartVec, *NewEndVec);
            pair->ParamA = mainForm_->ParamA;
            pair->ParamB = mainForm_->ParamB;
            pair->ParamP = mainForm_->ParamP;
            ReloadViews();
            DrawPairs();
        }
        // The pending vektors are freed either way (the pair holds copies).
        FreePendingPair();
        return;
    }
    if (Mode == emMoveP || Mode == emMoveQ) {
        Mode = emEdit;
        mainForm_->SetStatusText(QStringLiteral("Uprava vektoru"));
        (start ? NewStartVec : NewEndVec)->UpdateGeometry();
        ReloadViews();
        DrawPairs();
    }
}

void TMDIChild::Im_Poc_ObrMouseDown(Qt::MouseButton button, int X, int Y) {
    mouseDown(true, button, X, Y);
}
void TMDIChild::Im_Poc_ObrMouseMove(int X, int Y) { mouseMove(true, X, Y); }
void TMDIChild::Im_Poc_ObrMouseUp(Qt::MouseButton button, int, int) { mouseUp(true, button); }

void TMDIChild::Im_Kon_ObrMouseDown(Qt::MouseButton button, int X, int Y) {
    mouseDown(false, button, X, Y);
}
void TMDIChild::Im_Kon_ObrMouseMove(int X, int Y) { mouseMove(false, X, Y); }
void TMDIChild::Im_Kon_ObrMouseUp(Qt::MouseButton button, int, int) { mouseUp(false, button); }
