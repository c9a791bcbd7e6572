#pragma once
// The OK / Cancel buttons of every dialog, made and wired in one place: as a right-aligned row at the
// dialog's foot, or placed by a dialog with a layout of its own.
#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;

struct TDialogButtonsOptions {
    QString OkCaption = QStringLiteral("OK");
    bool OkAccepts = true;      // false: what OK does is the dialog's own
    bool CancelRejects = true;  // false: what Cancel does is the dialog's own
    bool OkIsDefault = false;   // OK takes Enter
    bool AutoDefault = true;    // false: a focused button takes no Enter meant for a grid cell or an edit
    bool WithHelp = false;      // "Help..." after Cancel; what it does is the dialog's own
};

struct TDialogButtons {
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Help = nullptr;
};

TDialogButtons MakeDialogButtons(QDialog* Dialog, const TDialogButtonsOptions& Options = {});
// The buttons as a right-aligned row added to Layout.
TDialogButtons AddDialogButtonRow(QDialog* Dialog, QBoxLayout* Layout, const TDialogButtonsOptions& Options = {});
