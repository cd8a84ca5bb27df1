// The application's commands on the main frame: their handlers and update handlers on the
// application's target, with the dialogs they ask (files, page set-up, the introduction).
#pragma once

class CMainFrame;
class QPrinter;

/// Installs every application command on the frame's application target.
void InstallAppCommands(CMainFrame& frame);
/// The printer that print set-up edits and the print commands start from.
QPrinter& AppPrinter();
