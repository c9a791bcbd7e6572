#pragma once
// The radio control window of the communication form: search the air for recorders through the
// dongle, connect to one, disconnect, and show the dongle's or the recorder radio's configuration.
// Its search and connect loops run on the GUI thread and let messages run meanwhile; the window
// cannot be closed while one runs.
#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TfrmComm;

class TRadioWindow : public QDialog {
    Q_OBJECT
public:
    explicit TRadioWindow(TfrmComm& Comm, QWidget* Parent = nullptr);

    QListWidget* lbDevices;
    QPlainTextEdit* memoInfo;
    QCheckBox* cbCloseAfterConnect;
    QPushButton* btnStartBroadcast;
    QPushButton* btnStopBroadcast;
    QPushButton* btnConnect;
    QPushButton* btnStopConnect;
    QPushButton* btnDisconnect;
    QPushButton* btnClose;
    QPushButton* btnDongleInfo;
    QPushButton* btnRecorderRadioInfo;
    QLabel* lblProgress;

    // Information and warning boxes; by default message boxes.
    std::function<void(const QString& Text)> InfoBox;
    std::function<void(const QString& Text)> WarningBox;

    void UpdateButtons();
    void btnStartBroadcastClick();
    void btnStopBroadcastClick();
    void btnConnectClick();
    void btnStopConnectClick();
    void btnDisconnectClick();
    void ShowDongleInfo();
    void ShowRecorderRadioInfo();
    void done(int Result) override;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    bool Busy() const;
    void AddText(const std::string& Text);
    void EndOfLoop();
    int ElapsedSeconds(std::int64_t StartUs) const;

    TfrmComm& FComm;
};
