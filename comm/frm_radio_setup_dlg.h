#pragma once
// TfrmEditRadioSetup: 'Recorder radio setup'. Shows and edits the linked recorder's radio module
// settings (Radio-ID and baud rate); reads them when shown.
#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TfrmComm;

class TfrmEditRadioSetup : public QDialog {
    Q_OBJECT
public:
    TfrmEditRadioSetup(TfrmComm& Comm, QWidget* Parent = nullptr);

    // The main window's result message for a code; the conversion error of an unreadable baud
    // rate goes to ErrorBox.
    std::function<void(int Result)> ShowResultMessage;
    std::function<void(const QString& Text)> ErrorBox;

    QLabel* lblRadioInfo;
    QLineEdit* edRadioId;
    QComboBox* cbBaudRate;
    QPushButton* btnGet;
    QPushButton* btnSet;
    QPushButton* btnClose;

    void ReadRadioSetup();
    void SendRadioSetup();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    TfrmComm& FComm;
};
