#pragma once
// The frame's two view toggles of the active project window: "Propojit
// posun" (the views scroll together or each on its own) and "Ukázat původní
// koncový obrázek" (after a warp, the end picture as it was loaded). Each
// window keeps its own state; the items show the active window's, and the
// second is enabled only while that window has such a picture to show.

#include <QObject>

class QAction;
class QMdiArea;

namespace zeltra {

class PairViews;

class ViewToggles : public QObject {
    Q_OBJECT
public:
    // The items act on the active project window of `windows`.
    ViewToggles(QAction* linked, QAction* originalEnd, QMdiArea* windows, QObject* parent);
    // The items as the active window has them (after a change of the active
    // window or of its project).
    void Follow();

private:
    QAction* linked_;
    QAction* originalEnd_;
    PairViews* active() const;
    QMdiArea* windows_;
};

}  // namespace zeltra
