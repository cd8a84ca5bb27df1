// The show-once message dialog (108): the message, the warning icon, OK and the
// don't-show-again box; the dialog that MessageBoxLogged shows.
#pragma once
#include "app/message_logged.h"
#include "app/qt/rdialog.h"

class CShowOnceDlg : public RDialog {
public:
    static constexpr int kResource = 108;
    static constexpr int kText = 1819;
    static constexpr int kDontShow = 1817;
    static constexpr int kIcon = 1818;

    explicit CShowOnceDlg(const ShowOnceRequest& request, QWidget* parent = nullptr);
    /// The don't-show-again state after the dialog was left.
    int DontShow();
};

/// Shows the dialog for MessageBoxLogged over the active window; the button pressed.
int ShowOnceDialogModal(ShowOnceRequest& request);
