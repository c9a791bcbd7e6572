/*
 * Builds the text commands that write a setup to the recorder. Each builder turns TRecorderSetup
 * fields into fixed-width decimal fields after a "KD" head, converting micrometres, hertz, metres
 * per second and times back to raw recorder units with the inverse of the decoder's conversions.
 * Every fallible builder clears Command first and sets it only on success, so a refused setup
 * leaves it empty with result 3.
 */
#include "comm/setup_commands.h"

#include "comm/result_codes.h"
#include "records/date_time.h"
#include "records/number_text.h"
#include "records/text_padding.h"

#include <cmath>

namespace {

// Nearest integer, halves to the even neighbour (the default rounding mode).
double RoundEven(double Value) { return std::nearbyint(Value); }

std::string Digits(unsigned long long Value, int Width) { return PadLeft(std::to_string(Value), '0', Width); }

// A text field: the characters, then zero bytes up to Width.
std::string TextField(const std::string& Text, int Width) { return PadRight(Text, '\0', Width); }

// The low 8 bits of an integral value, also for values far beyond the integer range.
unsigned LowByte(double Integral)
{
    // fmod keeps the dividend's sign, so a negative rest is moved up: -1 gives 255, 300 gives 44.
    double Rest = std::fmod(Integral, 256.0);
    if (Rest < 0)
        Rest += 256.0;
    return static_cast<unsigned>(Rest);
}

// A class table's lower limit, then its first Count bounds, each converted to at least four digits.
template <class TConvert, std::size_t N>
bool AppendClassLimits(std::string& Text, double Min, const std::array<double, N>& Bounds, int Count,
                       TConvert Convert)
{
    double Raw = 0;
    // The first failed conversion stops the append; callers then drop the partial text.
    if (!Convert(Min, Raw))
        return false;
    Text += AtLeastDigits(Raw, 4);
    for (int i = 0; i < Count; ++i) {
        if (!Convert(Bounds[static_cast<std::size_t>(i)], Raw))
            return false;
        Text += AtLeastDigits(Raw, 4);
    }
    return true;
}

}  // namespace

bool AmplitudeToDigits(const TRecorderSetup& Setup, double Value, double& Digits)
{
    // The decoder's scale inverted: 240 µm gives 99.84, rounded to 100 digits.
    double Factor = 832.0 / 2000.0;
    if (Setup.FastChannel == 4) {
        const double Bits = static_cast<double>(Setup.BridgeKalibBits[2]) - Setup.BridgeKalibBits[0];
        const double Units = static_cast<double>(Setup.BridgeKalibValue[2]) - Setup.BridgeKalibValue[0];
        // Equal or unusable calibration values give no factor; equal raw bits give factor 0, so
        // every amplitude becomes 0 digits.
        if (Units == 0 || !std::isfinite(Units))
            return false;
        Factor = std::fabs(Bits / Units);
    }
    const double Raw = RoundEven(Value * Factor);
    if (!std::isfinite(Value) || !std::isfinite(Raw))
        return false;
    Digits = Raw;
    return true;
}

bool FrequencyToPeriod(double Hz, double& PeriodMs)
{
    if (!std::isfinite(Hz))
        return false;
    // Below 0.2 Hz, 0 and negatives included, the period is 5000 ms; periods are held within
    // 5..5000, so 333.3 Hz (3 ms) is sent as 5.
    if (Hz < 0.2)
        Hz = 0.2;
    const double Period = RoundEven(1000.0 / Hz);
    PeriodMs = Period < 5 ? 5 : Period > 5000 ? 5000 : Period;
    return true;
}

bool WindToRaw(double MetresPerSecond, double& Raw)
{
    // 1.4 m/s gives raw 7.
    const double Value = RoundEven(MetresPerSecond * 5.0);
    if (!std::isfinite(Value))
        return false;
    Raw = Value;
    return true;
}

bool DateTimeToUnixSeconds(TDateTime Value, std::uint32_t& Seconds)
{
    const auto MSecs = UnixMSecsOf(Value);
    // A time UnixMSecsOf cannot convert is refused.
    if (!MSecs)
        return false;
    // The second the time lies in, as the clock command and every text count it: the time is rounded
    // to the millisecond once, then its milliseconds are cut.
    const auto Total = static_cast<std::int64_t>(std::floor(static_cast<double>(*MSecs) / 1000.0));
    // Floor, not truncation: -1500 ms lies in second -2; the cast keeps the count's low 32 bits.
    Seconds = static_cast<std::uint32_t>(static_cast<std::uint64_t>(Total));
    return true;
}

std::string AtLeastDigits(double Integral, int Width)
{
    // The sign goes before the padding: -5 at width 4 gives "-0005".
    const bool Negative = Integral < 0;
    const std::string Text = PadLeft(FloatToStrFixedC(std::fabs(Integral), 0), '0', Width);
    return Negative ? "-" + Text : Text;
}

std::string FixedPointText(double Value)
{
    const std::string Magnitude = FloatToStrFixedC(std::fabs(Value), 3);
    // A value that rounds to zero is written without a sign.
    if (Value < 0 && Magnitude != "0.000")
        return "-" + PadLeft(Magnitude, '0', 9);
    // Ten characters, three decimals: 2.25 gives "000002.250", -1.5 gives "-0001.500", -0.0004
    // gives "000000.000".
    return PadLeft(Magnitude, '0', 10);
}

int BuildClassesCommand(const TRecorderSetup& Setup, std::string& Command)
{
    Command.clear();
    // Counts are checked first so AppendClassLimits reads only inside the bound arrays.
    if (Setup.NAmpli > MaxAmpliClasses || Setup.NFreq > MaxFreqClasses)
        return rcIncorrectData;
    // "KDA", the amplitude class count in two digits, the lower limit and bounds in digits, then
    // the same for frequencies, sent as periods in ms.
    std::string Text = "KDA" + Digits(Setup.NAmpli, 2);
    const auto Amplitude = [&Setup](double Value, double& Raw) { return AmplitudeToDigits(Setup, Value, Raw); };
    if (!AppendClassLimits(Text, Setup.MinAmpli, Setup.AmpliBounds, Setup.NAmpli, Amplitude))
        return rcIncorrectData;
    Text += Digits(Setup.NFreq, 2);
    if (!AppendClassLimits(Text, Setup.MinFreq, Setup.FreqBounds, Setup.NFreq, FrequencyToPeriod))
        return rcIncorrectData;
    Command = std::move(Text);
    return rcOk;
}

int BuildWindClassCommand(const TRecorderSetup& Setup, std::string& Command)
{
    Command.clear();
    // Same bound check as for the classes; wind limits go in raw steps of 0.2 m/s.
    if (Setup.NWind > MaxWindClasses)
        return rcIncorrectData;
    std::string Text = "KDW" + Digits(Setup.NWind, 2);
    if (!AppendClassLimits(Text, Setup.MinWind, Setup.WindBounds, Setup.NWind, WindToRaw))
        return rcIncorrectData;
    Command = std::move(Text);
    return rcOk;
}

int BuildSetupDetailsCommand(const TRecorderSetup& Setup, std::string& Command)
{
    Command.clear();
    double Hysteresis = 0;
    double TimeHistHyst = 0;
    std::uint32_t Begin = 0;
    std::uint32_t End = 0;
    // Both hystereses pass through the amplitude scale and both times must convert to Unix
    // seconds, or nothing is built.
    if (!AmplitudeToDigits(Setup, Setup.Hysteresis, Hysteresis) ||
        !AmplitudeToDigits(Setup, Setup.TimeHistHyst, TimeHistHyst) ||
        !DateTimeToUnixSeconds(Setup.BeginTime, Begin) || !DateTimeToUnixSeconds(Setup.EndTime, End))
        return rcIncorrectData;
    unsigned HysteresisByte = LowByte(Hysteresis);
    if (HysteresisByte > 99)
        HysteresisByte = 99;  // the field has two digits
    // Widths: duration 3, hysteresis 2, cycle count 4, begin and end 10 each, which holds any
    // 32-bit second count, time-history duration 3 and its hysteresis 3.
    Command = "KDC" + Digits(Setup.Duration, 3) + Digits(HysteresisByte, 2) + Digits(Setup.CycleCount, 4) +
              Digits(Begin, 10) + Digits(End, 10) + Digits(Setup.TimeHistoryDuration, 3) +
              Digits(LowByte(TimeHistHyst), 3);
    return rcOk;
}

int BuildAdminSetupCommand(const TRecorderSetup& Setup, std::string& Command)
{
    Command.clear();
    const float Floats[] = {Setup.BridgeMinValue, Setup.BridgeMaxValue, Setup.BridgeKalibValue[0],
                            Setup.BridgeKalibValue[1], Setup.BridgeKalibValue[2]};
    // Every float written by FixedPointText must be finite; one that is not refuses the command.
    for (float Value : Floats)
        if (!std::isfinite(Value))
            return rcIncorrectData;
    // Fields follow one another without separators, so each width here fixes where the next field
    // starts.
    std::string Text = "KDB";
    Text += std::to_string(Setup.FastChannel);
    Text += std::to_string(Setup.SlowChannel);
    Text += FixedPointText(Setup.BridgeMinValue);
    Text += FixedPointText(Setup.BridgeMaxValue);
    for (auto Bits : Setup.BridgeKalibBits)
        Text += Digits(Bits, 4);
    for (auto Value : Setup.BridgeKalibValue)
        Text += FixedPointText(Value);
    for (auto Bits : Setup.LVDTPosKalibBits)
        Text += Digits(Bits, 4);
    for (auto Value : Setup.LVDTPosKalibValue)
        Text += Digits(Value, 3);
    Text += Digits(Setup.NumOfTimeHists, 4);
    Text += std::to_string(Setup.CircularBuffer);
    Text += std::to_string(Setup.WindSensor);
    Text += std::to_string(Setup.InternalTemprActive);
    Text += std::to_string(Setup.DebugMode);
    Text += Digits(Setup.CycleTimeBase, 2);
    Text += Digits(Setup.RadioListenDuration, 3);
    Text += Digits(Setup.RadioTimeout, 3);
    Text += Digits(Setup.RadioListenDelay, 3);
    Text += Digits(Setup.DACValue, 4);
    Text += std::to_string(Setup.DACActive);
    Text += Digits(Setup.BatteryCapacity, 10);
    Text += Digits(Setup.WaitForAnalog, 5);
    Text += TextField(Setup.SerialNumber.str(), 9);
    Text += TextField(Setup.ProductCode.str(), 7);
    Text += TextField(Setup.BridgeUnit.str(), 5);
    Text += TextField(Setup.SlowName.str(), 19);
    Command = std::move(Text);
    return rcOk;
}

int BuildDateTimeCommand(TDateTime Value, std::string& Command)
{
    Command.clear();
    const auto Split = SplitDateTime(Value);
    // A value SplitDateTime cannot split is refused.
    if (!Split)
        return rcIncorrectData;
    // The recorder's clock is set to the minute the time lies in; its seconds are cut.
    const std::chrono::year_month_day Date = CalendarDate(Split->Day);
    // 14:37:59 is 52,679,000 ms into the day, minute 877, sent as "1437"; the seconds are dropped.
    const std::int64_t Minute = Split->MSecOfDay / 60'000;
    const auto Year = static_cast<unsigned>(static_cast<int>(Date.year()));  // 1 .. 9999
    // Day first: "KDT", then DD MM YYYY hh mm.
    Command = "KDT" + Digits(static_cast<unsigned>(Date.day()), 2) + Digits(static_cast<unsigned>(Date.month()), 2) +
              Digits(Year, 4) + Digits(Minute / 60, 2) + Digits(Minute % 60, 2);
    return rcOk;
}

std::string BuildDACCommand(const TRecorderSetup& Setup)
{
    // The DAC value in four digits, then the active flag as to_string writes it.
    return "KDD" + Digits(Setup.DACValue, 4) + std::to_string(Setup.DACActive);
}

std::string BuildFactoryResetCommand(std::uint8_t Sensors, std::uint8_t WindSensor)
{
    // Plain decimals separated by spaces: sensors 3 and wind sensor 1 give "KDaa 3 1".
    return "KDaa " + std::to_string(Sensors) + " " + std::to_string(WindSensor);
}
