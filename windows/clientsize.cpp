#include "windows/clientsize.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

namespace zeltra {

ClientSize::ClientSize(QWidget& client) : QObject(&client), client_(client) {}

void ClientSize::Want(int w, int h) {
    wanted_ = QSize(w, h);
    auto* sub = qobject_cast<QMdiSubWindow*>(client_.parentWidget());
    if (!sub || !sub->mdiArea()) {
        client_.resize(wanted_);
        return;
    }
    if (sub != watched_) {
        if (watched_) watched_->removeEventFilter(this);
        watched_ = sub;
        sub->installEventFilter(this);
    }
    // A maximised window fills the frame and a minimised one is a title
    // bar: either keeps its state, and the size waits for the window to be
    // shown normally.
    if (sub->isMaximized() || sub->isMinimized()) {
        pending_ = true;
        return;
    }
    apply(sub);
}

bool ClientSize::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watched_ && event->type() == QEvent::WindowStateChange && pending_) {
        // The sub-window puts its old geometry back after this event; the
        // wanted size comes after that.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!pending_ || !watched_ || watched_->isMaximized() || watched_->isMinimized())
                    return;
                pending_ = false;
                apply(watched_);
            },
            Qt::QueuedConnection);
    }
    return false;
}

void ClientSize::apply(QMdiSubWindow* sub) {
    pending_ = false;
    QMdiArea* area = sub->mdiArea();
    // The title bar and borders around the client area, and the room the
    // frame has for a window.
    const QSize around = sub->size() - client_.size();
    const QRect room = area->viewport()->rect();
    QSize want = wanted_;
    const QSize inside = room.size() - around;
    if (inside.width() > 0 && inside.height() > 0) want = want.boundedTo(inside);
    // The frame first, the client area inside it through the frame's
    // layout: a client area larger than its frame, even for a moment, gets
    // painted only where the frame was.
    sub->resize(want + around);
    if (client_.size() != want) client_.resize(want);
    const QRect g = sub->geometry();
    const QPoint in(std::clamp(g.x(), 0, std::max(0, room.width() - g.width())),
                    std::clamp(g.y(), 0, std::max(0, room.height() - g.height())));
    if (in != g.topLeft()) sub->move(in);
}

}  // namespace zeltra
