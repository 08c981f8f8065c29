#include "windows/viewtoggles.h"

#include <QAction>

#include "windows/pairviews.h"

namespace zeltra {

ViewToggles::ViewToggles(QAction* linked, QAction* originalEnd,
                         std::function<PairViews*()> active, QObject* parent)
    : QObject(parent), linked_(linked), originalEnd_(originalEnd), active_(std::move(active)) {
    connect(linked_, &QAction::triggered, this, [this](bool on) {
        if (PairViews* v = active_()) v->SetLinkedScrolling(on);
        Follow();
    });
    connect(originalEnd_, &QAction::triggered, this, [this](bool on) {
        if (PairViews* v = active_()) v->ShowOriginalEnd(on);
        Follow();
    });
}

void ViewToggles::Follow() {
    PairViews* v = active_();
    linked_->setChecked(!v || v->LinkedScrolling());
    const bool available = v && v->OriginalEndAvailable();
    originalEnd_->setEnabled(available);
    originalEnd_->setChecked(available && v->OriginalEndShown());
}

}  // namespace zeltra
