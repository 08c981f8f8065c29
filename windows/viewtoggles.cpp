/*
 * Passes clicks on the two menu items to the active window's views, then reads the state back
 * through Follow, so the items show what the views really hold.
 */
#include "windows/viewtoggles.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "windows/pairviews.h"
#include "windows/tmdichild.h"

namespace zeltra {

ViewToggles::ViewToggles(QAction* linked, QAction* originalEnd, QMdiArea* windows, QObject* parent)
    : QObject(parent), linked_(linked), originalEnd_(originalEnd), windows_(windows) {
    // Uses triggered, not toggled: setChecked in Follow emits only the latter, so refreshing the
    // items never acts on the views.
    connect(linked_, &QAction::triggered, this, [this](bool on) {
        if (PairViews* v = active()) v->SetLinkedScrolling(on);
        Follow();
    });
    connect(originalEnd_, &QAction::triggered, this, [this](bool on) {
        if (PairViews* v = active()) v->ShowOriginalEnd(on);
        Follow();
    });
}

PairViews* ViewToggles::active() const {
    QMdiSubWindow* w = windows_->currentSubWindow();
    auto* c = w ? qobject_cast<TMDIChild*>(w->widget()) : nullptr;
    return c ? &c->Views() : nullptr;
}

void ViewToggles::Follow() {
    PairViews* v = active();
    // Without a project window the item shows as checked.
    linked_->setChecked(!v || v->LinkedScrolling());
    const bool available = v && v->OriginalEndAvailable();
    originalEnd_->setEnabled(available);
    originalEnd_->setChecked(available && v->OriginalEndShown());
}

}  // namespace zeltra
