// Command actions, their routing and their update passes.
#include "platform/mfc/qt/command_ui_qt.h"

#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <string>

namespace {

// Ties a command id to each action through a dynamic property: a trigger routes that id, and the
// update passes read it back to ask the chain for the action's state. The chain is obtained by
// calling the supplied function at every trigger or pass, not once at set-up, so a change of
// active view takes effect at the next use.
const char kIdProperty[] = "commandId";

}  // namespace

unsigned RActionId(const QAction* action) {
    return action ? action->property(kIdProperty).toUInt() : 0;
}

QAction* RCommandAction(QWidget* parent, unsigned id, const QString& text, RChainFn chain, RGuardSite& site) {
    auto* action = new QAction(text, parent);
    action->setProperty(kIdProperty, id);
    parent->addAction(action);
    // The id and chain function are copied into the handler, but the site is held by reference, so
    // it must outlive the connection, which ends with the action or its parent.
    QObject::connect(action, &QAction::triggered, parent, [id, chain, &site] {
        GuardCall(
            site, [&] { RouteCommand(chain(), id); },
            [id] { return "Args nID=" + std::to_string(id) + ", nCode=0."; });
    });
    return action;
}

void RUpdateActions(const QList<QAction*>& actions, const RCmdChain& chain) {
    for (QAction* action : actions) {
        const unsigned id = RActionId(action);
        // Actions without an id, such as separators, keep their state.
        if (id == 0) continue;
        const RCmdUI ui = UpdateCommandUI(chain, id);
        action->setEnabled(ui.enabled);
        // This must precede setChecked, since Qt ignores a check on an action that is not
        // checkable. An action made checkable here stays so after it is unchecked.
        action->setCheckable(action->isCheckable() || ui.checked);
        action->setChecked(ui.checked);
        if (ui.textSet) action->setText(QString::fromStdString(ui.text));
    }
}

void RUpdateBeforeShow(QMenu* menu, RChainFn chain) {
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, chain] { RUpdateActions(menu->actions(), chain()); });
}

void RUpdateOnIdle(QToolBar* toolbar, RChainFn chain) {
    // A zero-interval timer fires whenever the event queue has been emptied: Qt's idle time.
    auto* idle = new QTimer(toolbar);
    idle->setInterval(0);
    QObject::connect(idle, &QTimer::timeout, toolbar, [toolbar, chain, idle] {
        RUpdateActions(toolbar->actions(), chain());
        // After the first pass the timer slows to 250 ms, about four passes a second, instead of
        // firing at every turn of the loop.
        idle->setInterval(250);
    });
    idle->start();
}
