#pragma once
// TSetClockDlg: shows the recorder's clock, lets the user change it or take the PC's clock, and
// confirms that the result is to be sent. No communication of its own.
#include "records/kddata.h"

#include <QDialog>

class QDateEdit;
class QPushButton;
class QTimeEdit;

class TSetClockDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSetClockDlg(QWidget* Parent = nullptr);

    // Put in before showing, read after the OK result: whole minutes as edited.
    TDateTime DateTime = 0;
    bool SendRequested = false;

    QDateEdit* DatumEdit;
    QTimeEdit* ZeitEdit;
    QPushButton* btnReadPcClock;  // "Read PC's clock"
    QPushButton* btnSend;  // "Send to recorder"
    QPushButton* btnCancel;  // "Cancel"

    void FormShow();
    void ReadPcClock();
    void SendToRecorder();
    // Every close attempt; false keeps the dialog open.
    bool FormCloseQuery();

    void done(int Result) override;

protected:
    void showEvent(QShowEvent* Event) override;
};
