#pragma once
// Keeps the main window's own keys from being taken by the widget that has
// the focus inside it: a number box would otherwise do its text undo on
// Ctrl+Z and its cut on Ctrl+X, and the menu bar, left in its keyboard state
// after a menu was closed with Escape, would eat the Escape meant to stop a
// run. Keys of disabled commands and keys in other windows (dialogs, open
// menus) are left to the focus widget.

#include <QObject>
#include <QPointer>

class QWidget;

namespace zeltra {

class FrameShortcuts : public QObject {
    Q_OBJECT
public:
    // Watches the application's key events for `frame`'s window.
    explicit FrameShortcuts(QWidget* frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> frame_;
};

}  // namespace zeltra
