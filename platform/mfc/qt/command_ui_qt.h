// Menus, toolbar buttons and accelerators of the desktop adaptor carry command ids: an action
// triggered routes its id along the command chain inside the exception guard, and the update
// pass (before a menu opens, on idle for the toolbar) sets the actions from RCmdUI.
#pragma once
#include <QAction>
#include <functional>

#include "platform/mfc/command_router.h"
#include "platform/mfc/exception_guard.h"

class QMenu;
class QToolBar;
class QWidget;

/// Gives the current chain (the active view and child frame change).
using RChainFn = std::function<RCmdChain()>;

/// The command id an action carries; 0 for none.
unsigned RActionId(const QAction* action);
/// A new action of parent carrying the id; triggering it routes the id through the guard of
/// site (its arguments "Args nID=<id>, nCode=0.").
QAction* RCommandAction(QWidget* parent, unsigned id, const QString& text, RChainFn chain, RGuardSite& site);
/// Applies the update pass of the chain to the actions that carry ids.
void RUpdateActions(const QList<QAction*>& actions, const RCmdChain& chain);
/// Runs the update pass on the menu's actions each time it is about to open.
void RUpdateBeforeShow(QMenu* menu, RChainFn chain);
/// Runs the update pass on the toolbar's actions whenever the event loop becomes idle.
void RUpdateOnIdle(QToolBar* toolbar, RChainFn chain);
