#pragma once
// The size of a project window in the frame's MDI area: the client area its
// views want, as far as the area has room (scroll bars show the rest), and
// the window moved in where it would reach past the area's edges, so that
// its title bar and buttons stay on the screen. A maximised or minimised
// window keeps its state and takes the size when it is shown normally again.

#include <QObject>
#include <QSize>

class QMdiSubWindow;
class QWidget;

namespace zeltra {

class ClientSize : public QObject {
    Q_OBJECT
public:
    // `client` is the project window (the sub-window's widget once it has
    // one); this object is its child.
    explicit ClientSize(QWidget& client);

    // The client area wanted now, w x h.
    void Want(int w, int h);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(QMdiSubWindow* sub);

    QWidget& client_;
    QSize wanted_;
    // A size wanted while the window was maximised or minimised.
    bool pending_ = false;
    QMdiSubWindow* watched_ = nullptr;
};

}  // namespace zeltra
