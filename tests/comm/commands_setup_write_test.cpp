// Setup write commands: the exact request texts built from a record, the refusal of values without a
// raw form before anything is sent, and the round trip through the simulated recorder into a read.
#include "comm/result_codes.h"
#include "comm/setup_commands.h"
#include "link_fixture.h"
#include "records/calibration.h"

#include <clocale>
#include <cmath>
#include <limits>

namespace {


// The command texts the recorder received, without their CRC digits.
std::vector<std::string> Commands(TSimDevice& Device)
{
    // The last four characters of each request line are dropped; a line shorter than four
    // characters makes size() - 4 wrap round, so substr returns the whole line.
    std::vector<std::string> Out;
    for (const auto& Line : Device.Requests())
        Out.push_back(Line.substr(0, Line.size() - 4));
    return Out;
}

// FastChannel 2 gives the amplitude scale the class cases below rely on: 0.416 digits per µm, so
// 100 µm becomes 41.6, rounded to 42.
TRecorderSetup AmplitudeSetup(std::uint8_t FastChannel = 2)
{
    TRecorderSetup S;
    S.FastChannel = FastChannel;
    return S;
}

// FastChannel 4, calibration points (100 raw, 0) and (900 raw, 80): 10 digits per unit.
TRecorderSetup BridgeSetup()
{
    TRecorderSetup S;
    S.FastChannel = 4;
    S.BridgeKalibBits = {100, 500, 900};
    S.BridgeKalibValue = {0.0f, 40.0f, 80.0f};
    return S;
}

// A named setup and the exact text BuildClassesCommand must write for it; the name tags each
// failing expectation.
struct TTextCase {
    const char* Name;
    TRecorderSetup Setup;
    std::string Expected;
};

// Layout, traced on "KDA020042008301250102000100": "KDA", two-digit NAmpli "02", NAmpli + 1
// amplitude fields of four digits ("0042" "0083" "0125"), two-digit NFreq "01", then NFreq + 1
// period fields of four digits ("0200" "0100").
TEST(CommandsSetupWrite, ClassTablesAreSentAsFixedDigitFields)
{
    std::vector<TTextCase> Cases;
    {
        // 100 µm x 0.416 = 41.6 -> 42, 200 -> 83.2 -> 83, 300 -> 124.8 -> 125.
        TRecorderSetup S = AmplitudeSetup();  // 0.416 digits per µm
        S.NAmpli = 2, S.MinAmpli = 100, S.AmpliBounds[0] = 200, S.AmpliBounds[1] = 300;
        // Frequencies go out as periods of 1000 / f: 5 Hz -> 200 and 10 Hz -> 100.
        S.NFreq = 1, S.MinFreq = 5, S.FreqBounds[0] = 10;
        Cases.push_back({"example", S, "KDA020042008301250102000100"});
    }
    {
        // Periods: 0.1 Hz below the floor -> 5000; 250 Hz -> 4 raised to 5; 0.2 Hz -> 5000;
        // 3 Hz -> 333.3 -> 333; 80 Hz -> 12.5 -> 12 and 16 Hz -> 62.5 -> 62 (halves to even).
        TRecorderSetup S = AmplitudeSetup();
        // With no amplitude classes, only the field of the minimum is written ("0000").
        S.NAmpli = 0, S.MinAmpli = 0;
        S.NFreq = 5, S.MinFreq = 0.1;
        S.FreqBounds[0] = 250, S.FreqBounds[1] = 0.2, S.FreqBounds[2] = 3, S.FreqBounds[3] = 80, S.FreqBounds[4] = 16;
        // The adjacent literals join into one string; the split only shows the field boundaries.
        Cases.push_back({"period limits", S, "KDA" "00" "0000" "05" "5000" "0005" "5000" "0333" "0012" "0062"});
    }
    {
        // Bridge with 2 digits per unit: 1.25 -> 2.5 -> 2, 1.75 -> 3.5 -> 4; 30000 -> written in full.
        TRecorderSetup S;
        // FastChannel 4 scales by the bridge calibration; raw 0 to 1000 over 0 to 500 units gives
        // 2 digits per unit.
        S.FastChannel = 4, S.BridgeKalibBits = {0, 0, 1000}, S.BridgeKalibValue = {0.0f, 0.0f, 500.0f};
        // 30000 x 2 = 60000 needs five characters, and the field widens rather than being cut to
        // four.
        S.NAmpli = 3, S.MinAmpli = 1.25, S.AmpliBounds[0] = 1.75, S.AmpliBounds[1] = 30000, S.AmpliBounds[2] = 0;
        // NFreq 0 still writes its count "00" and the minimum period, 1000 / 5 = "0200".
        S.NFreq = 0, S.MinFreq = 5;
        Cases.push_back({"bridge halves and width", S, "KDA" "03" "0002" "0004" "60000" "0000" "00" "0200"});
    }
    {
        // Falling calibration: |(100 - 900) / (80 - 0)| = 10 digits per unit.
        TRecorderSetup S = BridgeSetup();
        // The raw points now fall as the values rise; only the size of the slope counts, so 5 ->
        // 50 and 12.34 -> 123.4 -> 123, as in the rising case.
        S.BridgeKalibBits = {900, 500, 100};
        S.NAmpli = 1, S.MinAmpli = 5, S.AmpliBounds[0] = 12.34;
        S.NFreq = 0, S.MinFreq = 5;
        Cases.push_back({"falling calibration", S, "KDA" "01" "0050" "0123" "00" "0200"});
    }
    // Each case writes into a fresh string, so text left over from an earlier case cannot hide a
    // failure.
    for (const auto& C : Cases) {
        std::string Text;
        EXPECT_EQ(BuildClassesCommand(C.Setup, Text), rcOk) << C.Name;
        EXPECT_EQ(Text, C.Expected) << C.Name;
    }
}

// Wind fields use 5 digits per m/s; details fields follow the layout traced in the cases below.
TEST(CommandsSetupWrite, WindClassesAndDetails)
{
    struct TCase {
        const char* Name;
        TRecorderSetup Setup;
        bool Details;
        std::string Expected;
    };
    std::vector<TCase> Cases;
    {
        TRecorderSetup S;
        // 1.0 m/s x 5 = "0005", 2.6 x 5 = 13 -> "0013".
        S.NWind = 1, S.MinWind = 1.0, S.WindBounds[0] = 2.6;
        Cases.push_back({"wind example", S, false, "KDW0100050013"});
        // Halves go to the even neighbour: 0.5 x 5 = 2.5 -> 2 and 1.5 x 5 = 7.5 -> 8; the third
        // field is WindBounds[1].
        S.NWind = 2, S.MinWind = 0.5, S.WindBounds[0] = 1.5, S.WindBounds[1] = 0;  // 2.5 -> 2, 7.5 -> 8
        Cases.push_back({"wind halves", S, false, "KDW" "02" "0002" "0008" "0000"});
        // With no wind classes only the count and the minimum remain.
        S.NWind = 0, S.MinWind = 0;
        Cases.push_back({"no wind classes", S, false, "KDW" "00" "0000"});
    }
    {
        TRecorderSetup S = AmplitudeSetup();
        // "KDC" then Duration "002", Hysteresis 31 x 0.416 = 12.9 -> "13" in two digits,
        // CycleCount "0060", begin and end as ten-digit Unix seconds, TimeHistoryDuration "004"
        // and TimeHistHyst "021".
        S.Duration = 2, S.Hysteresis = 31, S.CycleCount = 60;
        S.BeginTime = UnixEpochDays + 1000000000.0 / 86400.0;  // 9 September 2001 01:46:40
        S.EndTime = UnixEpochDays;
        S.TimeHistoryDuration = 4, S.TimeHistHyst = 50;  // 20.8 -> 21
        Cases.push_back({"details example", S, true, "KDC00213006010000000000000000000004021"});
        // The two-digit hysteresis field holds at most 99; every larger rounded value is written
        // as 99.
        S.Hysteresis = 255;  // 106 digits: capped
        Cases.push_back({"hysteresis 106 digits", S, true, "KDC00299006010000000000000000000004021"});
        S.Hysteresis = 238;  // 99.008 -> 99, just inside
        Cases.push_back({"hysteresis 99 digits", S, true, "KDC00299006010000000000000000000004021"});
        S.Hysteresis = 235;  // 97.76 -> 98
        Cases.push_back({"hysteresis 98 digits", S, true, "KDC00298006010000000000000000000004021"});
        S.Hysteresis = 240;  // 99.84 -> 100, above the field
        Cases.push_back({"hysteresis 100 digits", S, true, "KDC00299006010000000000000000000004021"});
    }
    {
        // 10 digits per unit: 30 -> 300, of which the low 8 bits 44 go out; a day before 1970 is
        // -86400 s, written as its low 32 bits.
        TRecorderSetup S = BridgeSetup();
        // Bridge scale, 10 digits per unit: Hysteresis and TimeHistHyst 30 -> 300 -> low byte 44,
        // written "44" and "044", so the low byte is taken before the cap of 99 applies.
        S.Duration = 255, S.Hysteresis = 30, S.CycleCount = 9999;
        // One day before the epoch is -86400 s -> 2^32 - 86400 = 4294880896; half a day is 43200
        // s.
        S.BeginTime = UnixEpochDays - 1, S.EndTime = UnixEpochDays + 0.5;
        S.TimeHistoryDuration = 0, S.TimeHistHyst = 30;
        Cases.push_back({"low bytes and times", S, true, "KDC" "255" "44" "9999" "4294880896" "0000043200" "000" "044"});
    }
    for (const auto& C : Cases) {
        std::string Text;
        // Details selects the details builder; otherwise the case tests the wind builder.
        const int Result = C.Details ? BuildSetupDetailsCommand(C.Setup, Text) : BuildWindClassCommand(C.Setup, Text);
        EXPECT_EQ(Result, rcOk) << C.Name;
        EXPECT_EQ(Text, C.Expected) << C.Name;
    }
}

// Every admin field is set to a value with a known text, so that both locale runs of the record
// test compare against one expected string.
TRecorderSetup AdminSetup()
{
    TRecorderSetup S;
    S.FastChannel = 4, S.SlowChannel = 1;
    S.BridgeMinValue = -12.5f, S.BridgeMaxValue = 250.0f;
    S.BridgeKalibBits = {100, 500, 900};
    S.BridgeKalibValue = {0.0f, 40.0f, 80.0f};
    S.LVDTPosKalibBits = {1000, 3000};
    S.LVDTPosKalibValue = {10, 30};
    S.NumOfTimeHists = 300, S.CircularBuffer = 1, S.WindSensor = 2, S.InternalTemprActive = 1, S.DebugMode = 0;
    S.CycleTimeBase = 2, S.RadioListenDuration = 3, S.RadioTimeout = 30, S.RadioListenDelay = 5;
    S.DACValue = 2048, S.DACActive = 1, S.BatteryCapacity = 250000, S.WaitForAnalog = 250;
    S.SerialNumber = "04711";
    S.ProductCode = "RM";
    S.BridgeUnit = "mm";
    S.SlowName = "Temperature";
    return S;
}

TEST(CommandsSetupWrite, ConfigurationRecordIsFixedWidthWithZeroBytes)
{
    // Fields in order: channels, bridge minimum and maximum as fixed point, three bridge raw
    // points (four digits), three bridge values, two LVDT raw points, two three-digit LVDT values,
    // counts and flags, battery capacity in ten digits, WaitForAnalog in five digits; then the
    // serial, product code, unit and slow name, each padded with zero bytes to 9, 7, 5 and 19.
    const std::string Want = std::string("KDB" "4" "1" "-00012.500" "000250.000" "0100" "0500" "0900" "000000.000"
                                         "000040.000" "000080.000" "1000" "3000" "010" "030" "0300" "1" "2" "1" "0"
                                         "02" "003" "030" "005" "2048" "1" "0000250000" "00250") +
                             "04711" + std::string(4, '\0') + "RM" + std::string(5, '\0') + "mm" + std::string(3, '\0') +
                             "Temperature" + std::string(8, '\0');
    std::string Text;
    ASSERT_EQ(BuildAdminSetupCommand(AdminSetup(), Text), rcOk);
    // The 120 digit characters plus the 40 characters of padded text make 160.
    EXPECT_EQ(Text.size(), 160u);
    EXPECT_EQ(Text, Want);

    // The user's locale does not reach the fixed-point fields.
    const char* Old = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied first because a later setlocale call may overwrite the string that Old
    // points to.
    const std::string Saved = Old ? Old : "C";
    // A German numeric locale uses a comma as its decimal separator; if neither name is installed,
    // the comparison is skipped rather than failed.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE")) {
        std::string Localised;
        EXPECT_EQ(BuildAdminSetupCommand(AdminSetup(), Localised), rcOk);
        EXPECT_EQ(Localised, Want);
    }
    // The previous numeric locale is restored so that later tests in the process are not affected.
    std::setlocale(LC_NUMERIC, Saved.c_str());
}

// Fixed point: at least ten characters with three decimals; the integer part pads with zeros, a
// minus sign takes one of its places, and wider values grow the field instead of being cut.
TEST(CommandsSetupWrite, FixedPointFields)
{
    const struct {
        double Value;
        const char* Text;
    } Cases[] = {
        {-12.5, "-00012.500"},    {250.0, "000250.000"},     {0.0, "000000.000"},  {-0.0004, "000000.000"},
        {0.0015, "000000.002"},    {999999.999, "999999.999"},
        {1234567.5, "1234567.500"}, {-123456.25, "-123456.250"}, {-99999.5, "-99999.500"},
    };
    // -0.0004 rounds to zero and loses its minus sign; 1234567.5 and -123456.25 show the widening
    // to eleven characters.
    for (const auto& C : Cases)
        EXPECT_EQ(FixedPointText(C.Value), C.Text) << C.Value;
}

// The time is rounded to the millisecond and then floored to its whole second; results before 1970
// wrap modulo 2^32, so -0.5 s floors to -1 and gives 0xFFFFFFFF.
TEST(CommandsSetupWrite, RecorderSecondsAreTheSecondTheTimeLiesIn)
{
    // Turns seconds since 1970 into TDateTime days.
    const auto Second = [](double Seconds) { return UnixEpochDays + Seconds / 86400.0; };
    const struct {
        TDateTime Value;
        std::uint32_t Seconds;
    } Cases[] = {
        {UnixEpochDays, 0},
        {Second(1.5), 1},
        {Second(2.9996), 3},              // 3.000 s once rounded to the millisecond
        {Second(-0.5), 0xFFFFFFFFu},      // 1969-12-31 23:59:59.5
        {45000.99999999, 1678924799u},    // 2023-03-15 23:59:59.999
        {UnixSecondsToDateTime(4000000000u), 4000000000u},
        // 1899-12-29 06:00: 25,570 days less 6 hours before 1970, the low 32 bits.
        {-1.25, static_cast<std::uint32_t>(-(25570LL * 86400 - 6 * 3600))},
    };
    for (const auto& C : Cases) {
        // 7 stands in the output beforehand so that a call that did not write would show.
        std::uint32_t Seconds = 7;
        EXPECT_TRUE(DateTimeToUnixSeconds(C.Value, Seconds)) << C.Value;
        EXPECT_EQ(Seconds, C.Seconds) << C.Value;
    }
    std::uint32_t Seconds = 7;
    // A NaN has no second and is refused; so is day 2958466, the day the date command test below
    // treats as the year 10000.
    EXPECT_FALSE(DateTimeToUnixSeconds(std::numeric_limits<double>::quiet_NaN(), Seconds));
    EXPECT_FALSE(DateTimeToUnixSeconds(2958466, Seconds));
}

// Date text is "KDT" + DDMMYYYY + HHMM; the seconds are dropped, but only after rounding to the
// millisecond, so 07:05:59.9 stays 05 while 07:05:59.9996 becomes 07:06.
TEST(CommandsSetupWrite, ShortCommands)
{
    std::string Text;
    // 10 December 2026 = 46366 days after 1899-12-30; 07:05:59.9 still writes minute 05.
    EXPECT_EQ(BuildDateTimeCommand(46366 + 425.0 / 1440.0, Text), rcOk);
    EXPECT_EQ(Text, "KDT101220260705");
    EXPECT_EQ(BuildDateTimeCommand(46366 + (425 * 60 + 59.9) / 86400.0, Text), rcOk);
    EXPECT_EQ(Text, "KDT101220260705");
    EXPECT_EQ(BuildDateTimeCommand(UnixEpochDays + 59.0 / 1440.0, Text), rcOk);  // 1 January 1970 00:59
    EXPECT_EQ(Text, "KDT010119700059");
    // Day 60 after 1 January 1970 is 2 March (31 + 28 days in a year that is not a leap year), and
    // one minute less gives 1 March 23:59.
    EXPECT_EQ(BuildDateTimeCommand(UnixEpochDays + 60 - 1.0 / 1440.0, Text), rcOk);  // 1 March 1970 23:59 (not leap)
    EXPECT_EQ(Text, "KDT010319702359");
    // The clock takes the same calendar day and time as every text of the program.
    const struct {
        TDateTime Value;
        const char* Command;
    } Split[] = {
        {-1.25, "KDT291218990600"},                                  // before day 0: the fraction is the time
        {45000.99999999, "KDT150320232359"},                         // 0.864 ms before midnight
        {45000.999999999, "KDT160320230000"},                        // 0.086 ms before: the next day
        {46366 + (425 * 60 + 59.9996) / 86400.0, "KDT101220260706"},  // 07:06:00.000
        {2958465.999, "KDT311299992358"},
    };
    // For -1.25 the day part -1 gives 29 December 1899 and the fraction .25 gives 06:00, not a
    // time counted back from midnight.
    for (const auto& C : Split) {
        EXPECT_EQ(BuildDateTimeCommand(C.Value, Text), rcOk) << C.Value;
        EXPECT_EQ(Text, C.Command);
    }
    // Rounding to the millisecond lifts the value to 2958466; the command is refused and the text
    // is emptied.
    EXPECT_EQ(BuildDateTimeCommand(2958466 - 1e-9, Text), rcIncorrectData);  // rounds into the year 10000
    EXPECT_EQ(Text, "");

    TRecorderSetup S;
    S.DACValue = 512, S.DACActive = 1;
    // DAC text: a four-digit value followed by the active flag.
    EXPECT_EQ(BuildDACCommand(S), "KDD05121");
    S.DACValue = 0, S.DACActive = 0;
    EXPECT_EQ(BuildDACCommand(S), "KDD00000");
    // Factory reset text has spaces and unpadded numbers.
    EXPECT_EQ(BuildFactoryResetCommand(129, 2), "KDaa 129 2");
    EXPECT_EQ(BuildFactoryResetCommand(0, 0), "KDaa 0 0");
}

class CommandsSetupLink : public TLinkFixture {};

// Every bad value must be refused with rcIncorrectData before any request leaves, which the
// request count checks.
TEST_F(CommandsSetupLink, ValuesWithoutRawFormAreRefusedBeforeSending)
{
    const double Inf = std::numeric_limits<double>::infinity();
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    struct TCase {
        const char* Name;
        std::function<void(TRecorderSetup&)> Edit;
    };
    const TCase Cases[] = {
        {"equal calibration values", [](TRecorderSetup& S) { S.FastChannel = 4, S.BridgeKalibValue[2] = S.BridgeKalibValue[0]; }},
        {"amplitude not finite", [&](TRecorderSetup& S) { S.AmpliBounds[0] = Inf; }},
        {"frequency not a number", [&](TRecorderSetup& S) { S.FreqBounds[1] = NaN; }},
        {"wind not finite", [&](TRecorderSetup& S) { S.MinWind = -Inf; }},
        {"begin not a number", [&](TRecorderSetup& S) { S.BeginTime = NaN; }},
        {"end beyond any integer", [&](TRecorderSetup& S) { S.EndTime = 1e300; }},
        {"class count beyond the table", [](TRecorderSetup& S) { S.NAmpli = 33; }},
        {"wind count beyond the table", [](TRecorderSetup& S) { S.NWind = 9; }},
    };
    // The base comes from the recorder, so each case differs from a valid setup in the edited
    // field only.
    TRecorderSetup Base;
    ASSERT_EQ(Comm->GetSetup(Base), rcOk);
    for (const auto& C : Cases) {
        TRecorderSetup S = Base;
        C.Edit(S);
        const auto Sent = Device->RequestCount();
        EXPECT_EQ(Comm->SetSetup(S), rcIncorrectData) << C.Name;
        // An unchanged count proves that validation ran before the first write.
        EXPECT_EQ(Device->RequestCount(), Sent) << C.Name;
    }
    TRecorderSetup S = Base;
    S.BridgeMaxValue = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Comm->SetAdminSetup(S), rcIncorrectData);
    EXPECT_EQ(Comm->SetDateTime(NaN), rcIncorrectData);
    EXPECT_EQ(Comm->SetDateTime(-1e9), rcIncorrectData);  // before year 1
    EXPECT_EQ(Comm->FillSlowTimeHist(0, 0, Inf, 0, 64), rcIncorrectData);
    EXPECT_EQ(Device->RequestCount(), 2);  // the setup read only
}

TEST_F(CommandsSetupLink, ParameterSetTakesEffectOnlyWhenStored)
{
    TRecorderSetup Read;
    ASSERT_EQ(Comm->GetSetup(Read), rcOk);
    TRecorderSetup Sent = Read;
    // At the recorder's 0.416 digits per µm: 250 -> 104, 375 -> 156, 500 -> 208, 625 -> 260;
    // Hysteresis 125 -> 52 and TimeHistHyst 250 -> 104.
    Sent.NAmpli = 3, Sent.MinAmpli = 250, Sent.AmpliBounds[0] = 375, Sent.AmpliBounds[1] = 500, Sent.AmpliBounds[2] = 625;
    Sent.NFreq = 2, Sent.MinFreq = 10, Sent.FreqBounds[0] = 20, Sent.FreqBounds[1] = 40;
    Sent.NWind = 2, Sent.MinWind = 2.0, Sent.WindBounds[0] = 3.0, Sent.WindBounds[1] = 4.4;
    Sent.Duration = 7, Sent.Hysteresis = 125, Sent.CycleCount = 1234;
    Sent.BeginTime = UnixSecondsToDateTime(1700000000), Sent.EndTime = UnixSecondsToDateTime(1800000000);
    Sent.TimeHistoryDuration = 9, Sent.TimeHistHyst = 250;
    const TRecorderSetup Copy = Sent;

    // Classes alone change nothing until "KDs".
    ASSERT_EQ(Comm->SetClasses(Sent), rcOk);
    TRecorderSetup Again;
    ASSERT_EQ(Comm->GetSetup(Again), rcOk);
    EXPECT_EQ(Again, Read);

    ASSERT_EQ(Comm->SetSetup(Sent), rcOk);
    // SetSetup leaves its argument untouched.
    EXPECT_EQ(Sent, Copy);
    const auto Cmds = Commands(*Device);
    ASSERT_GE(Cmds.size(), 4u);
    EXPECT_EQ(Cmds[Cmds.size() - 4], "KDA" "03" "0104" "0156" "0208" "0260" "02" "0100" "0050" "0025");
    EXPECT_EQ(Cmds[Cmds.size() - 3], "KDW" "02" "0010" "0015" "0022");
    EXPECT_EQ(Cmds[Cmds.size() - 2], "KDC" "007" "52" "1234" "1700000000" "1800000000" "009" "104");
    EXPECT_EQ(Cmds.back(), "KDs");

    // Read back: the used classes as sent; the unused entries hold the recorder's raw values.
    TRecorderSetup Expected = Sent;
    // Only indices 0 to 2 carry sent bounds; from 3 on, the expected values are those the
    // simulated recorder already held.
    for (int i = 3; i < 32; ++i)
        Expected.AmpliBounds[i] = 52.0 * (i + 2);
    const double Periods[6] = {50, 40, 25, 20, 10, 8};
    for (int i = 2; i < 8; ++i)
        Expected.FreqBounds[i] = Periods[i - 2];
    for (int i = 2; i < 8; ++i)
        Expected.WindBounds[i] = 10.0 * (i + 1);
    TRecorderSetup Back;
    ASSERT_EQ(Comm->GetSetup(Back), rcOk);
    EXPECT_EQ(Back, Expected);
}

TEST_F(CommandsSetupLink, FailingWindClassesEndTheSequence)
{
    TRecorderSetup S;
    ASSERT_EQ(Comm->GetSetup(S), rcOk);
    // The injected status '1' makes the KDW request fail.
    Device->InjectFault(SimFault(TSimFaultKind::Status, 1, -1, '1'));
    EXPECT_EQ(Comm->SetSetup(S), rcUnknownCommand);
    // Status '1' is tried five times; nothing after "KDW" goes out.
    const auto Cmds = Commands(*Device);
    // Requests 0 and 1 are the setup read, 2 is KDA, and 3 to 7 are the five KDW tries; no KDC or
    // KDs follows.
    ASSERT_EQ(Cmds.size(), 8u);
    EXPECT_EQ(Cmds[2].substr(0, 3), "KDA");
    for (std::size_t i = 3; i < 8; ++i)
        EXPECT_EQ(Cmds[i].substr(0, 3), "KDW");
}

TEST_F(CommandsSetupLink, ConfigurationRecordIsStoredAndBecomesTheDefault)
{
    TRecorderSetup Read;
    ASSERT_EQ(Comm->GetSetup(Read), rcOk);
    TRecorderSetup Admin = Read;
    Admin.SlowChannel = 3, Admin.BridgeMinValue = -12.5f, Admin.BridgeMaxValue = 250.0f;
    Admin.BridgeKalibBits = {200, 600, 1000}, Admin.BridgeKalibValue = {-5.0f, 5.0f, 15.0f};
    Admin.LVDTPosKalibBits = {111, 2222}, Admin.LVDTPosKalibValue = {7, 250};
    Admin.NumOfTimeHists = 512, Admin.CircularBuffer = 0, Admin.WindSensor = 2, Admin.InternalTemprActive = 0;
    Admin.DebugMode = 1, Admin.CycleTimeBase = 15, Admin.RadioListenDuration = 200, Admin.RadioTimeout = 99;
    Admin.RadioListenDelay = 1, Admin.DACValue = 4095, Admin.DACActive = 1, Admin.BatteryCapacity = 4000000000u;
    Admin.WaitForAnalog = 65535, Admin.SerialNumber = "X1", Admin.BridgeUnit = "kN", Admin.SlowName = "Conductor";
    ASSERT_EQ(Comm->SetAdminSetup(Admin), rcOk);
    auto Cmds = Commands(*Device);
    ASSERT_GE(Cmds.size(), 3u);
    // The admin record is stored with KDs and then made the default with KDS.
    EXPECT_EQ(Cmds[Cmds.size() - 2], "KDs");
    EXPECT_EQ(Cmds.back(), "KDS");

    TRecorderSetup Expected = Admin;
    CalcCalibration(Expected);  // through (200, -5) and (1000, 15): 0.025 per digit
    TRecorderSetup Back;
    ASSERT_EQ(Comm->GetSetup(Back), rcOk);
    EXPECT_EQ(Back, Expected);

    // Another parameter set, then back to the stored default.
    TRecorderSetup Other = Back;
    Other.Duration = 99;
    ASSERT_EQ(Comm->SetSetup(Other), rcOk);
    ASSERT_EQ(Comm->GetSetup(Back), rcOk);
    EXPECT_EQ(Back.Duration, 99);
    // ResetToDefault sends KDR then KDs, so the stored default becomes the live setup again and
    // Duration 99 is lost.
    ASSERT_EQ(Comm->ResetToDefault(), rcOk);
    Cmds = Commands(*Device);
    EXPECT_EQ(Cmds[Cmds.size() - 2], "KDR");
    EXPECT_EQ(Cmds.back(), "KDs");
    ASSERT_EQ(Comm->GetSetup(Back), rcOk);
    EXPECT_EQ(Back, Expected);
}

TEST_F(CommandsSetupLink, ClockDacAndFactoryResetRoundTrips)
{
    const TDateTime Set = 46366 + 425.0 / 1440.0;  // 10 December 2026 07:05
    ASSERT_EQ(Comm->SetDateTime(Set), rcOk);
    TDateTime Clock = 0;
    ASSERT_EQ(Comm->GetDateTime(Clock), rcOk);
    EXPECT_GE(Clock, Set);
    // The clock keeps running between set and read, so up to two seconds later is accepted.
    EXPECT_LE(Clock, Set + 2.0 / 86400.0);  // the recorder's clock runs on

    TRecorderSetup S;
    ASSERT_EQ(Comm->GetSetup(S), rcOk);
    S.DACValue = 512, S.DACActive = 1;
    ASSERT_EQ(Comm->SetDACSetup(S), rcOk);
    EXPECT_EQ(Commands(*Device).back(), "KDD05121");
    TRecorderSetup Back;
    ASSERT_EQ(Comm->GetSetup(Back), rcOk);
    EXPECT_EQ(Back.DACValue, 512);
    EXPECT_EQ(Back.DACActive, 1);

    ASSERT_EQ(Comm->ResetToFactoryDefaults(129, 2), rcOk);
    EXPECT_EQ(Commands(*Device).back(), "KDaa 129 2");
    EXPECT_EQ(Device->Recorder().Commands.FactorySensors, 129);
    ASSERT_EQ(Comm->GetSetup(Back), rcOk);
    EXPECT_EQ(Back.WindSensor, 2);
    EXPECT_EQ(Back.InternalTemprActive, 1);
    // After the factory reset the sensors come from its arguments and the DAC value returns to
    // 2048.
    EXPECT_EQ(Back.DACValue, 2048);  // the factory value again
}

TEST_F(CommandsSetupLink, IdleLimitsAndPacingPerCommand)
{
    // A recorder that never answers: two attempts of the command's idle limit, 20 ms per empty read.
    struct TCase {
        const char* Name;
        std::function<int()> Run;
        std::int64_t MinMs, MaxMs;
    };
    TRecorderSetup S;
    ASSERT_EQ(Comm->GetSetup(S), rcOk);
    S.NAmpli = 32, S.NFreq = 32;
    for (int i = 0; i < 32; ++i)
        S.AmpliBounds[i] = 1000, S.FreqBounds[i] = 10;
    // KDs, KDS, KDaa and KDxz wait 10 s per attempt (20 s for two); KDD waits 80 x 20 ms = 1.6 s
    // per attempt (3.2 s); the long KDA adds 2 x 200 ms of pauses to each attempt: 3.2 + 0.8 = 4
    // s.
    const TCase Cases[] = {
        {"KDs", [&] { return Comm->SaveSetup(); }, 20000, 20200},
        {"KDS", [&] { return Comm->SaveSetupAsDefault(); }, 20000, 20200},
        {"KDaa", [&] { return Comm->ResetToFactoryDefaults(1, 1); }, 20000, 20200},
        {"KDxz", [&] { return Comm->FillSlowTimeHist(1, 2, UnixEpochDays, 3, 64); }, 20000, 20200},
        {"KDD", [&] { return Comm->SetDACSetup(S); }, 3200, 3300},
        // 271 characters + CRC + CR: three pieces with two pauses of 200 ms in each attempt.
        {"KDA with 32 classes", [&] { return Comm->SetClasses(S); }, 4000, 4100},
    };
    Device->InjectFault(SimFault(TSimFaultKind::Silence, 0, -1));
    for (const auto& C : Cases) {
        const auto Start = NowUs();
        EXPECT_EQ(C.Run(), rcTimeout) << C.Name;
        const auto Ms = (NowUs() - Start) / 1000;
        EXPECT_GE(Ms, C.MinMs) << C.Name;
        EXPECT_LT(Ms, C.MaxMs) << C.Name;
    }
    std::string Classes;
    ASSERT_EQ(BuildClassesCommand(S, Classes), rcOk);
    // 3 + 2 + 33 x 4 + 2 + 33 x 4 = 271 characters.
    EXPECT_EQ(Classes.size(), 271u);
}

}  // namespace
