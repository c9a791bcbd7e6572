/*
 * Defines the shared measurement records: the recorder setup with its class bounds, one count
 * matrix with its evaluation results, raw and unpacked time histories, slow time histories and the
 * per-history statistics that lists sort. The class counts stored in the setup can exceed the
 * fixed array sizes, so loops take their bounds from the capping ...ClassCount methods. Every
 * record's defaulted == compares all of its fields.
 */
#pragma once
// The measurement records every subsystem exchanges. They are plain values in memory; their stored
// and wire byte layouts live in kddata_codec.h.
#include "records/date_time.h"
#include "records/short_string.h"

#include <array>
#include <cstdint>
#include <vector>


// These sizes fix the arrays below; a setup's NAmpli, NFreq and NWind may claim more, which the
// ...ClassCount methods cut to these sizes.
constexpr int MaxAmpliClasses = 32;
constexpr int MaxFreqClasses = 32;
constexpr int MaxWindClasses = 8;

enum TRecorderType : std::uint8_t { rtRM = 0, rtQL = 1, rtOther = 2 };

// Amplitude class r spans from the previous bound (MinAmpli for r = 0) up to AmpliBounds[r], and
// frequency classes likewise from MinFreq.
struct TRecorderSetup {
    TShortString<8> SerialNumber;
    TShortString<6> ProductCode;
    TShortString<18> SlowName;
    std::uint16_t NumOfTimeHists = 0;
    std::uint8_t FastChannel = 0;
    std::uint8_t SlowChannel = 0;
    std::uint8_t CircularBuffer = 0;
    float BridgeMinValue = 0;
    float BridgeMaxValue = 0;
    std::array<std::uint16_t, 3> BridgeKalibBits{};
    std::array<float, 3> BridgeKalibValue{};
    double CalibC0 = 0;
    double CalibC1 = 0;
    double CalibC2 = 0;
    TShortString<4> BridgeUnit;
    std::uint8_t WindSensor = 0;
    std::uint8_t InternalTemprActive = 0;
    std::uint8_t DebugMode = 0;
    // The evaluation takes Duration as the seconds of one measurement: NoOfMess times Duration,
    // divided by 3600, gives the measuring hours.
    std::uint8_t Duration = 0;
    std::uint8_t Hysteresis = 0;
    // CycleTimeBase times CycleCount is the measuring interval; a product of zero makes
    // MeasuringHours use the FirstMeas..LastMeas span instead.
    std::uint8_t CycleTimeBase = 0;
    std::uint16_t CycleCount = 0;
    std::uint8_t RadioListenDuration = 0;
    std::uint8_t RadioTimeout = 0;
    std::uint8_t RadioListenDelay = 0;
    std::uint8_t TimeHistoryDuration = 0;
    std::uint8_t TimeHistHyst = 0;
    std::uint16_t DACValue = 0;
    std::uint32_t BatteryCapacity = 0;
    std::uint8_t DACActive = 0;
    std::uint16_t WaitForAnalog = 0;
    TDateTime BeginTime = 0;
    TDateTime EndTime = 0;
    std::uint8_t NAmpli = 0;
    double MinAmpli = 0;
    std::array<double, MaxAmpliClasses> AmpliBounds{};
    std::uint8_t NFreq = 0;
    double MinFreq = 0;
    std::array<double, MaxFreqClasses> FreqBounds{};
    std::uint8_t NWind = 0;
    double MinWind = 0;
    std::array<double, MaxWindClasses> WindBounds{};
    std::array<std::uint16_t, 2> LVDTPosKalibBits{};
    std::array<std::uint8_t, 2> LVDTPosKalibValue{};

    // Class counts as loop bounds: a damaged record or reply never indexes past the arrays.
    int AmpliClassCount() const { return NAmpli > MaxAmpliClasses ? MaxAmpliClasses : NAmpli; }
    // Example: a damaged NFreq of 200 yields 32, so no loop reads past FreqBounds or a matrix row.
    int FreqClassCount() const { return NFreq > MaxFreqClasses ? MaxFreqClasses : NFreq; }
    int WindClassCount() const { return NWind > MaxWindClasses ? MaxWindClasses : NWind; }

    bool operator==(const TRecorderSetup&) const = default;
};

using TCountMatrix = std::array<std::array<std::uint32_t, MaxFreqClasses>, MaxAmpliClasses>;  // [ampli][freq]
using TAnnualMatrix = std::array<std::array<double, MaxFreqClasses>, MaxAmpliClasses>;

// One count matrix with its evaluation. Holds the fields of both stored layouts (see TMatrixLayout):
// the bundle fields (SubspanCounts .. F0) exist only in the second build's layout.
struct TMatrixData {
    // The S-N curve takes A and Y for a class stress at or above M, and B and Z below it;
    // CyclesToFailure and ClassStresses hold one value per amplitude row.
    std::array<double, MaxAmpliClasses> CyclesToFailure{};
    double A = 0, B = 0, Y = 0, Z = 0, M = 0;
    // These inputs, with FACTOR and DIST, are copied into TStressFactorParams in this order by
    // StressFactorParamsOf.
    double DOUT = 0, EOut = 0, MAXBEND = 0, MAXAMP = 0, AREA = 0, EI = 0, STRESS = 0, TEMP = 0;
    double FACTOR = 0, DIST = 0;
    std::array<double, MaxAmpliClasses> ClassStresses{};
    // Counts may have implausible cells zeroed by CalcStatistics when DropImplausible is non-zero;
    // the imported old file adds its partial counts here.
    TCountMatrix Counts{};
    std::array<std::uint32_t, MaxWindClasses> WindCounts{};
    TCountMatrix SubspanCounts{};
    std::array<std::uint32_t, 4> StatWords{};
    std::uint32_t StatLong = 0;
    std::uint32_t NoOfMess = 0;
    std::uint32_t NoOfEntries = 0;
    TDateTime FirstMeas = 0;
    TDateTime LastMeas = 0;
    std::uint32_t BatteryUsed = 0;
    // Leben is years until Miner's damage sum reaches 1, or NoDamageLifetime when no damage was
    // counted.
    double Leben = 0;
    std::array<std::uint8_t, 8> Reserved1{};
    // AnnualCounts are Counts times YearFactor; TotalDuration holds measuring hours, YearFactor
    // 8760 divided by them, VibrationTime and NumOfCycles the halved yearly sums.
    TAnnualMatrix AnnualCounts{};
    double VibrationTime = 0;
    double TotalDuration = 0;
    double YearFactor = 0;
    double NumOfCycles = 0;
    double Force = 0, Weight = 0, SensorDistance = 0, SubspanLength = 0, F0 = 0;
    std::uint8_t Reserved2 = 0;
    std::uint8_t DropImplausible = 0;

    bool operator==(const TMatrixData&) const = default;
};

// 1024 samples in 1280 packed bytes means 10 bits per sample.
constexpr int TimeHistSampleCount = 1024;
constexpr int TimeHistPackedSize = 1280;

struct TTimeHistData {
    std::array<std::uint8_t, TimeHistPackedSize> Packed{};
    std::array<std::uint16_t, TimeHistSampleCount> Samples{};
    TDateTime DateTime = 0;
    std::uint16_t MaxDiff = 0;
    std::uint16_t WindRaw = 0;
    std::int8_t Temperature = 0;

    bool operator==(const TTimeHistData&) const = default;
};

struct TSlowTimeHist {
    TDateTime DateTime = 0;
    std::uint16_t ThirdAndWind = 0;  // bits 0-11 third channel, bits 12-15 wind bits 8-11
    std::uint8_t WindLow = 0;
    std::int8_t Temperature = 0;

    bool operator==(const TSlowTimeHist&) const = default;
};
using TSlowTimeHists = std::vector<TSlowTimeHist>;
constexpr int MaxSlowTimeHists = 35040;

// Summary of one time history; SortTimeHistStats orders lists of these by DateTime or MaxDiff.
struct TTimeHistStat {
    TDateTime DateTime = 0;
    std::uint16_t MaxDiff = 0;
    std::uint16_t WindRaw = 0;
    std::int8_t Temperature = 0;
    std::uint16_t Number = 0;

    bool operator==(const TTimeHistStat&) const = default;
};
using TTimeHistStats = std::vector<TTimeHistStat>;

// Cleared records are all zero bytes in their stored form.
void ClearSetupRecord(TRecorderSetup& Setup);
void ClearMatrixRecord(TMatrixData& Matrix);
void ClearTimeHistRecord(TTimeHistData& TimeHist);

// Sorts in place, ascending or descending by DateTime or by MaxDiff; the order of equal keys is
// the one the quicksort in kddata.cpp gives.
void SortTimeHistStats(TTimeHistStats& List, bool Ascending, bool ByDate);

// Recorder type from the product code of the status reply.
TRecorderType RecorderTypeOf(const std::string& ProductCode);
