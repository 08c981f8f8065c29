#pragma once
// Tells whether an action was triggered by its key rather than from a menu:
// the tool keys announce the tool in the status bar as the tool bar does,
// while the menu items stay silent.

#include <QAction>
#include <QEvent>
#include <QObject>

namespace zeltra {

class ShortcutWatch : public QObject {
public:
    explicit ShortcutWatch(QObject* parent = nullptr) : QObject(parent) {}
    void Watch(QAction* action) { action->installEventFilter(this); }
    // Whether the action just triggered came from its key; reset by asking.
    bool TakeByKey() {
        const bool was = byKey_;
        byKey_ = false;
        return was;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Shortcut) byKey_ = true;
        return QObject::eventFilter(watched, event);
    }

private:
    bool byKey_ = false;
};

}  // namespace zeltra
