// Status, setup and count-matrix read-out against the simulated recorder: the records must equal the
// recorder's state, converted by the unit formulas, also when any one exchange is damaged once.
#include "comm/recorder_decode.h"
#include "comm/result_codes.h"
#include "link_fixture.h"
#include "variant/variant.h"

#include <cmath>

namespace {


// The setup the recorder's default state must give, converted by hand from its raw values.
TRecorderSetup ExpectedSetup(const TSimRecorderState& S)
{
    // Each raw field is copied as is. Only the calibration, hysteresis, times, minima and bounds
    // are converted, with the worked values noted beside them.
    TRecorderSetup E;
    E.SerialNumber = S.SerialNumber;
    E.ProductCode = S.ProductCode;
    E.SlowName = S.SlowName;
    E.NumOfTimeHists = S.NumOfTimeHists;
    E.CircularBuffer = S.CircularBuffer;
    E.FastChannel = S.FastChannel;
    E.SlowChannel = S.SlowChannel;
    E.BridgeMinValue = S.BridgeMinValue;
    E.BridgeMaxValue = S.BridgeMaxValue;
    E.BridgeKalibBits = S.BridgeKalibBits;
    E.BridgeKalibValue = S.BridgeKalibValue;
    E.CalibC0 = -10.0;  // through (100, 0) and (900, 80)
    E.CalibC1 = 0.1;
    E.CalibC2 = 0;
    E.BridgeUnit = S.BridgeUnit;
    E.WindSensor = S.WindSensor;
    E.InternalTemprActive = S.InternalTemprActive;
    E.DebugMode = S.DebugMode;
    E.Duration = S.Duration;
    E.Hysteresis = 125;  // 52 digits x 2000 / 832
    E.CycleTimeBase = S.CycleTimeBase;
    E.CycleCount = S.CycleCount;
    E.RadioListenDuration = S.RadioListenDuration;
    E.RadioTimeout = S.RadioTimeout;
    E.RadioListenDelay = S.RadioListenDelay;
    // Times are counted in days, as UnixEpochDays plus Unix seconds divided by 86400. For example,
    // 1690000000 s adds about 19560.185 days.
    E.BeginTime = UnixEpochDays + 1690000000.0 / 86400.0;
    E.EndTime = UnixEpochDays + 1720000000.0 / 86400.0;
    E.TimeHistoryDuration = S.TimeHistoryDuration;
    E.TimeHistHyst = 250;  // 104 digits
    E.DACValue = S.DACValue;
    E.BatteryCapacity = S.BatteryCapacity;
    E.DACActive = S.DACActive;
    E.WaitForAnalog = S.WaitForAnalog;
    E.NAmpli = 10;
    E.MinAmpli = 125;
    for (int i = 0; i < 32; ++i)
        E.AmpliBounds[i] = i < 10 ? 125.0 * (i + 2) : 52.0 * (i + 2);
    E.NFreq = 8;
    E.MinFreq = 5.0;
    const double Hz[8] = {5, 10, 20, 25, 40, 50, 100, 125};
    for (int i = 0; i < 32; ++i)
        E.FreqBounds[i] = i < 8 ? Hz[i] : 1000.0 + i;
    E.NWind = 6;
    E.MinWind = 1.0;
    const double Wind[8] = {2, 4, 6, 8, 10, 12, 70, 80};  // 10 (i+1) raw / 5, the last two raw
    for (int i = 0; i < 8; ++i)
        E.WindBounds[i] = Wind[i];
    E.LVDTPosKalibBits = S.LVDTPosKalibBits;
    E.LVDTPosKalibValue = S.LVDTPosKalibValue;
    return E;
}

TMatrixData ExpectedMatrix(const TSimRecorderState& S)
{
    TMatrixData E;
    E.BatteryUsed = S.BatteryUsed;
    E.NoOfMess = S.NoOfMess;
    E.StatWords = {12, 0, 65535, 7};
    E.StatLong = 77;
    E.FirstMeas = UnixEpochDays + 1000000000.0 / 86400.0;
    // One day after FirstMeas, since times count in days.
    E.LastMeas = E.FirstMeas + 1.0;
    E.Counts = S.Counts;
    E.WindCounts = S.WindCounts;
    return E;
}

void ExpectSetupNear(const TRecorderSetup& Actual, const TRecorderSetup& Expected)
{
    // A copy is used, so the two coefficients can be overwritten once they have passed their
    // tolerance checks.
    TRecorderSetup A = Actual;
    // The calibration comes out of an elimination; compare it to rounding, the rest exactly.
    EXPECT_NEAR(A.CalibC0, Expected.CalibC0, 1e-9);
    EXPECT_NEAR(A.CalibC1, Expected.CalibC1, 1e-12);
    // After the tolerance checks, the two coefficients are copied in so that operator== compares
    // every other field exactly.
    A.CalibC0 = Expected.CalibC0;
    A.CalibC1 = Expected.CalibC1;
    EXPECT_TRUE(A == Expected);
    // These repeat parts of the equality as separate checks, which print the differing values when
    // == fails.
    EXPECT_EQ(A.SerialNumber.str(), Expected.SerialNumber.str());
    EXPECT_DOUBLE_EQ(A.BeginTime, Expected.BeginTime);
    EXPECT_EQ(A.AmpliBounds, Expected.AmpliBounds);
    EXPECT_EQ(A.FreqBounds, Expected.FreqBounds);
    EXPECT_EQ(A.WindBounds, Expected.WindBounds);
}

// The order of a full read-out: status, configuration, statistics, eight matrix blocks starting at
// columns 0 to 28 in steps of four, then wind.
const char* const ReadOutRequests[12] = {"KDxp", "KDxC", "KDxs", "KDxM0", "KDxM4", "KDxM8",
                                        "KDxM12", "KDxM16", "KDxM20", "KDxM24", "KDxM28", "KDxW"};

// Drops the last four characters of each logged request, leaving the command alone, e.g. "KDxM8".
std::vector<std::string> CommandsOf(const std::vector<std::string>& Lines)
{
    std::vector<std::string> Commands;
    for (const auto& Line : Lines)
        Commands.push_back(Line.substr(0, Line.size() - 4));
    return Commands;
}

TEST_F(TLinkFixture, ReadOutYieldsTheRecordersState)
{
    TRecorderSetup Setup;
    TMatrixData Matrix;
    // GetSetup runs first, because the recorder type is decided from its status reply.
    ASSERT_EQ(Comm->GetSetup(Setup), rcOk);
    ASSERT_EQ(Comm->GetDaten(Matrix), rcOk);
    ExpectSetupNear(Setup, ExpectedSetup(Device->Recorder().State));
    EXPECT_TRUE(Matrix == ExpectedMatrix(Device->Recorder().State));
    EXPECT_EQ(CommandsOf(Device->Requests()), std::vector<std::string>(ReadOutRequests, ReadOutRequests + 12));
    EXPECT_EQ(Comm->RecorderType, rtRM);
    EXPECT_EQ(Comm->ErrorCounters[0], 0);
}

struct TFaultInTurn {
    const char* Name;
    TSimFault Fault;
    int Result;  // what the read-out gives when this fault hits an exchange
};

class FaultInEachExchange : public TLinkFixture, public ::testing::WithParamInterface<TFaultInTurn> {};

TEST_P(FaultInEachExchange, IsRetriedOrReported)
{
    // Each of the 12 exchanges in turn gets the fault on a freshly attached recorder. Skip =
    // Exchange lets that many exchanges pass first, so Exchange 3 hits "KDxM0".
    for (int Exchange = 0; Exchange < 12; ++Exchange) {
        SCOPED_TRACE(ReadOutRequests[Exchange]);
        Attach(DefaultSimRecorderState());
        TSimFault Fault = GetParam().Fault;
        Fault.Skip = Exchange;
        Device->InjectFault(Fault);
        TRecorderSetup Setup;
        TMatrixData Matrix;
        int Result = Comm->GetSetup(Setup);
        // GetDaten runs only if the setup succeeded, so a setup failure is the result that is
        // checked.
        if (Result == rcOk)
            Result = Comm->GetDaten(Matrix);
        EXPECT_EQ(Result, GetParam().Result);
        if (Result == rcOk) {
            ExpectSetupNear(Setup, ExpectedSetup(Device->Recorder().State));
            EXPECT_TRUE(Matrix == ExpectedMatrix(Device->Recorder().State));
            // A recovered fault leaves exactly one count in ErrorCounters[0].
            EXPECT_EQ(Comm->ErrorCounters[0], 1);
        } else {
            // Reported at the damaged exchange: nothing after it was asked for.
            EXPECT_EQ(CommandsOf(Device->Requests()).back(), ReadOutRequests[Exchange]);
        }
    }
}

// Builds a fault of the given Kind and Status; Skip and Times keep their defaults.
TSimFault Once(TSimFaultKind Kind, char Status = '0')
{
    TSimFault F;
    F.Kind = Kind;
    F.Status = Status;
    return F;
}

// Five of the faults are recovered to rcOk. Only a status of '9' ends the read-out, with
// rcRtcTimeout.
INSTANTIATE_TEST_SUITE_P(Faults, FaultInEachExchange,
                         ::testing::Values(TFaultInTurn{"FlippedPayloadBit", Once(TSimFaultKind::FlipPayloadBit), rcOk},
                                           TFaultInTurn{"FlippedCrc", Once(TSimFaultKind::FlipCrcByte), rcOk},
                                           TFaultInTurn{"Truncated", Once(TSimFaultKind::TruncateReply), rcOk},
                                           TFaultInTurn{"Silence", Once(TSimFaultKind::Silence), rcOk},
                                           TFaultInTurn{"RecorderRefused", Once(TSimFaultKind::Status, '3'), rcOk},
                                           TFaultInTurn{"ClockTimeout", Once(TSimFaultKind::Status, '9'),
                                                        rcRtcTimeout}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(TLinkFixture, FailedMatrixRequestLeavesLaterColumnsUntouched)
{
    TSimFault Fault;
    Fault.Kind = TSimFaultKind::FlipCrcByte;
    Fault.Skip = 3;  // statistics, first and second matrix request pass; the third keeps failing
    // Times = -1 keeps the fault active for every later exchange, so retrying the third matrix
    // request cannot recover.
    Fault.Times = -1;
    Device->InjectFault(Fault);
    TMatrixData Matrix;
    // A sentinel in column 8, the first column of the failing block, shows that the failed block
    // writes nothing into Matrix.
    Matrix.Counts[0][8] = 4242;
    EXPECT_EQ(Comm->GetDaten(Matrix), rcCrcReceive);
    const auto& Counts = Device->Recorder().State.Counts;
    for (int Ampli = 0; Ampli < 32; ++Ampli)
        for (int Freq = 0; Freq < 32; ++Freq)
            if (Freq < 8) {
                EXPECT_EQ(Matrix.Counts[Ampli][Freq], Counts[Ampli][Freq]);
            } else if (!(Ampli == 0 && Freq == 8)) {
                EXPECT_EQ(Matrix.Counts[Ampli][Freq], 0u);
            }
    EXPECT_EQ(Matrix.Counts[0][8], 4242u);
    EXPECT_EQ(CommandsOf(Device->Requests()).back(), "KDxM8");
}

TEST_F(TLinkFixture, MatrixBlocksLandInFourColumns)
{
    Device->Recorder().State.Counts[0][8] = 1;
    Device->Recorder().State.Counts[0][9] = 2;
    Device->Recorder().State.Counts[0][10] = 3;
    Device->Recorder().State.Counts[0][11] = 4;
    TMatrixData Matrix;
    // Asking for 9 fetches the block starting at column 8 (9 rounded down to a multiple of four).
    // That block fills columns 8 to 11 and leaves column 12 alone.
    ASSERT_EQ(Comm->GetMatrixRows(9, Matrix), rcOk);
    EXPECT_EQ(CommandsOf(Device->Requests()).back(), "KDxM8");
    EXPECT_EQ(Matrix.Counts[0][8], 1u);
    EXPECT_EQ(Matrix.Counts[0][9], 2u);
    EXPECT_EQ(Matrix.Counts[0][10], 3u);
    EXPECT_EQ(Matrix.Counts[0][11], 4u);
    EXPECT_EQ(Matrix.Counts[31][11], Device->Recorder().State.Counts[31][11]);
    EXPECT_EQ(Matrix.Counts[0][12], 0u);
}

TEST_F(TLinkFixture, NoMeasurementEndsAfterTheStatistics)
{
    // With no measurements, GetDaten stops after the statistics with rcNoData. The battery and
    // status words are filled, but FirstMeas and LastMeas keep the values set below.
    Device->Recorder().State.NoOfMess = 0;
    TMatrixData Matrix;
    Matrix.FirstMeas = 123.0;
    Matrix.LastMeas = 456.0;
    EXPECT_EQ(Comm->GetDaten(Matrix), rcNoData);
    EXPECT_EQ(CommandsOf(Device->Requests()), std::vector<std::string>{"KDxs"});
    EXPECT_EQ(Matrix.FirstMeas, 123.0);
    EXPECT_EQ(Matrix.LastMeas, 456.0);
    EXPECT_EQ(Matrix.BatteryUsed, Device->Recorder().State.BatteryUsed);
    EXPECT_EQ(Matrix.StatWords[2], 65535u);
}

struct TGenerationCase {
    const char* ProductCode;
    bool SecondProgram;
    TRecorderType Type;
    int Result;
};

class Generations : public TLinkFixture, public ::testing::WithParamInterface<TGenerationCase> {
protected:
    // SelectVariant changes state outside the fixture, so the first variant is restored after each
    // case.
    void TearDown() override { SelectVariant(OrmalixVariant()); }
};

TEST_P(Generations, OtherGenerationIsRefusedAfterTheStatus)
{
    const TGenerationCase& Case = GetParam();
    SelectVariant(Case.SecondProgram ? OrmalixQL2Variant() : OrmalixVariant());
    Attach(DefaultSimRecorderState(Case.ProductCode));
    TRecorderSetup Setup;
    Setup.Duration = 99;
    EXPECT_EQ(Comm->GetSetup(Setup), Case.Result);
    EXPECT_EQ(Comm->RecorderType, Case.Type);
    // The refusal comes after the first request only, and the setup is left as it was, so Duration
    // is still 99.
    if (Case.Result == rcOtherGeneration) {
        EXPECT_EQ(Device->RequestCount(), 1);
        EXPECT_EQ(Setup.Duration, 99);
    } else {
        EXPECT_EQ(Device->RequestCount(), 2);
        EXPECT_EQ(Setup.ProductCode.str(), Case.ProductCode);
    }
}

// Under the first program, RM and NOV are accepted as rtRM and QL is refused. Under the second,
// only QL is accepted. J and an empty code give rtOther and are accepted.
INSTANTIATE_TEST_SUITE_P(Codes, Generations,
                         ::testing::Values(TGenerationCase{"RM", false, rtRM, rcOk},
                                           TGenerationCase{"NOV", false, rtRM, rcOk},
                                           TGenerationCase{"QL", false, rtQL, rcOtherGeneration},
                                           TGenerationCase{"J", false, rtOther, rcOk},
                                           TGenerationCase{"", false, rtOther, rcOk},
                                           TGenerationCase{"RM", true, rtRM, rcOtherGeneration},
                                           TGenerationCase{"NOV", true, rtRM, rcOtherGeneration},
                                           TGenerationCase{"QL", true, rtQL, rcOk},
                                           TGenerationCase{"J", true, rtOther, rcOk}),
                         [](const auto& Info) {
                             // Names cases such as FirstProgramRM; an empty code becomes NoCode.
                             const std::string Code = Info.param.ProductCode;
                             return std::string(Info.param.SecondProgram ? "SecondProgram" : "FirstProgram") +
                                    (Code.empty() ? "NoCode" : Code);
                         });

// Replaces one command's reply payload on the simulated recorder.
void ReplyWith(TSimDevice& Device, const std::string& Command, TBytes Payload)
{
    // Every later request for Command gets status '0' and the fixed Payload.
    Device.Recorder().RegisterCommand(Command, false, [Payload](TSimRecorder&, const std::string&) {
        return TSimReply{'0', Payload, false};
    });
}

TEST_F(TLinkFixture, ShortStatusStillGivesWhatItHolds)
{
    TBytes Status = EncodeStatusPayload(Device->Recorder().State);
    // Cut inside the product code "RM": the code reads as far as the payload goes.
    ReplyWith(*Device, "KDxp", TBytes(Status.begin(), Status.begin() + 53));
    TRecorderSetup Setup;
    EXPECT_EQ(Comm->GetSetup(Setup), rcOk);
    EXPECT_EQ(Comm->RecorderType, rtOther);  // "R"
    // Cut before the code: an empty code, not bytes of an older reply.
    ReplyWith(*Device, "KDxp", TBytes(Status.begin(), Status.begin() + 40));
    EXPECT_EQ(Comm->GetSetup(Setup), rcOk);
    EXPECT_EQ(Comm->RecorderType, rtOther);
}

TEST_F(TLinkFixture, ShortConfigurationIsIncorrectDataAndLeavesTheSetup)
{
    TBytes Config = EncodeConfigPayload(Device->Recorder().State);
    // The full configuration is 255 bytes; 254 bytes are refused as rcIncorrectData before any
    // field of Setup changes.
    ASSERT_EQ(Config.size(), 255u);
    ReplyWith(*Device, "KDxC", TBytes(Config.begin(), Config.end() - 1));
    TRecorderSetup Setup;
    Setup.Duration = 99;
    EXPECT_EQ(Comm->GetSetup(Setup), rcIncorrectData);
    EXPECT_EQ(Setup.Duration, 99);
}

TEST_F(TLinkFixture, ShortStatisticsAndMatrixAreIncorrectData)
{
    TBytes Statistics = EncodeStatisticsPayload(Device->Recorder().State);
    ReplyWith(*Device, "KDxs", TBytes(Statistics.begin(), Statistics.end() - 1));
    TMatrixData Matrix;
    EXPECT_EQ(Comm->GetStatistics(Matrix), rcIncorrectData);
    EXPECT_EQ(Matrix.NoOfMess, 0u);
    // A short wind payload of 31 bytes is refused and leaves WindCounts at zero.
    ReplyWith(*Device, "KDxW", TBytes(31, 1));
    EXPECT_EQ(Comm->GetWindArray(Matrix), rcIncorrectData);
    EXPECT_EQ(Matrix.WindCounts[0], 0u);
}

TEST_F(TLinkFixture, ClassCountsBeyondTheArraysAreBounded)
{
    TSimRecorderState State = DefaultSimRecorderState();
    // All three counts exceed their bound arrays. NAmpli is reported as read, but the bounds are
    // filled only up to index 31.
    State.NAmpli = 200;
    State.NFreq = 255;
    State.NWind = 9;
    Attach(State);
    TRecorderSetup Setup;
    ASSERT_EQ(Comm->GetSetup(Setup), rcOk);
    EXPECT_EQ(Setup.NAmpli, 200);
    // 125 x (31 + 2) = 4125, the same step that applies below NAmpli.
    EXPECT_EQ(Setup.AmpliBounds[31], 125.0 * 33);
    EXPECT_EQ(Setup.FreqBounds[31], 1.0);  // period 1031 ms -> 0.97 Hz -> 1.0
    // With NWind = 9, index 7 is no longer among the last two raw values, so it is 10 x 8 / 5 =
    // 16.
    EXPECT_EQ(Setup.WindBounds[7], 16.0);
}

TEST_F(TLinkFixture, UnusableCalibrationGivesZeroAmplitudesNotGarbage)
{
    TSimRecorderState State = DefaultSimRecorderState();
    // Channel 4 converts through calibration points 0 and 2. Both are at 500 digits here, a span
    // of zero, so amplitudes come out as 0 with C0 = -1 and C1 = 0. A MinFreq of 0 gives frequency
    // 0.
    State.FastChannel = 4;
    State.BridgeKalibBits = {500, 600, 500};
    State.MinFreq = 0;
    Attach(State);
    TRecorderSetup Setup;
    ASSERT_EQ(Comm->GetSetup(Setup), rcOk);
    EXPECT_EQ(Setup.Hysteresis, 0);
    EXPECT_EQ(Setup.MinAmpli, 0.0);
    EXPECT_EQ(Setup.MinFreq, 0.0);
    EXPECT_EQ(Setup.CalibC0, -1.0);
    EXPECT_EQ(Setup.CalibC1, 0.0);
}

struct TConversionCase {
    std::uint8_t FastChannel;
    double Digits;
    double Expected;
};

class AmplitudeConversion : public ::testing::TestWithParam<TConversionCase> {};

TEST_P(AmplitudeConversion, RoundsHalvesToEven)
{
    TRecorderSetup Setup;
    Setup.FastChannel = GetParam().FastChannel;
    // On channel 4 the line runs through (100, 0) and (900, 80), so 50 digits give 50 x 80 / 800 =
    // 5. Channel 2 instead uses 2000 / 832 per digit, e.g. 13 digits give 31.25.
    Setup.BridgeKalibBits = {100, 0, 900};
    Setup.BridgeKalibValue = {0.0f, 0.0f, 80.0f};
    EXPECT_EQ(AmplitudeFromDigits(Setup, GetParam().Digits), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Digits, AmplitudeConversion,
                         ::testing::Values(TConversionCase{2, 13, 31},  // 31.25
                                           TConversionCase{2, 26, 62},  // 62.5, halves to even
                                           TConversionCase{2, 78, 188},  // 187.5, halves to even
                                           TConversionCase{4, 50, 5},   // 50 x 80 / 800
                                           TConversionCase{4, 55, 6}),  // 5.5, halves to even
                         [](const auto& Info) {
                             // Names cases such as Channel2Digits13.
                             return "Channel" + std::to_string(Info.param.FastChannel) + "Digits" +
                                    std::to_string(static_cast<int>(Info.param.Digits));
                         });

TEST(UnitConversions, MatchTheFormulas)
{
    TRecorderSetup Setup;
    Setup.FastChannel = 2;
    EXPECT_EQ(AmplitudeByteFromDigits(Setup, 110), 8);  // 264 keeps its low 8 bits
    EXPECT_EQ(AmplitudeByteFromDigits(Setup, 13), 31);
    // The frequency is 1000 / period rounded to one decimal: 3 gives 333.3, 7 gives 142.9 (from
    // 142.857), and 0 gives 0.
    EXPECT_DOUBLE_EQ(FrequencyFromPeriod(200), 5.0);
    EXPECT_DOUBLE_EQ(FrequencyFromPeriod(3), 333.3);
    EXPECT_DOUBLE_EQ(FrequencyFromPeriod(7), 142.9);
    EXPECT_DOUBLE_EQ(FrequencyFromPeriod(0), 0.0);
    // Wind is raw / 5, e.g. 13 gives 2.6.
    EXPECT_DOUBLE_EQ(WindFromRaw(13), 2.6);
    EXPECT_DOUBLE_EQ(WindFromRaw(1), 0.2);
    // NaN rounds to 0, and -2.5 rounds to the even -2.
    EXPECT_EQ(RoundHalfEven(std::nan("")), 0.0);
    EXPECT_EQ(RoundHalfEven(-2.5), -2.0);
}

}  // namespace
