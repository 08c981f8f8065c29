#pragma once
// A main window with fake dialogs for one test function, and helpers to make
// project windows with images and pairs.

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "model/bmpimage.h"
#include "tests/support/testutil.h"
#include "tests/windows/fakedialogs.h"
#include "windows/tmainform.h"
#include "windows/tmdichild.h"

namespace zeltra::test {

struct GuiFixture {
    std::unique_ptr<FakeDialogs> dialogs;
    std::unique_ptr<TMainForm> form;
    QTemporaryDir dir;

    void start() {
        dialogs = std::make_unique<FakeDialogs>();
        form = std::make_unique<TMainForm>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void stop() {
        form.reset();
        dialogs.reset();
    }
    QString writeBmp(const QString& name, int w, int h) {
        const QString path = dir.filePath(name);
        WriteFile(path.toStdString(), CoordinateBmp(w, h));
        return path;
    }
    // A new project window; with w > 0 also a w x h coordinate image loaded.
    TMDIChild* project(int w = 0, int h = 0) {
        form->FileNewItem->trigger();
        TMDIChild* c = form->ActiveChild();
        if (w > 0) {
            dialogs->paths.enqueue(writeBmp(QString("img%1x%2.bmp").arg(w).arg(h), w, h));
            form->NacPocObrClick();
        }
        return c;
    }
    static RadaVektoru* addPair(TMDIChild* c, souradnice p, souradnice q) {
        RadaVektoru* r = PushPair(c->Model().Pairs, vektor(p, q), vektor(p, q));
        r->ParamA = 20;
        r->ParamB = 1.5f;
        r->ParamP = 0.5f;
        return r;
    }
    // A w x h project whose end image differs from its start image
    // everywhere and whose one pair bends the field.
    TMDIChild* bentProject(int w, int h) {
        TMDIChild* c = project(w, h);
        for (std::size_t i = kBmpHeaderSize; i < c->Model().EndBmp->Size(); ++i)
            c->Model().EndBmp->Data()[i] =
                static_cast<std::uint8_t>(255 - c->Model().EndBmp->Data()[i]);
        c->FollowProject(true);
        RadaVektoru* r = addPair(c, {3, 4}, {float(w) - 6, float(h) / 2});
        r->EndVec = vektor(souradnice(6, 2), souradnice(float(w) - 3, float(h) - 4));
        c->FollowProject();
        return c;
    }
};

inline QRgb rgb(const QColor& c) { return c.rgb(); }

// The pointer moved over a widget with no button held.
inline void Hover(QWidget* v, QPoint at) {
    QMouseEvent e(QEvent::MouseMove, at, v->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(v, &e);
}
// What a widget shows on the screen.
inline QImage Shown(QWidget* v) {
    return v->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace zeltra::test
