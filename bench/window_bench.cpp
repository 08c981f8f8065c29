// zeltra-bench-window: the same morph through the window's own command, on a
// real display (run it under xvfb-run), and through the batch tool's engine
// path, timed from the command to the end view showing the end image again.
//
//   xvfb-run -a build/bench/zeltra-bench-window [--size 300] [--frames 10] [--repeat 5]

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/windowbench.h"
#include "engine/morph.h"
#include "imageio/pictureload.h"
#include "jobs/morphjobrun.h"
#include "model/morphjob.h"
#include "windows/tmainform.h"
#include "windows/tmdichild.h"

namespace {

// The seed changes the pattern, so the two pictures differ, and the masks wrap each channel at
// 256. With seed 3, the pixel at x = 100, y = 10 gets red 310 & 255 = 54, green 33 and blue 110.
void writePicture(const QString& path, int size, int seed) {
    QImage img(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            img.setPixel(x, y, qRgb((x * seed + y) & 255, (y * 3 + seed) & 255, (x ^ y) & 255));
    img.save(path, "BMP");
}

// The coordinates are fractions of the picture's side, so the same feature lines fit every size:
// at size 300 the first line runs from (60, 60) to (240, 60). Both the window and the batch
// project are filled from here, which gives them the same work.
void addPairs(RadaVektoru*& pairs, float size) {
    const float s = size;
    const struct {
        float ax, ay, bx, by, cx, cy, dx, dy;
    } lines[] = {
        {0.2f, 0.2f, 0.8f, 0.2f, 0.25f, 0.15f, 0.75f, 0.25f},
        {0.2f, 0.8f, 0.8f, 0.8f, 0.15f, 0.85f, 0.85f, 0.75f},
        {0.3f, 0.3f, 0.3f, 0.7f, 0.35f, 0.3f, 0.25f, 0.7f},
        {0.7f, 0.3f, 0.7f, 0.7f, 0.65f, 0.35f, 0.75f, 0.65f},
    };
    for (const auto& l : lines) {
        RadaVektoru* r = zeltra::PushPair(
            pairs, vektor(souradnice(l.ax * s, l.ay * s), souradnice(l.bx * s, l.by * s)),
            vektor(souradnice(l.cx * s, l.cy * s), souradnice(l.dx * s, l.dy * s)));
        r->ParamA = 20;
        r->ParamB = 1.5f;
        r->ParamP = 0.5f;
    }
}

// Until the window's run has ended; a window that runs inside the command
// (older builds) has ended when the command returns.
template <class Child>
void waitForRun(Child* c) {
    // The check depends on the template parameter, so a child class without Running() still
    // compiles and the loop drops out. Waiting for events keeps the loop from spinning.
    if constexpr (requires { c->Running(); })
        while (c->Running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();  // the paints that follow
}

// Sorts its own copy. The set must not be empty; five runs give index 2, the middle one.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int size = zeltra::bench::IntArg(argc, argv, "--size", 300);
    const int frames = zeltra::bench::IntArg(argc, argv, "--frames", 10);
    const int repeat = std::max(1, zeltra::bench::IntArg(argc, argv, "--repeat", 5));
    QTemporaryDir dir;
    const QString start = dir.filePath("start.bmp"), end = dir.filePath("end.bmp");
    writePicture(start, size, 3);
    writePicture(end, size, 11);

    zeltra::bench::PathDialogs dialogs;
    TMainForm form;
    form.show();
    QCoreApplication::processEvents();
    TMDIChild* c = zeltra::bench::OpenPictures(form, dialogs, start, end);
    addPairs(c->Model().Pairs, static_cast<float>(size));
    c->DrawPairs();
    QCoreApplication::processEvents();

    zeltra::Project p;
    p.SetStartImage(zeltra::LoadPicture(start.toStdString()));
    p.SetEndImage(zeltra::LoadPicture(end.toStdString()), end.toStdString());
    addPairs(p.Pairs, static_cast<float>(size));

    std::vector<double> window, batch;
    for (int r = 0; r < repeat; ++r) {
        QElapsedTimer t;
        t.start();
        c->RunMorphCommand(frames, dir.filePath("w"));
        waitForRun(c);
        window.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);

        t.start();
        // The batch tool's path: the same job, without a window.
        zeltra::MorphJob job = zeltra::MorphJobOf(p);
        job.frames = frames;
        job.prefix = dir.filePath("b").toStdString();
        zeltra::MorphJobHooks hooks;
        hooks.progress = [](const zeltra::JobProgress&) {};
        zeltra::RunMorphJob(job, hooks);
        batch.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
    const double w = median(window), b = median(batch);
    std::printf("morph %d frames of %d x %d, median of %d runs\n", frames, size, size, repeat);
    std::printf("  window     %8.4f s\n", w);
    std::printf("  batch path %8.4f s\n", b);
    std::printf("  ratio      %8.2f  (goal <= 1.20: %s)\n", w / b, w / b <= 1.2 ? "met" : "missed");
    return 0;
}
