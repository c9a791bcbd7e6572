#pragma once
// The "OK" / "Cancel" row at the foot of the selection and project dialogs, right-aligned.
class QBoxLayout;
class QDialog;
class QPushButton;

// Adds the row to Layout. Cancel rejects the dialog; what OK does, and which button is the default,
// is the dialog's own choice.
void AddOkCancelRow(QDialog* Dialog, QBoxLayout* Layout, QPushButton*& Ok, QPushButton*& Cancel);
