// zeltra-bench-editing: the cost of one mouse move while a pair is dragged
// out (both views reloaded from their buffers, every pair drawn again, the
// rubber band drawn, both views repainted) and while an end point is moved.
// Runs on the offscreen platform; drives the handlers directly. Then the
// pick under a hovering pointer (PairNear) over many pairs: at 1:1 on the
// pictures' own pixels, at a zoom on the screen's.

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/timing.h"
#include "editing/pick.h"
#include "model/bmpimage.h"
#include "windows/tmainform.h"
#include "windows/tmdichild.h"
#include "windows/userdialogs.h"

using namespace zeltra;

namespace {

MemoryStream noiseImage(int w, int h, std::mt19937& rng) {
    MemoryStream m = MakeBmp(w, h);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t i = kBmpHeaderSize; i < m.Size(); ++i)
        m.Data()[i] = static_cast<std::uint8_t>(byte(rng));
    return m;
}

// Closing a project with pairs asks whether to save them; the benchmark's
// pairs are thrown away.
class DiscardingDialogs : public UserDialogs {
public:
    DiscardingDialogs() { Install(this); }
    ~DiscardingDialogs() override { Install(nullptr); }
    UnsavedAnswer AskUnsaved(const QString&, QWidget*) override { return UnsavedAnswer::Discard; }
};

double medianMs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DiscardingDialogs dialogs;
    TMainForm form;
    form.show();
    std::printf("%-12s %6s %6s %14s %14s\n", "image", "zoom", "pairs", "stretch ms", "move-P ms");
    for (int side : {1024, 2048}) {
        form.NewProject();
        TMDIChild* c = form.ActiveChild();
        std::mt19937 rng(7);
        c->Model().SetStartImage(noiseImage(side, side, rng));
        c->ReloadViews();
        c->LayoutForImage();
        c->Model().Mode = emEnter;
        std::uniform_real_distribution<float> coord(0, static_cast<float>(side));
        for (int i = 0; i < 100; ++i) {
            const souradnice p(coord(rng), coord(rng)), q(coord(rng), coord(rng));
            RadaVektoru* r = PushPair(c->Model().Pairs, vektor(p, q), vektor(p, q));
            r->ParamA = 20;
            r->ParamB = 1.5f;
            r->ParamP = 0.5f;
        }
        const int moves = 60;
        for (double zoom : {1.0, 0.5, 2.0}) {
            c->SetZoom(zoom);
            c->Model().Mode = emEnter;
            std::vector<double> stretch, moveP;
            c->Im_Poc_ObrMouseDown(Qt::LeftButton, 100, 100);
            for (int i = 0; i < moves; ++i) {
                QElapsedTimer t;
                t.start();
                c->Im_Poc_ObrMouseMove(200 + i, 300 + i);
                stretch.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            }
            c->Im_Poc_ObrMouseUp(Qt::LeftButton, 0, 0);
            c->Model().Mode = emEdit;
            c->Im_Kon_ObrMouseDown(Qt::LeftButton, 100, 100);  // P of the pair just made
            for (int i = 0; i < moves; ++i) {
                QElapsedTimer t;
                t.start();
                c->Im_Kon_ObrMouseMove(150 + i, 120 + i);
                moveP.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            }
            c->Im_Kon_ObrMouseUp(Qt::LeftButton, 0, 0);
            // Where the time of a stretch move goes: the steps one by one.
            std::vector<double> restore, draw, repaint;
            for (int i = 0; i < moves; ++i) {
                QElapsedTimer t;
                t.start();
                RestoreView(c->Im_Poc_Obr, *c->Model().StartBmp);
                RestoreView(c->Im_Kon_Obr, *c->Model().EndBmp);
                restore.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
                t.restart();
                c->DrawPairs();
                draw.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
                t.restart();
                c->Im_Poc_Obr->RepaintNow();
                c->Im_Kon_Obr->RepaintNow();
                repaint.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            }
            std::printf(
                "    steps of a stretch move: restore %.2f ms, draw %.2f ms, repaint %.2f ms\n",
                medianMs(restore), medianMs(draw), medianMs(repaint));
            std::printf("%4d x %-5d %6.2f %6d %14.2f %14.2f\n", side, side, zoom, 101,
                        medianMs(stretch), medianMs(moveP));
        }
        form.FileCloseItemClick();
        QApplication::processEvents();
    }

    // One hover: every pair measured once.
    std::printf("\n%8s %6s %14s\n", "pairs", "zoom", "hover pick ms");
    for (int count : {1000, 100000}) {
        Project p;
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> coord(0, 2048);
        for (int i = 0; i < count; ++i) {
            const souradnice a(coord(rng), coord(rng)), b(coord(rng), coord(rng));
            PushPair(p.Pairs, vektor(a, b), vektor(a, b));
        }
        for (double zoom : {1.0, 2.0, 0.5}) {
            std::vector<double> ms;
            const RadaVektoru* found = nullptr;
            for (int i = 0; i < 21; ++i) {
                const auto t0 = bench::Clock::now();
                found = PairNear(p, View::Start, 100.0 + i, 700.25, kPickReach, zoom);
                ms.push_back(bench::MsSince(t0));
            }
            std::printf("%8d %6.2f %14.3f%s\n", count, zoom, bench::Median(ms),
                        found ? "" : " (none in reach)");
        }
        p.FreePairs();
    }
    std::printf("CPU %s\n", bench::CpuModel().c_str());
    return 0;
}
