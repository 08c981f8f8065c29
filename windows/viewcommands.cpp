// The main window's view commands: zoom of the active project window and
// the pair-number toggle.

#include <QAction>
#include <QLabel>
#include <QMenu>

#include "windows/tmainform.h"
#include "windows/tmdichild.h"

// Must run before createViewMenu, which puts these actions in the menu, and before
// PairNumbersShown, which reads CislaParu.
void TMainForm::createViewActions() {
    // Builds one zoom action around a TMDIChild method.
    auto make = [this](const char* name, const QString& text, QList<QKeySequence> keys,
                       void (TMDIChild::*command)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcuts(keys);
        connect(a, &QAction::triggered, this, [this, command] {
            // The child is looked up at each trigger, so the action follows the active window and
            // does nothing when there is none.
            if (TMDIChild* c = ActiveChild()) (c->*command)();
        });
        // Reachable while the menu bar hides nothing: the keys work always.
        addAction(a);
        return a;
    };
    // Ctrl+= is the same key without Shift on layouts where + shares the = key.
    ZoomInItem =
        make("ZoomInItem", QStringLiteral("&Přiblížit"),
             {QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))},
             &TMDIChild::ZoomIn);
    ZoomOutItem = make("ZoomOutItem", QStringLiteral("&Oddálit"),
                       {QKeySequence(QStringLiteral("Ctrl+-"))}, &TMDIChild::ZoomOut);
    ZoomActualItem = make("ZoomActualItem", QStringLiteral("&Skutečná velikost"),
                          {QKeySequence(QStringLiteral("Ctrl+0"))}, &TMDIChild::ZoomActual);
    ZoomFitItem = make("ZoomFitItem", QStringLiteral("Přizpůsobit &oknu"),
                       {QKeySequence(QStringLiteral("Ctrl+9"))}, &TMDIChild::ZoomFit);

    CislaParu = new QAction(QStringLiteral("Čísla párů"), this);
    CislaParu->setObjectName("CislaParu");
    CislaParu->setCheckable(true);
    // Set before the connect below, so switching it on initially does not run the handler while
    // the window is still being built.
    CislaParu->setChecked(true);
    // The toggle covers every open child, not just the active one; toggled also fires when code
    // changes the check state.
    connect(CislaParu, &QAction::toggled, this, [this] {
        for (int i = 0; i < ChildCount(); ++i) Child(i)->UpdateOverlay();
    });
}

// Only the four zoom actions go in here; CislaParu is not added.
void TMainForm::createViewMenu(QMenu* parent) {
    ViewMenu = parent->addMenu(QStringLiteral("&Zobrazení"));
    ViewMenu->setObjectName("ViewMenu");
    ViewMenu->addActions({ZoomInItem, ZoomOutItem, ZoomActualItem, ZoomFitItem});
}

bool TMainForm::PairNumbersShown() const { return CislaParu->isChecked(); }

void TMainForm::ShowPairInfo(const QString& text) { PairInfo->setText(text); }
