/*
 * Turns the recorder's binary reply payloads into TRecorderSetup and TMatrixData. Each decoder
 * reads its fields in wire order through a TReplyCursor, most significant byte first, into a copy
 * of the record. It checks the cursor's Overrun once at the end and commits the copy only then.
 * Raw recorder units (amplitude digits, periods in ms, wind steps) are converted after the reads,
 * halves rounded to even.
 */
#include "comm/recorder_decode.h"

#include "comm/result_codes.h"
#include "records/calibration.h"

#include <cfenv>
#include <cmath>

namespace {

std::string Text(TReplyCursor& Cursor, int Width)
{
    std::string Value;
    ReadFixedString(Cursor, Width, Value);
    return Value;
}

}  // namespace

double RoundHalfEven(double Value)
{
    if (!std::isfinite(Value))
        return 0;
    // The mode is set to nearest for this one call and restored, so the caller's rounding mode has
    // no effect: 2.5 gives 2, 3.5 gives 4.
    const int Mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double Rounded = std::nearbyint(Value);
    std::fesetround(Mode);
    return Rounded;
}

double AmplitudeFromDigits(const TRecorderSetup& Setup, double Digits)
{
    if (Setup.FastChannel != 4)
        return RoundHalfEven(Digits * 2000.0 / 832.0);
    // Calibrated channel: the span of values over the span of raw bits between points 0 and 2,
    // both positive; bits 0 and 1000 for values 0 and 50 turn 100 digits into 5.
    const double Bits = std::fabs(static_cast<double>(Setup.BridgeKalibBits[2]) - Setup.BridgeKalibBits[0]);
    const double Values = std::fabs(static_cast<double>(Setup.BridgeKalibValue[2]) - Setup.BridgeKalibValue[0]);
    if (Bits == 0)
        return 0;
    return RoundHalfEven(Digits * Values / Bits);
}

std::uint8_t AmplitudeByteFromDigits(const TRecorderSetup& Setup, std::uint8_t Digits)
{
    const double Rounded = AmplitudeFromDigits(Setup, Digits);
    // Negative, NaN and huge results give 0; below the bound the cast to 64 bits is defined, and
    // only the low byte is kept: 300 becomes 44.
    if (!(Rounded >= 0 && Rounded < 9.0e15))
        return 0;
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(Rounded) & 0xFF);
}

double FrequencyFromPeriod(double PeriodMs)
{
    if (PeriodMs == 0)
        return 0;
    // A 3 ms period gives 333.33 Hz, rounded as 3333 tenths to 333.3.
    return RoundHalfEven(1000.0 / PeriodMs * 10.0) / 10.0;
}

double WindFromRaw(double Raw)
{
    // Raw 7 gives 1.4 m/s.
    return RoundHalfEven(Raw / 5.0 * 100.0) / 100.0;
}

std::string StatusProductCode(TReplyCursor Payload)
{
    constexpr std::size_t CodeOffset = 52;
    // The cursor is a copy, so the caller's position stays; a payload ending at or before offset
    // 52 holds no code, and the text is at most 255 characters.
    if (Payload.Remaining() <= CodeOffset)
        return {};
    Payload.Pos += CodeOffset;
    return Text(Payload, static_cast<int>(std::min<std::size_t>(Payload.Remaining(), 255)));
}

int DecodeConfiguration(TReplyCursor C, TRecorderSetup& Setup)
{
    // Setup changes only at the end, after the overrun check, so a short payload leaves it as it
    // was.
    TRecorderSetup S = Setup;
    ReadBELongWord(C);  // not used
    // The field order and widths must follow the recorder's layout byte for byte, or every later
    // field shifts.
    S.SerialNumber = Text(C, 9);
    S.ProductCode = Text(C, 7);
    S.SlowName = Text(C, 19);
    S.NumOfTimeHists = ReadBEWord(C);
    S.CircularBuffer = ReadByte(C);
    S.FastChannel = ReadByte(C);
    S.SlowChannel = ReadByte(C);
    S.BridgeMinValue = ReadBESingle(C);
    S.BridgeMaxValue = ReadBESingle(C);
    for (auto& Bits : S.BridgeKalibBits)
        Bits = ReadBEWord(C);
    for (auto& Value : S.BridgeKalibValue)
        Value = ReadBESingle(C);
    S.BridgeUnit = Text(C, 5);
    S.WindSensor = ReadByte(C);
    S.InternalTemprActive = ReadByte(C);
    S.DebugMode = ReadByte(C);
    S.Duration = ReadByte(C);
    // Digit and period fields stay raw in locals; they are converted on the complete copy after
    // the overrun check.
    const std::uint8_t HysteresisDigits = ReadByte(C);
    S.CycleTimeBase = ReadByte(C);
    S.CycleCount = ReadBEWord(C);
    S.RadioListenDuration = ReadByte(C);
    S.RadioTimeout = ReadByte(C);
    S.RadioListenDelay = ReadByte(C);
    const std::uint32_t Begin = ReadBELongWord(C);
    const std::uint32_t End = ReadBELongWord(C);
    S.TimeHistoryDuration = ReadByte(C);
    const std::uint8_t TimeHistHystDigits = ReadByte(C);
    S.DACValue = ReadBEWord(C);
    S.BatteryCapacity = ReadBELongWord(C);
    S.DACActive = ReadByte(C);
    S.WaitForAnalog = ReadBEWord(C);
    S.NAmpli = ReadByte(C);
    const std::uint16_t MinAmpliDigits = ReadBEWord(C);
    for (auto& Bound : S.AmpliBounds)
        Bound = ReadBEWord(C);
    S.NFreq = ReadByte(C);
    const std::uint16_t MinFreqPeriod = ReadBEWord(C);
    for (auto& Bound : S.FreqBounds)
        Bound = ReadBEWord(C);
    S.NWind = ReadByte(C);
    const std::uint8_t MinWindRaw = ReadByte(C);
    for (auto& Bound : S.WindBounds)
        Bound = ReadByte(C);
    for (auto& Bits : S.LVDTPosKalibBits)
        Bits = ReadBEWord(C);
    for (auto& Value : S.LVDTPosKalibValue)
        Value = ReadByte(C);
    if (C.Overrun)
        return rcIncorrectData;

    S.BeginTime = UnixSecondsToDateTime(Begin);
    S.EndTime = UnixSecondsToDateTime(End);
    S.TimeHistHyst = AmplitudeByteFromDigits(S, TimeHistHystDigits);
    S.Hysteresis = AmplitudeByteFromDigits(S, HysteresisDigits);
    S.MinAmpli = AmplitudeFromDigits(S, MinAmpliDigits);
    // Only the first class-count bounds are converted; later entries keep their raw words.
    for (int i = 0; i < S.AmpliClassCount(); ++i)
        S.AmpliBounds[i] = AmplitudeFromDigits(S, S.AmpliBounds[i]);
    S.MinFreq = FrequencyFromPeriod(MinFreqPeriod);
    for (int i = 0; i < S.FreqClassCount(); ++i)
        S.FreqBounds[i] = FrequencyFromPeriod(S.FreqBounds[i]);
    S.MinWind = WindFromRaw(MinWindRaw);
    for (int i = 0; i < S.WindClassCount(); ++i)
        S.WindBounds[i] = WindFromRaw(S.WindBounds[i]);
    // CalcCalibration runs on the decoded copy before it is committed.
    CalcCalibration(S);
    Setup = S;
    return rcOk;
}

int DecodeStatistics(TReplyCursor C, TMatrixData& Matrix)
{
    TMatrixData M = Matrix;
    ReadBELongWord(C);
    M.BatteryUsed = ReadBELongWord(C);
    M.NoOfMess = ReadBELongWord(C);
    for (auto& Word : M.StatWords)
        Word = ReadBEWord(C);
    M.StatLong = ReadBELongWord(C);
    // The two dates are in the payload only when there are measurements; otherwise they keep their
    // old values and the payload may end after StatLong.
    if (M.NoOfMess > 0) {
        M.FirstMeas = UnixSecondsToDateTime(ReadBELongWord(C));
        M.LastMeas = UnixSecondsToDateTime(ReadBELongWord(C));
    }
    if (C.Overrun)
        return rcIncorrectData;
    Matrix = M;
    return rcOk;
}

int DecodeMatrixColumns(TReplyCursor C, int FirstFreqClass, TMatrixData& Matrix)
{
    // All four columns from FirstFreqClass on must be valid frequency classes.
    if (FirstFreqClass < 0 || FirstFreqClass + 4 > MaxFreqClasses)
        return rcIncorrectData;
    TCountMatrix Counts = Matrix.Counts;
    // Column after column: all amplitude classes of FirstFreqClass, then of the next; a start of 8
    // fills columns 8 to 11.
    for (int Block = 0; Block < 4; ++Block)
        for (int Ampli = 0; Ampli < MaxAmpliClasses; ++Ampli)
            Counts[Ampli][FirstFreqClass + Block] = ReadBELongWord(C);
    if (C.Overrun)
        return rcIncorrectData;
    Matrix.Counts = Counts;
    return rcOk;
}

int DecodeWindCounts(TReplyCursor C, TMatrixData& Matrix)
{
    // Zero-filled temporary, committed only when every count was read.
    std::array<std::uint32_t, MaxWindClasses> Counts{};
    for (auto& Count : Counts)
        Count = ReadBELongWord(C);
    if (C.Overrun)
        return rcIncorrectData;
    Matrix.WindCounts = Counts;
    return rcOk;
}
