/*
 * Tests the data transfer test dialog and its statistics. TFakeTransferLink answers each echo
 * request from a queue of (result code, milliseconds) pairs, falling back to After, and moves a
 * virtual clock forward StepMs per request. This makes the dialog's one-minute run end after a
 * known number of requests. TTransferStats counts each result code and the response times of
 * successes, and ReportLines turns them into the report shown in the memo. The dialog tests read
 * the memo line by line with Lines and check the link description, the recorder information and
 * the report.
 */
#include "shell/recorder/frm_transfer_test_dlg.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include <deque>
#include <utility>

namespace {

// Each echo request answers the next (code, ms) pair and advances the virtual clock by Step ms.
class TFakeTransferLink : public TTransferTestLink {
public:
    std::deque<int> Connections;  // 2 when empty
    std::deque<std::pair<int, std::uint32_t>> Echoes;
    std::pair<int, std::uint32_t> After{0, 40};  // once the sequence has run out
    qint64 StepMs = 100;
    bool Radio = false;
    int RadioSetupResult = 0, VersionResult = 0;
    int Baud = 2;
    int Requests = 0;
    std::function<void(int)> OnRequest;
    // Starts half a second past a whole second, 30 s before midnight on a leap day, so a
    // one-minute run crosses into the next day.
    QDateTime Clock{QDate(2024, 2, 29), QTime(23, 59, 30, 500)};

    int GetConnection() override
    {
        if (Connections.empty())
            return 2;
        const int r = Connections.front();
        Connections.pop_front();
        return r;
    }
    bool IsRadio() override { return Radio; }
    std::string DongleSerial() override { return "FT12AB"; }
    // As read when the dongle was plugged in: the release runs up to the reply's final CR.
    std::string DongleRelease() override { return "Dongle 2.1\r"; }
    std::string RadioSetupError;  // the module's baud-rate reply was no number
    // A set RadioSetupError returns result 3 before any of the fields are filled.
    int GetRecorderRadioSetup(std::string& Ident, std::string& Id, int& B, std::string& Error) override
    {
        Error = RadioSetupError;
        if (!Error.empty())
            return 3;
        Ident = "RF 1.7";
        Id = "4711";
        B = Baud;
        return RadioSetupResult;
    }
    int GetVersionInfo(std::string& R, std::string& S, std::string& Suf) override
    {
        R = "V3.02";
        S = "12345";
        Suf = "7";
        return VersionResult;
    }
    int TestDataTransfer(char C, std::uint32_t& Ms) override
    {
        // Each echo request must carry 'A'.
        EXPECT_EQ(C, 'A');
        auto e = After;
        if (!Echoes.empty()) {
            e = Echoes.front();
            Echoes.pop_front();
        }
        Ms = e.second;
        Clock = Clock.addMSecs(StepMs);
        ++Requests;
        // OnRequest gets the request count after the clock has moved, so a test can press Stop
        // during the run.
        if (OnRequest)
            OnRequest(Requests);
        return e.first;
    }
    void Pause(int) override {}
    QDateTime Now() override { return Clock; }
};

QStringList Lines(const QPlainTextEdit& Memo)
{
    return Memo.toPlainText().split('\n');
}

class TransferTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
    TFakeTransferLink Link;
    TfrmTestDataTransfer Dlg{Link};
};

TEST(TransferStats, ReportFromASequenceWithTimeouts)
{
    QLocale::setDefault(QLocale::c());
    TTransferStats s;
    // 100 successes: 30 x 40 ms, 50 x 50 ms, 20 x 60 ms; 3 timeouts, one CRC error.
    for (int i = 0; i < 100; ++i) {
        s.Add(0, i < 30 ? 40 : i < 80 ? 50 : 60);
        if (i % 40 == 0)
            s.Add(2, 3200);
    }
    s.Add(4, 10);
    const QStringList expected{"",
                               "Number of data transfer events",
                               "Successful: 100",
                               "DATAEND: 0",
                               "Timeout: 3",
                               "Incorrect data: 0",
                               "CRC receiving error: 1",
                               "CRC sending error: 0",
                               "Data format error: 0",
                               "Function not supported: 0",
                               "Unknown command: 0",
                               "RTC timeout: 0",
                               "",
                               "Minimum response time: 0.040",
                               "Maximum response time: 0.060",
                               "Average response time: 0.049"};  // 4,900 ms / 100
    // The report lists codes 0 to 9 in order, and the times are shown in seconds with three
    // decimals, so 40 ms reads 0.040.
    EXPECT_EQ(s.ReportLines(), expected);
    QLocale::setDefault(QLocale::system());
}

TEST(TransferStats, NoSuccessNoTimesAndUnknownCodesByNumber)
{
    TTransferStats s;
    s.Add(2, 3100);
    s.Add(2, 3300);
    s.Add(12, 5);
    const QStringList lines = s.ReportLines();
    // With no success, the blank line and the three time lines are left out. That leaves 12 lines,
    // plus one line for the unknown code 12.
    EXPECT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[4], "Timeout: 2");
    EXPECT_EQ(lines.last(), "Code 12: 1");
    // Timeouts add nothing to Sum, so their 3100 and 3300 ms leave it at 0.
    EXPECT_EQ(s.Sum, 0u);
    // Baud code 4 has a text, while code 9 has none and is shown as the number.
    EXPECT_EQ(RadioBaudText(4), "921600 Baud");
    EXPECT_EQ(RadioBaudText(9), "9");
    EXPECT_EQ(TransferResultText(9), "RTC timeout");
}

TEST_F(TransferTest, CableRunLastsOneMinuteOfWholeSecondsAndReports)
{
    Link.Connections = {0};
    // Requests 2 and 4 time out and the rest succeed, so there are 595 - 2 = 593 successes.
    Link.Echoes = {{0, 41}, {2, 3205}, {0, 59}, {2, 3205}};
    Link.After = {0, 50};
    Dlg.btnStartClick();
    // Start stamp 23:59:30 (23:59:30.5 cut to whole seconds); request k ends at 23:59:30.5 + k x 0.1 s,
    // so k = 595 is the first to end 60 whole seconds later (on the next day).
    EXPECT_EQ(Link.Requests, 595) << Dlg.memoResults->toPlainText().toStdString();
    const QStringList lines = Lines(*Dlg.memoResults);
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines[1], "Connected by USB");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "Recorder information:");
    EXPECT_EQ(lines[4], "Software version: V3.02");
    EXPECT_EQ(lines[5], "Serial no.: 12345-7");
    EXPECT_TRUE(lines.contains("Successful: 593"));
    EXPECT_TRUE(lines.contains("Timeout: 2"));
    EXPECT_TRUE(lines.contains("Minimum response time: 0.041"));
    EXPECT_TRUE(lines.contains("Maximum response time: 0.059"));
    EXPECT_TRUE(lines.contains("Average response time: 0.050"));  // (41 + 59 + 591 x 50) / 593 = 50.0
    EXPECT_TRUE(Dlg.btnStart->isEnabled());
    EXPECT_FALSE(Dlg.btnStop->isEnabled());
}

TEST_F(TransferTest, NoDeviceGivesTheErrorLineOnly)
{
    // With Connections empty the link check answers 2, whose text is "Timeout", and no echo is
    // ever requested.
    Dlg.btnStartClick();
    const QStringList lines = Lines(*Dlg.memoResults);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], "Error: Timeout");
    EXPECT_EQ(Link.Requests, 0);
}

TEST_F(TransferTest, RadioLinkDescriptionWithAndWithoutTheModulesAnswer)
{
    Link.Radio = true;
    Link.Connections = {0};
    Link.OnRequest = [&](int) { Dlg.btnStopClick(); };
    Dlg.btnStartClick();
    QStringList lines = Lines(*Dlg.memoResults);
    // Baud code 2 reads as 230400 Baud, and the dongle release is shown without its final CR.
    const QStringList head{"Connected by radio", "Dongle: FT12AB", "Software version: Dongle 2.1", "",
                           "Recorder radio configuration:", "Software version: RF 1.7", "Radio-ID: 4711",
                           "UART: 230400 Baud"};
    EXPECT_EQ(lines.mid(1, head.size()), head);
    EXPECT_EQ(Link.Requests, 1);  // Stop ends the loop at the next request

    // The first run used up the only connection answer, so the second run needs a new one. Failing
    // radio setup and version queries drop their sections, leaving the blank line at index 4 just
    // before the report.
    Link.Connections = {0};
    Link.RadioSetupResult = 2;
    Link.VersionResult = 2;
    Dlg.btnStartClick();
    lines = Lines(*Dlg.memoResults);
    EXPECT_FALSE(lines.contains("Recorder radio configuration:"));
    EXPECT_FALSE(lines.contains("Recorder information:"));
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "Number of data transfer events");
}

TEST_F(TransferTest, AnUnreadableRadioModuleAnswerEndsTheRunWithItsMessage)
{
    Link.Radio = true;
    Link.Connections = {0};
    Link.RadioSetupError = "'x' is not a valid integer value";
    QStringList errors;
    Dlg.ErrorBox = [&](const QString& Text) { errors.push_back(Text); };
    Dlg.show();
    Dlg.btnStartClick();
    EXPECT_EQ(errors, QStringList{"'x' is not a valid integer value"});
    EXPECT_EQ(Link.Requests, 0);  // no echo test after the error
    EXPECT_FALSE(Lines(*Dlg.memoResults).contains("Number of data transfer events"));
    EXPECT_TRUE(Dlg.btnStart->isEnabled());
    EXPECT_TRUE(Dlg.btnCopy->isEnabled());
    EXPECT_FALSE(Dlg.btnStop->isEnabled());
    // After the error the buttons end as after a completed run: start and copy enabled, stop
    // disabled. The progress bar is also hidden and no override cursor is left.
    EXPECT_TRUE(Dlg.SecondsBar->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TransferTest, StartLineIsTheLocalesShortDateAndLongTimeWithoutAZone)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QLocale::setDefault(us);
    Dlg.btnStartClick();
    const QString first = Lines(*Dlg.memoResults).front();
    SCOPED_TRACE(first.toStdString());
    EXPECT_TRUE(first.startsWith("2/29/2024 "));  // the year with its century
    EXPECT_TRUE(first.contains("11:59:30"));
    EXPECT_TRUE(first.endsWith("PM"));  // nothing after the time: no zone such as "UTC"
    EXPECT_FALSE(first.contains(Link.Clock.timeZoneAbbreviation()));
}

TEST_F(TransferTest, CopyPutsTheWholeMemoOnTheClipboard)
{
    Link.Connections = {0};
    // Stopping at the first request keeps the run short, and the copy then takes the whole memo.
    Link.OnRequest = [&](int) { Dlg.btnStopClick(); };
    Dlg.btnStartClick();
    Dlg.btnCopyClick();
    EXPECT_EQ(QApplication::clipboard()->text(), Dlg.memoResults->toPlainText());
}

}  // namespace
