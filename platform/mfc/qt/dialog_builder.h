// The dialog builder of the desktop adaptor: a Qt dialog made from a dialog described as data,
// its controls reached by their integer ids, their values exchanged with RDialogValues, and
// the window text of any widget read and set the one way (caption, label, button, edit).
#pragma once
#include <QDialog>
#include <map>
#include <string>

#include "platform/mfc/dialog_model.h"

/// A widget's window text: a top-level widget's title, a label's, button's or group box's
/// text, an edit box's or combo box's text; any other widget's caption (a page's, say).
std::string RWindowText(const QWidget* widget);
/// Sets what RWindowText reads; false for a combo box that cannot be edited.
bool RSetWindowText(QWidget* widget, const std::string& text);

/// A dialog built from its description.
class RBuiltDialog : public QDialog {
public:
    explicit RBuiltDialog(const RDialogSpec& spec, QWidget* parent = nullptr);

    const RDialogSpec& Spec() const { return m_spec; }
    /// The control of an id, or null.
    QWidget* Control(int id) const;
    /// Puts the values into the controls, or reads them back.
    void ExchangeToControls(const RDialogValues& values);
    void ExchangeFromControls(RDialogValues& values) const;
    /// Escape and the close button end the dialog with IDCANCEL, as a Cancel button does.
    void reject() override;

private:
    RDialogSpec m_spec;
    std::map<int, QWidget*> m_controls;
};
