// The view commands' window operations: the unformatted print of a view through QPrinter (the
// printer dialog, the preview, or a PDF file), the fileset's save dialog, the clipboard's text
// test and the view's picture on the clipboard.
#pragma once
#include <QString>

class CAttrView;
class QPrinter;

/// Every page of the view's object onto the printer (600 dots an inch); the number of pages.
int PrintViewTo(QPrinter& printer, CAttrView& view);
/// The pages as a PDF file; the number of pages, 0 when the file could not be written.
int PrintViewToPdf(CAttrView& view, const QString& path);
/// 57607 (the printer dialog first) and 57609 (the preview).
void PrintView(CAttrView& view, bool preview);
/// Installs the operations above as the view commands' hooks, keeping the others.
void InstallViewCommandWindows();
