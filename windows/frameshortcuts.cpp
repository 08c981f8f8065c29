/*
 * An event filter on the whole application that catches ShortcutOverride, the event by which Qt
 * asks the focus widget whether it wants a key before shortcuts are tried. When an enabled action
 * of the frame has the key, the widget is never asked.
 */
#include "windows/frameshortcuts.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace zeltra {

FrameShortcuts::FrameShortcuts(QWidget* frame) : QObject(frame), frame_(frame) {
    qApp->installEventFilter(this);
}

bool FrameShortcuts::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride || !frame_) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != frame_->window()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    // Only actions parented directly to the frame count; one owned by a menu would be left to the
    // focus widget.
    for (const QAction* action : frame_->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        if (!action->isEnabled()) continue;
        for (const QKeySequence& s : action->shortcuts())
            if (s.matches(pressed) == QKeySequence::ExactMatch) {
                // Not accepted: the key goes on to the frame's command.
                event->ignore();
                return true;
            }
    }
    return false;
}

}  // namespace zeltra
