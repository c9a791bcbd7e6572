/*
 * Carries out the recorder setup actions. Each action asks for confirmation where recorded data
 * would be lost, wakes the recorder and sends its commands under a wait cursor. A nonzero result
 * code is reported through the result-message callback, and a success text through the prompts.
 * Commands that change the setup or reset the recorder are followed by ClearData only when they
 * succeed. LVDTPosition and BatteryText turn raw recorder values into the millimetre and percent
 * figures the user sees.
 */
#include "shell/recorder/setup_actions.h"

#include "comm/comm_lock.h"
#include "comm/frm_comm.h"
#include "platform/screen/wait_cursor.h"
#include "records/code_page_text.h"
#include "records/shown_text.h"

#include <QLocale>
#include <QThread>

#include <cmath>
#include <mutex>
#include <optional>

bool TCommSetupLink::IsRadio()
{
    return Comm.IsRadio();
}
int TCommSetupLink::GetSetup(TRecorderSetup& Setup)
{
    return Comm.GetSetup(Setup);
}
int TCommSetupLink::SetSetup(const TRecorderSetup& Setup)
{
    return Comm.SetSetup(Setup);
}
int TCommSetupLink::SetAdminSetup(const TRecorderSetup& Setup)
{
    return Comm.SetAdminSetup(Setup);
}
int TCommSetupLink::ClearData()
{
    return Comm.ClearData();
}
int TCommSetupLink::SaveSetupAsDefault()
{
    return Comm.SaveSetupAsDefault();
}
int TCommSetupLink::ResetToFactoryDefaults(std::uint8_t Sensors, std::uint8_t WindSensor)
{
    return Comm.ResetToFactoryDefaults(Sensors, WindSensor);
}
int TCommSetupLink::ResetToDefault()
{
    return Comm.ResetToDefault();
}
int TCommSetupLink::ClearBatteryUsage()
{
    return Comm.ClearBatteryUsage();
}
int TCommSetupLink::GetStatistics(TMatrixData& Matrix)
{
    return Comm.GetStatistics(Matrix);
}
int TCommSetupLink::GetVersionInfo(std::string& Release, std::string& SerialNumber, std::string& SerialSuffix)
{
    return Comm.GetVersionInfo(Release, SerialNumber, SerialSuffix);
}
int TCommSetupLink::SwitchAnalog(const std::string& Arg)
{
    return Comm.SwitchAnalog(Arg);
}
int TCommSetupLink::GetDateTime(TDateTime& DateTime)
{
    return Comm.GetDateTime(DateTime);
}
int TCommSetupLink::SetDateTime(TDateTime DateTime)
{
    return Comm.SetDateTime(DateTime);
}
int TCommSetupLink::FillSlowTimeHist(int TemperaturePlus20, std::uint16_t WindRaw, TDateTime Time,
                                     std::uint16_t ThirdChannel, std::uint16_t Spare)
{
    return Comm.FillSlowTimeHist(TemperaturePlus20, WindRaw, Time, ThirdChannel, Spare);
}
int TCommSetupLink::DoSingleMeasurement()
{
    return Comm.DoSingleMeasurement();
}
int TCommSetupLink::GetSimpleMonitorData(std::uint16_t& LVDTAmplitude, std::uint16_t& LVDTAbsolute,
                                         std::uint16_t& BridgeCorrected, std::uint16_t& BridgeRaw)
{
    return Comm.GetSimpleMonitorData(LVDTAmplitude, LVDTAbsolute, BridgeCorrected, BridgeRaw);
}
// Maps onto the form's ping wait counter; callers treat false as no thread counting the wait down.
bool TCommSetupLink::SetWaitCounter(std::uint16_t Seconds)
{
    return Comm.SetPingWaitCounter(Seconds);
}
// Blocks the calling thread; the monitor and single-measurement actions use it to pace their
// steps.
void TCommSetupLink::Sleep(int Milliseconds)
{
    QThread::msleep(static_cast<unsigned long>(Milliseconds));
}

// Interpolates linearly between two calibration points, each a raw bit value paired with a stored
// value scaled by 10/255 (255 gives 10.0). For example, values 51 and 204 give 2.0 and 8.0 at bits
// 1000 and 4000, a slope of 0.002, so raw 2500 gives 5.0. Results below zero are clamped to 0.
// Equal calibration bits would divide by zero, so the function returns false and leaves
// Millimetres unchanged.
bool LVDTPosition(const TRecorderSetup& Setup, std::uint16_t Raw, double& Millimetres)
{
    const double p0 = Setup.LVDTPosKalibValue[0] * 10.0 / 255.0;
    const double p1 = Setup.LVDTPosKalibValue[1] * 10.0 / 255.0;
    const int b0 = Setup.LVDTPosKalibBits[0], b1 = Setup.LVDTPosKalibBits[1];
    if (b0 == b1)
        return false;
    const double slope = (p1 - p0) / (b1 - b0);
    Millimetres = std::max(0.0, (Raw - b0) * slope + p0);
    return true;
}

QString BatteryText(std::uint32_t Capacity, std::uint32_t Used, bool AdminMode)
{
    // The remaining share of capacity is rounded to a whole percent: capacity 2000 with 500 used
    // gives 75 %. Used at or above capacity, including a capacity of zero, gives 0 % and never
    // divides. Admin mode appends the raw used count, as in "75 % (500)".
    const double percent = Capacity > Used ? (static_cast<double>(Capacity) - Used) * 100.0 / Capacity : 0.0;
    QString text = QStringLiteral("Remaining battery capacity: ") + QString::number(std::llround(percent)) +
                   QStringLiteral(" %");
    if (AdminMode)
        text += QStringLiteral(" (") + QString::number(Used) + ')';
    return text;
}

// Any answer other than Yes declines; the prompt text is read as Latin-1.
bool TSetupActions::Confirm(const char* Text)
{
    return Prompts.Question(QString::fromLatin1(Text), false) == TPromptAnswer::Yes;
}

// The code is narrowed to 16 bits for the callback; without a callback nothing is shown.
void TSetupActions::Message(int Code)
{
    if (Dialogs.ShowResultMessage)
        Dialogs.ShowResultMessage(static_cast<std::uint16_t>(Code));
}

// The wait cursor covers both the wake and the commands; a failed wake returns its code without
// running them.
int TSetupActions::Run(bool AllowAnyType, const std::function<int()>& Commands)
{
    TWaitCursor cursor;
    int code = Link.WakeRecorder(AllowAnyType);
    if (code == 0)
        code = Commands();
    return code;
}

// Zero shows the success text as information; any other code goes to the result message.
void TSetupActions::RunAndTell(bool AllowAnyType, const char* Success, const std::function<int()>& Commands)
{
    const int code = Run(AllowAnyType, Commands);
    if (code == 0)
        Prompts.Information(QString::fromLatin1(Success));
    else
        Message(code);
}

void TSetupActions::SetDateTime()
{
    // No wait cursor is held here, and the wake accepts any recorder type.
    int code = Link.WakeRecorder(true);
    TDateTime clock = 0;
    if (code == 0) {
        code = Link.GetDateTime(clock);
        // Code 3 from the clock read is not reported as a failure: the user is told the date/time
        // is invalid, and the editor starts from Dialogs.Now() instead.
        if (code == 3) {
            Prompts.Information(QStringLiteral("Invalid date/time"));
            clock = Dialogs.Now();
            code = 0;
        }
    }
    if (code != 0) {
        Message(code);
        return;
    }
    if (!Dialogs.EditClock(clock))
        return;
    // The result of the set goes to Message even when it is zero.
    Message(Link.SetDateTime(clock));
}

void TSetupActions::SetParameters()
{
    TRecorderSetup setup;
    // Reading and sending are two separate Run calls, each with its own wake, because the edit
    // dialog and the confirmation come between them.
    const int code = Run(false, [&] { return Link.GetSetup(setup); });
    if (code != 0) {
        Message(code);
        return;
    }
    if (!Dialogs.EditParameters(setup))
        return;
    if (!Confirm("All recorded data will be deleted,\rwhen sending the setup to the recorder!\rContinue?"))
        return;
    // ClearData runs only after SetSetup succeeds, and the first nonzero code is the one shown.
    Message(Run(false, [&] {
        const int r = Link.SetSetup(setup);
        return r != 0 ? r : Link.ClearData();
    }));
}

void TSetupActions::RecorderConfiguration()
{
    TRecorderSetup setup;
    int code = 0;
    {
        TWaitCursor cursor;
        // Any wake failure is reported as code 2, not as the wake's own code.
        code = Link.WakeRecorder(true) != 0 ? 2 : Link.GetSetup(setup);
    }
    if (code != 0) {
        Message(code);
        return;
    }
    if (!Dialogs.EditConfiguration(setup))
        return;
    if (!Confirm("All recorded data will be deleted\rand the current recorder setup will be used as default "
                 "setup,\rwhen sending the configuration to the recorder!\rContinue?"))
        return;
    // The admin setup is sent without another wake, under a new wait cursor; ClearData follows
    // only on success.
    TWaitCursor cursor;
    code = Link.SetAdminSetup(setup);
    if (code == 0)
        code = Link.ClearData();
    Message(code);
}

void TSetupActions::SaveCurrentSetupAsDefault()
{
    if (!Confirm("Are you sure that you want\rto save the curent setup as default?"))
        return;
    RunAndTell(true, "Current setup saved as default.", [&] { return Link.SaveSetupAsDefault(); });
}

void TSetupActions::ResetToFactoryDefaults()
{
    TResetPresets choice = Dialogs.ReadResetPresets();
    if (!Dialogs.ResetOptions(choice))
        return;
    // Kept before any recorder traffic, so that the next reset offers the same choice.
    Dialogs.WriteResetPresets(choice);
    // TSic306 adds 128 to the bridge choice within one byte, so bridge 2 with TSic306 sends 130.
    const auto bridge = static_cast<std::uint8_t>(choice.Bridge + (choice.TSic306 ? 128 : 0));
    const auto wind = static_cast<std::uint8_t>(choice.Wind);
    RunAndTell(true, "Initial recorder reset done.", [&] {
        const int r = Link.ResetToFactoryDefaults(bridge, wind);
        return r != 0 ? r : Link.ClearData();
    });
}

void TSetupActions::ResetRecorder()
{
    if (!Confirm("Are you sure that you want\rto reset the recorder to\rthe factory defaults?"))
        return;
    // ClearData follows the reset only when the reset succeeds.
    RunAndTell(true, "Recorded reset to\rthe factory defaults", [&] {
        const int r = Link.ResetToDefault();
        return r != 0 ? r : Link.ClearData();
    });
}

void TSetupActions::DataClear()
{
    if (!Confirm("All recorded data will be cleared\rfrom the recorder!\rContinue?"))
        return;
    RunAndTell(true, "Data deleted.", [&] { return Link.ClearData(); });
}

void TSetupActions::ResetBattery()
{
    if (!Confirm("Did you replace the batteries?"))
        return;
    RunAndTell(true, "Battery capacity was reset.", [&] { return Link.ClearBatteryUsage(); });
}

void TSetupActions::BatteryInfo()
{
    TRecorderSetup setup;
    TMatrixData statistics;
    // The setup supplies the battery capacity and the statistics supply the used count; a failed
    // setup read skips the statistics.
    const int code = Run(true, [&] {
        const int r = Link.GetSetup(setup);
        return r != 0 ? r : Link.GetStatistics(statistics);
    });
    if (code != 0) {
        Message(code);
        return;
    }
    Prompts.Information(BatteryText(setup.BatteryCapacity, statistics.BatteryUsed, AdminMode));
}

void TSetupActions::RecorderInfo()
{
    // Only the wake runs under the wait cursor; the version read follows without it.
    int code = 0;
    {
        TWaitCursor cursor;
        code = Link.WakeRecorder(true);
    }
    std::string release, serial, suffix;
    if (code == 0)
        code = Link.GetVersionInfo(release, serial, suffix);
    if (code != 0) {
        Message(code);
        return;
    }
    // The serial number, suffix and release are converted from the recorder's code page before
    // display.
    Prompts.Information(QStringLiteral("Serial number: ") + ShownText(FromCodePage(serial)) + ' ' +
                        ShownText(FromCodePage(suffix)) + '\r' + QStringLiteral("Release: ") +
                        ShownText(FromCodePage(release)));
}

void TSetupActions::SwitchAnalog(bool On)
{
    // Only a failure is reported; a successful switch shows no text.
    const int code = Run(true, [&] { return Link.SwitchAnalog(On ? "1" : "0"); });
    if (code != 0)
        Message(code);
}

void TSetupActions::FillSlowTimeHistory()
{
    if (!Confirm("Fill slow time history with test data?"))
        return;
    // The test data are 600 entries spaced 2/3 apart, starting at Dialogs.Now() - 500, so the last
    // (k = 599) lands at start + 399.33. The channel values cycle with k: k % 55, k % 891 and 200
    // + k % 601.
    const TDateTime start = Dialogs.Now() - 500;
    Message(Run(false, [&] {
        int r = 0;
        {
            // The comm lock is held for the whole fill loop, which stops at the first nonzero
            // code. Battery usage is cleared afterwards only if every fill succeeded.
            std::lock_guard lock(CommLock());
            for (int k = 0; k < 600 && r == 0; ++k)
                r = Link.FillSlowTimeHist(k % 55, static_cast<std::uint16_t>(k % 891), start + k * 2.0 / 3.0,
                                          static_cast<std::uint16_t>(200 + k % 601), 64);
        }
        return r != 0 ? r : Link.ClearBatteryUsage();
    }));
}

void TSetupActions::DoSingleMeasurement()
{
    std::optional<TWaitCursor> cursor(std::in_place);
    TRecorderSetup setup;
    int code = Link.WakeRecorder(false);
    if (code == 0)
        code = Link.GetSetup(setup);
    if (code != 0) {
        cursor.reset();
        Message(code);
        return;
    }
    // The wait in seconds is the setup's duration plus ExtraWaitTime, narrowed to 16 bits; a
    // duration of 60 plus 10 gives 70.
    const auto wait = static_cast<std::uint16_t>(setup.Duration + ExtraWaitTime);
    const bool radio = Link.IsRadio();
    const bool counted = Link.SetWaitCounter(wait);
    // On the radio the keep-alive thread cannot listen for the end; without a thread nobody
    // counts down. Then the measurement timer closes the box after the wait.
    const bool timed = radio || !counted;
    if (timed)
        Dialogs.MeasurementTimer(wait);
    // A one-second pause separates arming the wait from the measurement command.
    Link.Sleep(1000);
    code = Link.DoSingleMeasurement();
    if (code != 0) {
        // The recorder is not measuring: a wait box and then "Single measurement completed" would
        // claim a measurement that never began. The keep-alive thread goes back to its polls.
        if (counted)
            Link.SetWaitCounter(0);
        if (timed)
            Dialogs.MeasurementTimer(-1);
        cursor.reset();
        Message(code);
        return;
    }
    // The wait dialog runs in timed mode when the timer was armed; its result decides the outcome
    // only when the link is not the radio.
    const bool done = Dialogs.WaitForMeasurement(timed);
    cursor.reset();
    // On the radio, the link must be reconnected after the measurement, and a failed reconnect
    // ends the action with its code. Otherwise, a wait that did not finish is reported as code 2.
    if (radio) {
        code = Dialogs.Reconnect();
        if (code != 0) {
            Message(code);
            return;
        }
    } else if (!done) {
        Message(2);
        return;
    }
    if (Confirm("Single measurement completed\rWould you like to read\rout the recorded data?"))
        Dialogs.ReadOutNow();
}

// A failed wake, setup read or analog switch-on ends the monitor without a message and before the
// box opens.
void TSetupActions::MonitorLVDTPosition(TLVDTMonitorBox& Box)
{
    TRecorderSetup setup;
    {
        TWaitCursor cursor;
        int code = Link.WakeRecorder(true);
        if (code == 0)
            code = Link.GetSetup(setup);
        if (code == 0)
            code = Link.SwitchAnalog("1");
        if (code != 0)
            return;
    }
    TWaitCursor cursor;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    Box.Open();
    // lastRead holds the outcome of the final poll; the analog output is switched off only when
    // that read succeeded.
    bool lastRead = true;
    while (!Box.Cancelled()) {
        std::uint16_t amplitude = 0, absolute = 0, corrected = 0, raw = 0;
        // The position sensor's reading is the first word of the reply.
        lastRead = Link.GetSimpleMonitorData(amplitude, absolute, corrected, raw) == 0;
        if (lastRead) {
            double mm = 0;
            if (LVDTPosition(setup, absolute, mm)) {
                // Positions from 4 to 6 count as valid. The bar shows the position as a percentage
                // of 10, so 5.0 gives 50. Without usable calibration, the box shows a dash and an
                // empty bar.
                const bool valid = mm >= 4 && mm <= 6;
                Box.Show(locale.toString(mm, 'f', 1) + QStringLiteral("mm"),
                         valid ? QStringLiteral("Position is valid") : QStringLiteral("Position is NOT valid"),
                         static_cast<int>(std::lround(mm / 10 * 100)), !valid);
            } else {
                Box.Show(QStringLiteral("-"), QStringLiteral("Position is NOT valid"), 0, true);
            }
        }
        // Polls every half second until Cancel; a failed read leaves the box showing what it
        // showed before.
        Link.Sleep(500);
    }
    if (lastRead)
        Link.SwitchAnalog("0");
    Box.Close();
}
