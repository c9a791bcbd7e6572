/*
 * Runs a one-minute data-transfer test against the recorder, all on the GUI thread. btnStartClick
 * disables the controls and calls Run; a guard object restores them however Run ends. Run connects
 * with up to five attempts, writes what the link and recorder report about themselves, then
 * repeats echo requests until a Stop or 60 whole seconds pass. Each outcome goes into
 * TTransferStats, whose report lines end the memo. TTransferStats counts codes 0–9 in an array and
 * any other code in a map, and takes response times only from successes.
 */
#include "shell/recorder/frm_transfer_test_dlg.h"

#include "platform/screen/plain_text.h"
#include "records/code_page_text.h"
#include "records/date_time_text.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Uses the current locale's decimal separator with exactly three decimals and no grouping, so
// 1234.5678 becomes "1234.568" in an English locale.
QString Seconds(double Value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(Value, 'f', 3);
}

// A device's text for one memo line: a line end it carries (the dongle's release ends in CR)
// would break the line.
QString DeviceText(std::string Text)
{
    // Every trailing CR or LF is stripped, so "1.2\r\n" becomes "1.2".
    while (!Text.empty() && (Text.back() == '\r' || Text.back() == '\n'))
        Text.pop_back();
    return FromCodePage(Text);
}

// Dropping the milliseconds makes elapsed count whole-second boundaries. For example, a start at
// 10:00:00.900 and a now of 10:00:01.100 give 1 after only 0.2 s.
QDateTime WholeSeconds(const QDateTime& Time)
{
    const QTime t = Time.time();
    return QDateTime(Time.date(), QTime(t.hour(), t.minute(), t.second()));
}

}  // namespace

QString TransferResultText(int Code)
{
    static const char* const texts[] = {"Successful",         "DATAEND",           "Timeout",
                                        "Incorrect data",     "CRC receiving error", "CRC sending error",
                                        "Data format error",  "Function not supported", "Unknown command",
                                        "RTC timeout"};
    // Codes 0–9 index the table; anything else, such as -1, gives "Code -1".
    if (Code >= 0 && Code < 10)
        return QString::fromLatin1(texts[Code]);
    return QStringLiteral("Code %1").arg(Code);
}

QString RadioBaudText(int Code)
{
    static const char* const texts[] = {"115200 Baud", "230400 Baud", "460800 Baud", "921600 Baud"};
    // Codes 1–4 map to table entries 0–3. A 0, or any other code, shows as its number.
    if (Code >= 1 && Code <= 4)
        return QString::fromLatin1(texts[Code - 1]);
    return QString::number(Code);
}

void TTransferStats::Add(int Code, std::uint32_t RoundTripMs)
{
    // Only successes contribute times. Minimum starts at the largest uint32, so the first success
    // replaces it.
    if (Code == 0) {
        Sum += RoundTripMs;
        Minimum = std::min(Minimum, RoundTripMs);
        Maximum = std::max(Maximum, RoundTripMs);
    }
    if (Code >= 0 && Code < 10)
        ++Counts[static_cast<std::size_t>(Code)];
    else
        ++OtherCodes[Code];
}

QStringList TTransferStats::ReportLines() const
{
    // The leading empty line separates the counters from the link information above them.
    QStringList lines{QString(), QStringLiteral("Number of data transfer events")};
    for (int code = 0; code < 10; ++code)
        lines << TransferResultText(code) + QStringLiteral(": ") + QString::number(Counts[code]);
    for (const auto& [code, count] : OtherCodes)
        lines << TransferResultText(code) + QStringLiteral(": ") + QString::number(count);
    // Times are reported only after a success, which avoids dividing by zero and showing the start
    // value of Minimum. For example, successes of 20, 30 and 40 ms give Sum 90 and an average of
    // 0.030.
    if (Counts[0] > 0) {
        lines << QString() << QStringLiteral("Minimum response time: ") + Seconds(Minimum / 1000.0)
              << QStringLiteral("Maximum response time: ") + Seconds(Maximum / 1000.0)
              << QStringLiteral("Average response time: ") + Seconds(Sum / 1000.0 / Counts[0]);
    }
    return lines;
}

TfrmTestDataTransfer::TfrmTestDataTransfer(TTransferTestLink& Link, QWidget* Parent) : TLoopDialog(Parent), Link(Link)
{
    setWindowTitle(QStringLiteral("Data transfer testing"));
    // ErrorBox is public and can be replaced; this is only the default.
    ErrorBox = [this](const QString& Text) { ExecPlainTextBox(this, QMessageBox::Critical, windowTitle(), Text); };
    resize(431, 521);
    setMinimumSize(414, 427);
    memoResults = new QPlainTextEdit(this);
    memoResults->setReadOnly(true);
    memoResults->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SecondsBar = new QProgressBar(this);
    // The range matches the 60-second limit of the test loop.
    SecondsBar->setRange(0, 60);
    SecondsBar->hide();
    btnStart = new QPushButton(QStringLiteral("Start"), this);
    btnStop = new QPushButton(QStringLiteral("Stop"), this);
    btnStop->setEnabled(false);
    btnCopy = new QPushButton(QStringLiteral("Copy to clipboard"), this);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnStart);
    buttons->addWidget(btnStop);
    buttons->addWidget(btnCopy);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memoResults, 1);
    layout->addWidget(SecondsBar);
    layout->addLayout(buttons);
    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connect(btnCopy, &QPushButton::clicked, this, [this] { btnCopyClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
}

void TfrmTestDataTransfer::showEvent(QShowEvent* Event)
{
    FormShow();
    QDialog::showEvent(Event);
}

void TfrmTestDataTransfer::FormShow()
{
    memoResults->clear();
    SecondsBar->hide();
}

void TfrmTestDataTransfer::Line(const QString& Text)
{
    memoResults->appendPlainText(Text);
}

void TfrmTestDataTransfer::btnStartClick()
{
    // Run calls processEvents, so a second Start click could arrive during a run; this check keeps
    // it from starting another loop inside the first.
    if (Running)
        return;
    Running = true;
    Stats = TTransferStats{};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SecondsBar->setValue(0);
    SecondsBar->show();
    btnStart->setEnabled(false);
    btnCopy->setEnabled(false);
    btnStop->setEnabled(true);
    memoResults->clear();
    // The destructor runs when Run returns, including its early returns, and re-enables the
    // buttons, hides the bar and restores the cursor.
    struct TEnd {
        TfrmTestDataTransfer& Form;
        ~TEnd()
        {
            QApplication::restoreOverrideCursor();
            Form.SecondsBar->hide();
            Form.btnStart->setEnabled(true);
            Form.btnCopy->setEnabled(true);
            Form.btnStop->setEnabled(false);
            Form.Running = false;
        }
    };
    {
        TEnd end{*this};
        Run();
    }
    // AcceptIfCloseRequested is called only after the guard has restored the controls.
    AcceptIfCloseRequested();
}

void TfrmTestDataTransfer::Run()
{
    Line(ShortDateLongTimeText(Link.Now()));
    // Starting r at a nonzero value makes the loop run. There are at most five attempts, each
    // failure followed by a 100 ms pause, the last one included.
    int r = 2;
    for (int attempt = 0; attempt < 5 && r != 0; ++attempt) {
        r = Link.GetConnection();
        if (r != 0)
            Link.Pause(100);
    }
    if (r != 0) {
        Line(QStringLiteral("Error: ") + TransferResultText(r));
        return;
    }
    if (Link.IsRadio()) {
        Line(QStringLiteral("Connected by radio"));
        Line(QStringLiteral("Dongle: ") + DeviceText(Link.DongleSerial()));
        Line(QStringLiteral("Software version: ") + DeviceText(Link.DongleRelease()));
        std::string ident, radioId, error;
        int baud = 0;
        const int setup = Link.GetRecorderRadioSetup(ident, radioId, baud, error);
        // An unreadable module answer ends the run before the version information and the test
        // loop, so no statistics are written.
        if (!error.empty()) {
            // The module's unreadable answer ends the run with its message.
            if (ErrorBox)
                ErrorBox(DeviceText(error));
            return;
        }
        if (setup == 0) {
            Line(QString());
            Line(QStringLiteral("Recorder radio configuration:"));
            Line(QStringLiteral("Software version: ") + DeviceText(ident));
            Line(QStringLiteral("Radio-ID: ") + DeviceText(radioId));
            Line(QStringLiteral("UART: ") + RadioBaudText(baud));
        }
    } else {
        Line(QStringLiteral("Connected by USB"));
    }
    std::string release, serial, suffix;
    // When the version request fails, its lines are omitted without a message.
    if (Link.GetVersionInfo(release, serial, suffix) == 0) {
        Line(QString());
        Line(QStringLiteral("Recorder information:"));
        Line(QStringLiteral("Software version: ") + DeviceText(release));
        Line(QStringLiteral("Serial no.: ") + DeviceText(serial) + '-' + DeviceText(suffix));
    }
    // Clearing the flag here stops an earlier Stop from ending this loop at once.
    StopRequested = false;
    const QDateTime start = WholeSeconds(Link.Now());
    qint64 elapsed = 0;
    // At least one request is always sent. processEvents lets Stop and Close clicks be handled
    // between requests.
    do {
        QApplication::processEvents();
        std::uint32_t ms = 0;
        const int code = Link.TestDataTransfer('A', ms);
        Stats.Add(code, ms);
        // A negative elapsed value, from a clock that went back, shows as 0 on the bar. The loop
        // ends once elapsed reaches 60.
        elapsed = start.secsTo(WholeSeconds(Link.Now()));
        if (elapsed <= 60)
            SecondsBar->setValue(static_cast<int>(std::max<qint64>(elapsed, 0)));
    } while (!StopRequested && elapsed < 60);
    // The report is written whether the loop ran out or was stopped.
    for (const QString& line : Stats.ReportLines())
        Line(line);
}

void TfrmTestDataTransfer::btnCopyClick()
{
    // selectAll highlights the memo text, and the whole text goes to the clipboard.
    memoResults->selectAll();
    QApplication::clipboard()->setText(memoResults->toPlainText());
}
