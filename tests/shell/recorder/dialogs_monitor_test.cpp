/*
 * Tests the monitor dialog's label formatting and its measuring loop against a scripted link.
 * VibrationLabels and BridgeLabel turn raw readings into label strings. TFakeMonitorLink records
 * each link operation as a string and runs a scripted action at each monitor read, so a test can
 * switch pages, change the DAC setting or stop the loop in the middle of a run. btnStartClick has
 * finished the run by the time it returns, so each test then inspects Link.Calls, the codes passed
 * to ShowResultMessage and the labels.
 */
#include "shell/recorder/frm_monitor_dlg.h"

#include "records/calibration.h"
#include "shell/widgets/int_edit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace {

TEST(MonitorLabels, VibrationReadings)
{
    struct TCase {
        std::uint16_t Min, Max, Period, ThirdAndWind;
        std::uint8_t WindLow;
        std::int8_t Temp;
        std::uint8_t Sensor;
        TVibrationLabels Expected;
    };
    QLocale::setDefault(QLocale::c());
    // In each case the amplitude is Max - Min and the DC value is their integer mean: 560 - 480 =
    // 80, (480 + 560) / 2 = 520 and (0 + 1023) / 2 = 511. The frequency is 1024 / Period, so 64
    // gives 16.0 and 1024 gives 1.0, while Period 0 shows "-".
    const TCase cases[] = {
        {480, 560, 0, 0x3ABC, 0x12, -5, 1, {"480", "560", "80", "520", "-", "2748", "17.5", "-5"}},
        {480, 560, 64, 0x3ABC, 0x12, 25, 2, {"480", "560", "80", "520", "16.0", "2748", "34.9", "25"}},
        {0, 1023, 3, 0xF000, 0xFF, 127, 0, {"0", "1023", "1023", "511", "341.3", "0", "-", "127"}},
        // wind raw 0xFFF: 4095 x 40 / 900 = 182.0
        {7, 8, 1024, 0xF001, 0xFF, -128, 9, {"7", "8", "1", "7", "1.0", "1", "182.0", "-128"}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(VibrationLabels(c.Min, c.Max, c.Period, c.ThirdAndWind, c.WindLow, c.Temp, c.Sensor), c.Expected)
            << c.Min << " " << c.Period;
    QLocale::setDefault(QLocale::system());
}

TEST(MonitorLabels, BridgeReadingThroughTheCalibration)
{
    QLocale::setDefault(QLocale::c());
    TRecorderSetup s;
    s.CalibC2 = 0.001;
    s.CalibC1 = 0.5;
    s.CalibC0 = -2;
    s.BridgeUnit = "kN";
    // raw 100: 10 + 50 - 2 = 58.0; corrected 200: 40 + 100 - 2 = 138.0
    EXPECT_EQ(BridgeLabel(100, 200, s), "100 (raw: 58.0 kN , corr: 138.0 kN)");
    QLocale::setDefault(QLocale::system());
}

// Calibration points with equal raw values make no line: the reading says so rather than showing -1.
TEST(MonitorLabels, BridgeReadingWithoutACalibrationLine)
{
    QLocale::setDefault(QLocale::c());
    TRecorderSetup s;
    s.BridgeUnit = "kN";
    s.BridgeKalibBits = {500, 0, 500};
    s.BridgeKalibValue = {0, 0, 80};
    CalcCalibration(s);
    EXPECT_EQ(BridgeLabel(100, 200, s), "100 (no calibration: Kalib 1 and Kalib 3 make no line)");
    s.BridgeKalibBits = {100, 0, 900};
    CalcCalibration(s);
    // Through the points (100, 0) and (900, 80) the line rises 0.1 per bit, so raw 100 gives 0.0
    // and 200 gives 10.0.
    EXPECT_EQ(BridgeLabel(100, 200, s), "100 (raw: 0.0 kN , corr: 10.0 kN)");
    QLocale::setDefault(QLocale::system());
}

// Records the operations; Script[i] runs at the i-th monitor read (either kind) and may stop the loop.
class TFakeMonitorLink : public TMonitorLink {
public:
    // One entry per link operation, in call order. SetDACSetup and SwitchAnalog entries include
    // their arguments so a test can match the exact values sent.
    std::vector<std::string> Calls;
    std::deque<int> Connections;  // 2 when empty
    // Result codes returned by the recorded operations; with all of them 0 the loop keeps running.
    int SetupResult = 0, DACResult = 0, MonitorResult = 0, HistoryResult = 0, SimpleResult = 0;
    TRecorderSetup Setup;
    std::vector<std::function<void()>> Script;
    // Number of monitor reads so far, used as the index into Script. A test that starts a second
    // run resets it together with Script.
    int Reads = 0;
    bool Ready = true;

    bool DeviceReady() override { return Ready; }
    int GetConnection() override
    {
        Calls.push_back("KD");
        if (Connections.empty())
            return 2;
        const int r = Connections.front();
        Connections.pop_front();
        return r;
    }
    int GetSetup(TRecorderSetup& S) override
    {
        Calls.push_back("GetSetup");
        S = Setup;
        return SetupResult;
    }
    int SetDACSetup(const TRecorderSetup& S) override
    {
        Calls.push_back("SetDACSetup " + std::to_string(S.DACActive) + " " + std::to_string(S.DACValue));
        return DACResult;
    }
    int SwitchAnalog(const std::string& Arg) override
    {
        Calls.push_back("SwitchAnalog " + Arg);
        return 0;
    }
    int GetMonitorData(std::uint16_t& Lo, std::uint16_t& Hi, std::uint16_t& F, std::uint32_t&, std::uint16_t& W,
                       std::uint8_t& L, std::int8_t& T) override
    {
        Calls.push_back("GetMonitorData");
        Step();
        Lo = 480, Hi = 560, F = 64, W = 0x3ABC, L = 0x12, T = -5;
        return MonitorResult;
    }
    int GetSimpleMonitorData(std::uint16_t& Amplitude, std::uint16_t& Absolute, std::uint16_t& Corrected,
                             std::uint16_t& Raw) override
    {
        Calls.push_back("GetSimpleMonitorData");
        Step();
        Amplitude = 11, Absolute = 22, Corrected = 200, Raw = 100;
        return SimpleResult;
    }
    int GetTimeHistory(TTimeHistData& Data) override
    {
        Calls.push_back("GetTimeHistory");
        for (std::size_t i = 0; i < Data.Samples.size(); ++i)
            Data.Samples[i] = static_cast<std::uint16_t>(i);
        return HistoryResult;
    }
    void Pause(int Ms) override { Calls.push_back("Pause " + std::to_string(Ms)); }

private:
    // Runs this read's script entry, if there is one and it is set, before the read's values are
    // filled in, then counts the read.
    void Step()
    {
        if (Reads < static_cast<int>(Script.size()) && Script[static_cast<std::size_t>(Reads)])
            Script[static_cast<std::size_t>(Reads)]();
        ++Reads;
    }
};

class MonitorDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        // The first link check answers 2 and the second answers 0, which is why each run begins
        // with KD, Pause 100, KD.
        Link.Connections = {2, 0};
        Link.Setup.WindSensor = 1;
        Link.Setup.DACActive = 1;
        Link.Setup.DACValue = 300;
        Link.Setup.CalibC1 = 0.5;
        Link.Setup.BridgeUnit = "kN";
        // Collects message codes instead of showing boxes, so tests can compare them.
        Dlg.ShowResultMessage = [this](std::uint16_t Code) { Messages.push_back(Code); };
        Dlg.FormShow();
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    TFakeMonitorLink Link;
    TfrmMonitorAD Dlg{Link};
    std::vector<int> Messages;
};

TEST_F(MonitorDialog, VibrationRoundsUntilStopThenSingleMeasurementsAfterAPageChange)
{
    Link.Script = {
        nullptr,
        [&] { Dlg.MonitorPages->setCurrentIndex(1); },
        [&] { Dlg.btnStopClick(); },
    };
    Dlg.btnStartClick();
    const std::vector<std::string> expected{
        "KD", "Pause 100", "KD", "GetSetup",
        "SwitchAnalog 0", "GetMonitorData", "GetTimeHistory",
        "GetMonitorData", "GetTimeHistory",  // the page changed during this round
        "SwitchAnalog 1", "GetSimpleMonitorData", "Pause 500",
    };
    EXPECT_EQ(Link.Calls, expected);
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(Dlg.lblAmp->text(), "80");
    EXPECT_EQ(Dlg.lblDC->text(), "520");
    EXPECT_EQ(Dlg.lblFreq->text(), "16.0");
    EXPECT_EQ(Dlg.lblWind->text(), "17.5");
    EXPECT_EQ(Dlg.lblTemp->text(), "-5");
    EXPECT_EQ(Dlg.lblLVDTAmp->text(), "11");
    EXPECT_EQ(Dlg.lblLVDTAbs->text(), "22");
    // CalibC1 0.5 scales raw 100 to 50.0 and corrected 200 to 100.0.
    EXPECT_EQ(Dlg.lblBridge->text(), "100 (raw: 50.0 kN , corr: 100.0 kN)");
    // TFakeMonitorLink fills sample i with i, so the sample at index 1023 reads 1023.
    EXPECT_EQ(Dlg.SampleValues[1023], 1023);
    EXPECT_DOUBLE_EQ(Dlg.TimeValues[1023], 500);
    EXPECT_TRUE(Dlg.cbDACActive->isChecked());
    EXPECT_EQ(Dlg.EditDACValue->text(), "300");
    EXPECT_FALSE(Dlg.Running);
    EXPECT_FALSE(Dlg.btnStop->isEnabled());
    EXPECT_FALSE(Dlg.cbDACActive->isEnabled());
}

TEST_F(MonitorDialog, DACClickWritesOnceAndAFailedWriteStopsWithItsMessage)
{
    Link.Script = {
        [&] {
            Dlg.cbDACActive->setChecked(false);
            Dlg.EditDACValue->setText("70000");
            // The DAC checkbox and value change inside the first read. 70000 is sent as its low 16
            // bits, 70000 - 65536 = 4464, and exactly one SetDACSetup follows the click.
            Dlg.DACSettingChangedClick();
        },
        nullptr,
        [&] { Dlg.btnStopClick(); },
    };
    Dlg.btnStartClick();
    const auto dac = std::count_if(Link.Calls.begin(), Link.Calls.end(),
                                   [](const std::string& c) { return c.rfind("SetDACSetup", 0) == 0; });
    EXPECT_EQ(dac, 1);
    EXPECT_NE(std::find(Link.Calls.begin(), Link.Calls.end(), "SetDACSetup 0 4464"), Link.Calls.end());

    Link.Calls.clear();
    // The second run needs a fresh connection answer, a reset read count and its own script.
    // DACResult 4 makes the write fail.
    Link.Connections = {0};
    Link.DACResult = 4;
    Link.Reads = 0;
    Link.Script = {[&] { Dlg.DACSettingChangedClick(); }};
    Dlg.btnStartClick();
    // The failed write's code 4 is shown, and the write sent the unchanged setting "1 300" from
    // the link's setup.
    EXPECT_EQ(Messages, std::vector<int>{4});
    EXPECT_EQ(Link.Calls.back(), "SetDACSetup 1 300");
}

TEST_F(MonitorDialog, FailedLinkCheckShowsTheTimeoutMessage)
{
    // Five link checks answering 3 end the attempt: KD is called five times, message 2 is shown
    // and measuring never starts.
    Link.Connections = {3, 3, 3, 3, 3};
    Dlg.btnStartClick();
    EXPECT_EQ(Messages, std::vector<int>{2});
    EXPECT_EQ(std::count(Link.Calls.begin(), Link.Calls.end(), "KD"), 5);
    EXPECT_EQ(std::find(Link.Calls.begin(), Link.Calls.end(), "SwitchAnalog 0"), Link.Calls.end());

    Messages.clear();
    Link.Connections = {0};
    // A failing GetSetup also reports message 2, not its own result 6.
    Link.SetupResult = 6;
    Dlg.btnStartClick();
    EXPECT_EQ(Messages, std::vector<int>{2});
}

TEST_F(MonitorDialog, FailedTimeHistoryStillRefreshesTheLabelsThenStops)
{
    Link.HistoryResult = 3;
    Dlg.btnStartClick();
    EXPECT_EQ(Messages, std::vector<int>{3});
    EXPECT_EQ(Dlg.lblMin->text(), "480");
    // Sample 5 stays 0 although TFakeMonitorLink wrote 5, so samples from a failed history read
    // are not taken over, while the labels from the same round are.
    EXPECT_EQ(Dlg.SampleValues[5], 0);
}

TEST_F(MonitorDialog, StartButtonFollowsTheDeviceOnlyWhileIdle)
{
    Link.Ready = false;
    Dlg.UpdateStartButton();
    EXPECT_FALSE(Dlg.btnStart->isEnabled());
    Link.Ready = true;
    Dlg.Running = true;
    Dlg.UpdateStartButton();
    EXPECT_FALSE(Dlg.btnStart->isEnabled());
    Dlg.Running = false;
    Dlg.UpdateStartButton();
    EXPECT_TRUE(Dlg.btnStart->isEnabled());
}

TEST_F(MonitorDialog, CloseDuringARunEndsTheLoopThenCloses)
{
    // Closing at the first read ends the loop after that read and then accepts the dialog.
    Link.Script = {[&] { Dlg.btnCloseClick(); }};
    Dlg.btnStartClick();
    EXPECT_EQ(std::count(Link.Calls.begin(), Link.Calls.end(), "GetMonitorData"), 1);
    EXPECT_EQ(Dlg.result(), QDialog::Accepted);
}

}  // namespace
