// The dialog builder: widgets for the controls of a described dialog, laid out top to
// bottom with the buttons in a row at the end.
#include "platform/mfc/qt/dialog_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/message_box/message_box.h"

// Builds a dialog's widgets from a list of control descriptions and moves values between them and
// RDialogValues. The constructor creates each widget through MakeControl and records it by id;
// both exchange functions then walk the stored description and find the widgets again through
// Control. Edit text passes through RWindowText and RSetWindowText, which pick the property by the
// widget's actual class. A button click or a reject ends the dialog through done, so the result is
// a control id or IDCANCEL.
std::string RWindowText(const QWidget* widget) {
    if (!widget) return {};
    QString text;
    // Windows and dialogs are tested before the classes below, so a label shown as its own window
    // gives its title and not its label text.
    if (widget->isWindow() || qobject_cast<const QDialog*>(widget))
        text = widget->windowTitle();
    else if (auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    else if (auto* group = qobject_cast<const QGroupBox*>(widget))
        text = group->title();
    else if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        text = edit->text();
    else if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        text = plain->toPlainText();
    else if (auto* combo = qobject_cast<const QComboBox*>(widget))
        text = combo->currentText();
    else
        text = widget->windowTitle();
    return text.toStdString();
}

bool RSetWindowText(QWidget* widget, const std::string& value) {
    if (!widget) return false;
    const QString text = QString::fromStdString(value);
    // The tests run in the same order as in RWindowText, so both functions reach the same property
    // of a widget; a class added to one needs the same place in the other.
    if (widget->isWindow() || qobject_cast<QDialog*>(widget))
        widget->setWindowTitle(text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        plain->setPlainText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // A fixed-list combo box has no edit field to fill, so it is refused and its selection is
        // left alone.
        if (!combo->isEditable()) return false;
        combo->setEditText(text);
    } else
        widget->setWindowTitle(text);
    return true;
}

namespace {

/// The widget of one control, its signals tied to the dialog's ends where it is a button.
QWidget* MakeControl(const RControlSpec& spec, RBuiltDialog* dialog) {
    const QString text = QString::fromStdString(spec.text);
    switch (spec.kind) {
    case RControlKind::kButton:
    case RControlKind::kDefaultButton: {
        auto* button = new QPushButton(text, dialog);
        button->setDefault(spec.kind == RControlKind::kDefaultButton);
        // The id is copied for the click handler because spec is only a reference, which need not
        // be valid any more when the button is clicked.
        const int id = spec.id;
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, id] { dialog->done(id); });
        return button;
    }
    case RControlKind::kCheckBox: return new QCheckBox(text, dialog);
    case RControlKind::kMultiLineText: {
        auto* edit = new QPlainTextEdit(text, dialog);
        edit->setReadOnly(true);
        return edit;
    }
    case RControlKind::kEdit: return new QLineEdit(text, dialog);
    case RControlKind::kIcon: {
        auto* icon = new QLabel(dialog);
        // The picture is the style's warning icon at 32 by 32 for every icon control; the
        // control's text is not used.
        icon->setPixmap(dialog->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
        return icon;
    }
    // Labels leave the switch for the shared return below, which also gives any unlisted kind a
    // plain text label.
    case RControlKind::kLabel: break;
    }
    return new QLabel(text, dialog);
}

bool IsButton(RControlKind kind) { return kind == RControlKind::kButton || kind == RControlKind::kDefaultButton; }

}  // namespace

// The description is copied into m_spec, so the exchange functions do not depend on the caller
// keeping its own.
RBuiltDialog::RBuiltDialog(const RDialogSpec& spec, QWidget* parent) : QDialog(parent), m_spec(spec) {
    setWindowTitle(QString::fromStdString(spec.caption));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    // The stretch comes before the buttons and takes the spare width, which pushes them to the far
    // end of the row.
    buttons->addStretch();
    for (const RControlSpec& control : spec.controls) {
        QWidget* widget = MakeControl(control, this);
        widget->setObjectName(QString::number(control.id));
        // With a repeated id the later widget replaces the earlier one in the map: both are shown,
        // but Control finds only the later.
        m_controls[control.id] = widget;
        if (IsButton(control.kind))
            buttons->addWidget(widget);
        else
            layout->addWidget(widget);
    }
    // The row is added after the loop, so the buttons end up at the bottom wherever they stand in
    // the description. This also hands the parentless row layout to the dialog's layout.
    layout->addLayout(buttons);
}

QWidget* RBuiltDialog::Control(int id) const {
    auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

// QDialog's own reject would end with its Rejected code, 0, which callers could not match with a
// Cancel button's id.
void RBuiltDialog::reject() { done(IDCANCEL); }

void RBuiltDialog::ExchangeToControls(const RDialogValues& values) {
    for (const RControlSpec& spec : m_spec.controls) {
        QWidget* widget = Control(spec.id);
        // Check boxes are recognised by widget class and text fields by described kind; labels,
        // icons and buttons match neither and keep the text they were built with.
        if (auto* check = qobject_cast<QCheckBox*>(widget))
            check->setChecked(values.Check(spec.id) != 0);
        else if (spec.kind == RControlKind::kMultiLineText || spec.kind == RControlKind::kEdit)
            RSetWindowText(widget, values.Text(spec.id));
    }
}

// Mirrors ExchangeToControls, storing a check box as exactly 1 or 0. Read-only multi-line text is
// read back as well, so its value is written too.
void RBuiltDialog::ExchangeFromControls(RDialogValues& values) const {
    for (const RControlSpec& spec : m_spec.controls) {
        QWidget* widget = Control(spec.id);
        if (auto* check = qobject_cast<QCheckBox*>(widget))
            values.SetCheck(spec.id, check->isChecked() ? 1 : 0);
        else if (spec.kind == RControlKind::kMultiLineText || spec.kind == RControlKind::kEdit)
            values.SetText(spec.id, RWindowText(widget));
    }
}
