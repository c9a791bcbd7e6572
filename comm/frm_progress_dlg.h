#pragma once
// TfrmProgressDlg: the progress box of long recorder operations. Shown modelessly so that the
// operation keeps running and pumps messages, but application-modal: while it is up, only its Cancel
// button takes input, so no second recorder operation can be started from a menu meanwhile.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TfrmProgressDlg : public QDialog {
    Q_OBJECT
public:
    // Owner: the window the box is centred on (the main window or the communication form).
    explicit TfrmProgressDlg(QWidget* Owner = nullptr);

    QProgressBar* ProgressBar;
    QLabel* lblStatus;   // hidden until a caller shows it
    QLabel* lblDetail;   // hidden until a caller shows it
    QPushButton* btnCancel;  // "Cancel", the default button

    bool Cancelled = false;

    void btnCancelClick();

protected:
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
};
