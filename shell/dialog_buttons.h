#pragma once
// The "Send to recorder" / "Cancel" row under the page control of the recorder setup dialogs.
class QDialog;
class QPushButton;
class QWidget;

struct TSendCancelButtons {
    QPushButton* Send;
    QPushButton* Cancel;
};

// Lays out Pages above the button row as the dialog's outer layout.
TSendCancelButtons AddSendCancelButtons(QDialog* Dialog, QWidget* Pages);
