#pragma once
// TfrmTestDataTransfer: times the link to the recorder (cable or radio) for one minute with the
// echo request, counts the outcomes by result code and reports the response times together with
// what is known of the link. The loop runs on the GUI thread with a stop flag.
#include "shell/widgets/loop_dialog.h"

#include <QDateTime>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TTransferTestLink {
public:
    virtual ~TTransferTestLink() = default;
    virtual int GetConnection() = 0;
    virtual bool IsRadio() = 0;
    virtual std::string DongleSerial() = 0;
    virtual std::string DongleRelease() = 0;
    // The recorder's radio module: identification line, Radio-ID and baud-rate code. ErrorText is
    // set when the module's baud-rate reply is no number.
    virtual int GetRecorderRadioSetup(std::string& Identification, std::string& RadioID, int& BaudCode,
                                      std::string& ErrorText) = 0;
    virtual int GetVersionInfo(std::string& Release, std::string& SerialNumber, std::string& SerialSuffix) = 0;
    virtual int TestDataTransfer(char Character, std::uint32_t& RoundTripMs) = 0;
    virtual void Pause(int Milliseconds) = 0;
    virtual QDateTime Now() = 0;
};

// Text of a result code; a code without one shows its number.
QString TransferResultText(int Code);
// Text of the radio module's baud-rate code; a code without one shows its number.
QString RadioBaudText(int Code);

// Outcomes of one run.
struct TTransferStats {
    std::array<std::uint32_t, 10> Counts{};
    std::map<int, std::uint32_t> OtherCodes;  // codes the table has no text for
    std::uint64_t Sum = 0;                    // ms of the successful requests
    std::uint32_t Minimum = 0xFFFFFFFFu;
    std::uint32_t Maximum = 0;

    void Add(int Code, std::uint32_t RoundTripMs);
    // The report after the run: counters, then the response times when any request succeeded.
    QStringList ReportLines() const;
};

class TfrmTestDataTransfer : public TLoopDialog {
    Q_OBJECT
public:
    TfrmTestDataTransfer(TTransferTestLink& Link, QWidget* Parent = nullptr);

    TTransferStats Stats;
    // An error that ends a run; by default an error box.
    std::function<void(const QString& Text)> ErrorBox;

    QPlainTextEdit* memoResults;
    QProgressBar* SecondsBar;
    QPushButton* btnStart;
    QPushButton* btnStop;
    QPushButton* btnCopy;
    QPushButton* btnClose;  // "Close"

    void FormShow();
    void btnStartClick();
    void btnStopClick() { StopRequested = true; }
    void btnCloseClick() { RequestStopAndClose(); }
    void btnCopyClick();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void Run();
    void Line(const QString& Text);
    TTransferTestLink& Link;
};
