// The widget half of the interface resources: the normal and bold interface fonts at the
// template's font size (with the grid metrics they give), the brushes and pens, and the
// bitmaps that templates name.
#pragma once
#include <string>

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPixmap>

class QWidget;

/// The start's initialisation on the main window: fonts and metrics, brushes and pens, the
/// system's button shadow, then automatic calculation on. False without a main window.
bool InterfaceInit(QWidget& mainWindow);
/// Makes both fonts again at the template's font size and sets the grid metrics from the
/// normal one; 1, or 0 before InterfaceInit.
int InterfaceUpdateFonts();
/// Releases the fonts, brushes and pens and forgets the main window (at the end of a run).
void InterfaceDestroy();
const QFont& InterfaceNormalFont();
const QFont& InterfaceBoldFont();
/// Brushes 0 to 4: colours 8, 9 and 10, black, white.
const QBrush& InterfaceBrush(int index);
/// Pens 0 and 1: none, white.
const QPen& InterfacePen(int index);
/// The bitmap a template names ("res://NAME" compiled in, else a file in "Users"); a null
/// pixmap for an empty, refused or missing name.
QPixmap LoadBitmapRes(const std::string& name);
