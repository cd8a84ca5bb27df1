// The show-once message dialog.
#include "app/qt/show_once_dlg.h"

#include <QApplication>

#include "platform/message_box/message_box.h"

namespace {

// Builds and runs a message dialog with an icon, a text, a check box and an OK button. The request
// supplies the caption, text and initial check state, and takes the final check state back.
RDialogSpec ShowOnceSpec(const std::string& caption) {
    return {CShowOnceDlg::kResource,
            caption,
            {{CShowOnceDlg::kIcon, RControlKind::kIcon, ""},
             {CShowOnceDlg::kText, RControlKind::kMultiLineText, ""},
             {CShowOnceDlg::kDontShow, RControlKind::kCheckBox, "DLG_STR_DONT_SHOW"},
             {IDOK, RControlKind::kDefaultButton, "DLG_STR_OK"}}};
}

}  // namespace

CShowOnceDlg::CShowOnceDlg(const ShowOnceRequest& request, QWidget* parent) : RDialog(ShowOnceSpec(request.caption), parent) {
    // Held as values until OnInitDialog moves them into the controls.
    Values().SetText(kText, request.text);
    Values().SetCheck(kDontShow, request.dontShow);
}

int CShowOnceDlg::DontShow() {
    ExchangeFromControls(Values());
    return Values().Check(kDontShow);
}

int ShowOnceDialogModal(ShowOnceRequest& request) {
    CShowOnceDlg dialog(request, QApplication::activeWindow());
    const int button = dialog.DoModal();
    // The dialog object outlives its modal loop, so its controls can still be read here.
    request.dontShow = dialog.DontShow();
    return button;
}
