// The Qt message box over the Win32 types and answers.
#include "platform/mfc/qt/message_box_qt.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "platform/message_box/message_box.h"

namespace {

// Translates a Win32 message-box type into a Qt message box and the clicked button back into a
// Win32 answer. ButtonsOf yields pairs of Qt button and answer, and RMessageBox uses that one list
// to add the buttons, choose the default and escape buttons, and look up the result, so a new type
// needs only its pairs there.
struct ButtonSpec {
    QMessageBox::StandardButton button;
    int answer;
};

/// The buttons of a Win32 type, in their order.
std::vector<ButtonSpec> ButtonsOf(unsigned type) {
    // The mask drops the icon and default-button bits; plain OK and unlisted types both take the
    // default case.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default: return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon IconOf(unsigned type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

}  // namespace

int RMessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned type) {
    QMessageBox box(IconOf(type), QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::NoButton,
                    owner);
    const std::vector<ButtonSpec> buttons = ButtonsOf(type);
    for (const ButtonSpec& spec : buttons) box.addButton(spec.button);
    size_t defaultIndex = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    // A default position beyond the last button falls back to the first: a Yes/No type asking for
    // the third button gives index 2 of 2, so Yes becomes the default.
    if (defaultIndex >= buttons.size()) defaultIndex = 0;
    // The buttons have to be added already, because Qt looks the default up among those in the
    // box.
    box.setDefaultButton(buttons[defaultIndex].button);
    // Escape answers Cancel where there is one, else the only button (as Win32 does for OK).
    QMessageBox::StandardButton escape = buttons.size() == 1 ? buttons[0].button : QMessageBox::NoButton;
    for (const ButtonSpec& spec : buttons)
        if (spec.answer == IDCANCEL) escape = spec.button;
    // Yes/No and Abort/Retry/Ignore boxes still have NoButton here, which leaves the choice of an
    // escape button to Qt.
    if (escape != QMessageBox::NoButton) box.setEscapeButton(escape);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const ButtonSpec& spec : buttons)
        if (clicked && box.standardButton(clicked) == spec.button) return spec.answer;
    // Reached when Qt reports no clicked button or one outside the list.
    return IDCANCEL;
}
