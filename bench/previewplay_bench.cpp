// zeltra-bench-preview-play: the live preview's frame rate while zoomed, in
// the window on a real display (run it under xvfb-run): the preview plays at
// 60 frames per second asked, and the frames that reach its view in a few
// seconds are counted (exact ones and first looks apart), with the time of
// one paint of the preview's view (the part in sight). Then flat out: each
// shown frame asks at once for the next t, and the frames and the paints of
// the view that follow in as many seconds are counted. For 512 x 512 and 800 x 800 with 28 pairs
// (the pictures and pairs of zeltra-bench), at zoom 1, 2 and 3, the views
// linked and each on its own.
//
//   xvfb-run -a build/bench/zeltra-bench-preview-play [--seconds 3]

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/generated.h"
#include "bench/windowbench.h"
#include "model/bmpimage.h"
#include "windows/morphpreviewpanel.h"
#include "windows/tmainform.h"
#include "windows/tmdichild.h"

namespace {

struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int seconds = std::max(1, zeltra::bench::IntArg(argc, argv, "--seconds", 3));
    QTemporaryDir dir;
    zeltra::bench::PathDialogs dialogs;
    TMainForm form;
    form.resize(1280, 760);
    form.show();
    QCoreApplication::processEvents();
    std::printf("preview play at 60 frames/s asked, %d s each; frames shown per second\n", seconds);
    std::printf("  %-9s %-5s %-9s %10s %10s %12s %12s %12s\n", "size", "zoom", "scrolling",
                "exact/s", "first/s", "paint ms", "flat out/s", "paints/s");
    for (const int size : {512, 800}) {
        zeltra::Project generated;
        zeltra::bench::MakeProject(generated, size, 28);
        const QString start = dir.filePath(QString("s%1.bmp").arg(size));
        const QString end = dir.filePath(QString("e%1.bmp").arg(size));
        zeltra::SaveBmpBuffer(start.toStdString(), *generated.StartBmp, size, size);
        zeltra::SaveBmpBuffer(end.toStdString(), *generated.EndBmp, size, size);
        TMDIChild* c = zeltra::bench::OpenPictures(form, dialogs, start, end);
        for (const RadaVektoru* r = generated.Pairs; r; r = r->Next) {
            RadaVektoru* n = zeltra::PushPair(c->Model().Pairs, r->StartVec, r->EndVec);
            n->ParamA = r->ParamA;
            n->ParamB = r->ParamB;
            n->ParamP = r->ParamP;
        }
        c->parentWidget()->showMaximized();
        c->DrawPairs();
        c->ShowPreview(true);
        zeltra::MorphPreviewPanel* p = c->Preview();
        p->FrameRate->setValue(60);
        for (const bool linked : {true, false}) {
            c->Views().SetLinkedScrolling(linked);
            for (const double zoom : {1.0, 2.0, 3.0}) {
                c->SetZoom(zoom);
                // The preview in sight: linked, it is the rightmost view.
                if (linked)
                    c->Area()->horizontalScrollBar()->setValue(
                        c->Area()->horizontalScrollBar()->maximum());
                spin(300);
                int exact = 0, reduced = 0;
                auto counter = QObject::connect(p, &zeltra::MorphPreviewPanel::FrameShown,
                                                [&](bool r) { ++(r ? reduced : exact); });
                p->PlayButton->setChecked(true);
                spin(seconds * 1000);
                p->PlayButton->setChecked(false);
                QObject::disconnect(counter);
                std::vector<double> paints;
                for (int i = 0; i < 15; ++i) {
                    QElapsedTimer t;
                    t.start();
                    p->View->repaint();
                    paints.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
                }
                std::sort(paints.begin(), paints.end());

                int flat = 0;
                PaintCounter painted;
                p->View->installEventFilter(&painted);
                int direction = 1;
                auto next = QObject::connect(p, &zeltra::MorphPreviewPanel::FrameShown, [&] {
                    ++flat;
                    int v = p->Slider->value() + direction * 20;
                    if (v >= 1000 || v <= 0) direction = -direction;
                    p->Slider->setValue(std::clamp(v, 0, 1000));
                });
                p->Slider->setValue(p->Slider->value() == 500 ? 520 : 500);
                spin(seconds * 1000);
                QObject::disconnect(next);
                p->View->removeEventFilter(&painted);
                std::printf("  %4d^2    %-5.0f %-9s %10.1f %10.1f %12.2f %12.1f %12.1f\n", size,
                            zoom, linked ? "linked" : "apart", exact / double(seconds),
                            reduced / double(seconds), paints[paints.size() / 2],
                            flat / double(seconds), painted.count / double(seconds));
                std::fflush(stdout);
            }
        }
        c->Views().SetLinkedScrolling(true);
        c->SetZoom(1);
    }
    return 0;
}
