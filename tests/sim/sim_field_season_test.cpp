// The field season of the simulated recorders, read out through the program's own downloads and
// evaluated as the matrix window does: the data must stay physically plausible, whatever the clock.
#include "comm/result_codes.h"
#include "project/charts/matrix_charts.h"
#include "project/charts/slow_time_hist_paging.h"
#include "project/charts/time_hist_calc.h"
#include "project/lifetime_driver.h"
#include "sim/sim_aeolian_vibration.h"
#include "sim/sim_field_season.h"
#include "sim/sim_field_setup.h"
#include "tests/comm/link_fixture.h"
#include "variant/subspan.h"
#include "variant/variant.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <numeric>
#include <tuple>

namespace {

constexpr std::uint32_t Interval = 900;

std::int64_t SecondsOf(TDateTime Value) { return std::llround((Value - UnixEpochDays) * 86400); }

// The calendar of a recorder's local time stamp.
std::tm CalendarOf(TDateTime Value)
{
    const std::time_t Seconds = SecondsOf(Value);
    std::tm Calendar{};
    gmtime_r(&Seconds, &Calendar);
    return Calendar;
}

// Read-out clocks (local time): a winter afternoon, a summer night, a spring morning.
constexpr std::uint32_t Clocks[] = {1765551723u, 1719882000u, 1743496200u};

class FieldSeason : public TLinkFixture {
protected:
    void Load(const std::string& ProductCode, std::uint32_t Clock)
    {
        Attach(FieldSetup(ProductCode));
        LoadFieldSeason(Device->Recorder(), {Clock});
    }
    void Download()
    {
        ASSERT_EQ(Comm->GetSetup(Setup), rcOk);
        ASSERT_EQ(Comm->GetDaten(Matrix), rcOk);
    }
    TSlowTimeHists SlowRing()
    {
        std::uint16_t Top = 0, Bottom = 0;
        EXPECT_EQ(Comm->GetSlowTimeHistStat(Top, Bottom), rcOk);
        TSlowTimeHists List;
        TDateTime First = 0, Last = 0;
        EXPECT_EQ(Comm->GetSlowTimeHist(Top, Bottom, List, First, Last), rcOk);
        return List;
    }
    // Every Step-th time history with its list line.
    std::vector<std::pair<TTimeHistStat, TTimeHistData>> TimeHistories(std::size_t Step)
    {
        std::uint16_t Top = 0, Bottom = 0;
        std::uint32_t Counter = 0;
        EXPECT_EQ(Comm->GetTimeHistStat(Top, Bottom, Counter), rcOk);
        TTimeHistStats List;
        EXPECT_EQ(Comm->GetTimeHistList(Top, Bottom, Setup.NumOfTimeHists, List), rcOk);
        std::vector<std::pair<TTimeHistStat, TTimeHistData>> Out;
        for (std::size_t k = 0; k < List.size(); k += Step) {
            TTimeHistData Data;
            EXPECT_EQ(Comm->SetTimeHistIndex(List[k].Number), rcOk);
            EXPECT_EQ(Comm->GetTimeHistory(Data), rcOk);
            Out.emplace_back(List[k], Data);
        }
        return Out;
    }

    TRecorderSetup Setup;
    TMatrixData Matrix;
};

// Frequency of a time history from its crossings of the mean.
double DominantFrequencyHz(const TTimeHistData& Data, double Seconds)
{
    const double Mean = std::accumulate(Data.Samples.begin(), Data.Samples.end(), 0.0) / Data.Samples.size();
    int Crossings = 0;
    bool Above = Data.Samples[0] > Mean;
    for (std::uint16_t Sample : Data.Samples)
        if (std::fabs(Sample - Mean) > 3 && (Sample > Mean) != Above) {  // noise does not cross
            Above = !Above;
            ++Crossings;
        }
    return Crossings / 2.0 / Seconds;
}

double UpperFrequency(const TRecorderSetup& S) { return S.FreqBounds[S.NFreq - 1]; }

// The recorder's line of the example: steel core of 7 wires and 30 aluminium wires in two layers,
// all 3.5 mm (24.5 mm, 356 mm², rated tensile strength about 122 kN) at 68 N/mm², some 20 % of
// it; the default S-N curve and distance of a new recorder in the project editor.
TDeviceParams TypicalConductor()
{
    TDeviceParams D;
    D.USE = useStrandData;
    D.DIST = 89;
    D.MAXAMP = 300;
    D.MAXBEND = 300;
    D.A = 450;
    D.B = 263;
    D.Y = -0.2;
    D.Z = -0.17;
    D.M = 15.6;
    D.EOut = 70000;
    D.STRESS = 68;
    D.TEMP = 20;
    D.DOUT = 3.5;
    return D;
}
const TLayerRows TypicalLayers = {{7, 3.5, 206010}, {30, 3.5, 70000}};

class FieldSeasonAtClock : public FieldSeason, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(FieldSeasonAtClock, TypicalConductorLivesDecadesToCenturies)
{
    Load("RM", GetParam());
    Download();
    TSimpleDaten Simple;
    ASSERT_TRUE(EvaluateMatrix(Setup, Matrix, TypicalConductor(), TypicalLayers, Simple));
    EXPECT_GT(Matrix.FACTOR, 0);
    EXPECT_GE(Matrix.Leben, 20);
    EXPECT_LE(Matrix.Leben, 500);
    // Aeolian vibration on an undamped span: some 1e8 cycles and hundreds to thousands of hours a year.
    EXPECT_GT(Matrix.NumOfCycles, 2e7);
    EXPECT_LT(Matrix.NumOfCycles, 2e9);
    EXPECT_GT(Matrix.VibrationTime, 300);
    EXPECT_LT(Matrix.VibrationTime, 6000);
    ASSERT_TRUE(Simple.CalcStresses(0.3, Matrix.DIST));
    EXPECT_GT(Simple.Spa, 0);
}

TEST_P(FieldSeasonAtClock, CountsFitTheMeasurementsAndMostlySmallAmplitudes)
{
    Load("RM", GetParam());
    Download();
    // About three months of 10 s every 15 minutes.
    EXPECT_EQ(Setup.Duration, 10);
    EXPECT_EQ(Setup.CycleTimeBase * Setup.CycleCount, Interval);
    EXPECT_NEAR(Matrix.NoOfMess, 91 * 96, 96);
    EXPECT_NEAR(SecondsOf(Matrix.LastMeas) - SecondsOf(Matrix.FirstMeas), (Matrix.NoOfMess - 1.0) * Interval, 1);

    double All = 0, Small = 0, Large = 0;
    for (int c = 0; c < Setup.NFreq; ++c) {
        double Column = 0;
        for (int r = 0; r < Setup.NAmpli; ++r) {
            const double Count = Matrix.Counts[r][c];
            Column += Count;
            const double Lower = r == 0 ? Setup.MinAmpli : Setup.AmpliBounds[r - 1];
            Small += Lower < 150 ? Count : 0;
            Large += Lower >= 500 ? Count : 0;
        }
        // No more half cycles than the class's highest frequency allows in the time measured.
        EXPECT_LE(Column, 2 * Setup.FreqBounds[c] * Setup.Duration * Matrix.NoOfMess) << "frequency class " << c;
        All += Column;
    }
    EXPECT_GT(Small, 0.8 * All);
    EXPECT_GT(Large, 0);  // a thin tail of large amplitudes
    EXPECT_LT(Large, 0.002 * All);
    for (int r = Setup.NAmpli; r < 32; ++r)
        for (int c = 0; c < 32; ++c)
            EXPECT_EQ(Matrix.Counts[r][c], 0u);
}

TEST_P(FieldSeasonAtClock, WindClassesCountTheMeasurementsThatHadWind)
{
    Load("RM", GetParam());
    Download();
    const TSlowTimeHists Ring = SlowRing();
    ASSERT_EQ(Ring.size(), Matrix.NoOfMess);
    std::uint32_t WithWind = 0;
    for (const TSlowTimeHist& Entry : Ring) {
        double Speed = 0;
        ASSERT_TRUE(WindSpeed(Setup, SlowHistWindRaw(Entry), Speed));
        WithWind += Speed >= Setup.MinWind && Speed < Setup.WindBounds[Setup.NWind - 1];
    }
    const std::uint32_t Counted = std::accumulate(Matrix.WindCounts.begin(), Matrix.WindCounts.end(), 0u);
    EXPECT_EQ(Counted, WithWind);
    EXPECT_LT(Counted, Matrix.NoOfMess);
    EXPECT_GT(Counted, Matrix.NoOfMess / 2);
}

TEST_P(FieldSeasonAtClock, RingIsGustyWithADailyTemperatureCycleUpToTheClock)
{
    const std::uint32_t Clock = GetParam();
    Load("RM", Clock);
    Download();
    const TSlowTimeHists Ring = SlowRing();
    ASSERT_FALSE(Ring.empty());
    EXPECT_EQ(Ring.back().DateTime, Matrix.LastMeas);
    EXPECT_EQ(Ring.front().DateTime, Matrix.FirstMeas);
    EXPECT_LE(SecondsOf(Matrix.LastMeas), Clock);
    EXPECT_GT(SecondsOf(Matrix.LastMeas), Clock - Interval);
    EXPECT_LE(Setup.BeginTime, Matrix.FirstMeas);
    EXPECT_GT(SecondsOf(Setup.EndTime), Clock);
    double Calm = 0, Strong = 0, Highest = 0, Afternoon = 0, Night = 0;
    int AfternoonCount = 0, NightCount = 0;
    for (std::size_t i = 0; i < Ring.size(); ++i) {
        if (i > 0) {
            ASSERT_EQ(SecondsOf(Ring[i].DateTime) - SecondsOf(Ring[i - 1].DateTime), Interval) << i;
        }
        double Speed = 0;
        WindSpeed(Setup, SlowHistWindRaw(Ring[i]), Speed);
        Calm += Speed < 1;
        Strong += Speed >= 10.8;
        Highest = std::max(Highest, Speed);
        const int Hour = static_cast<int>(SecondsOf(Ring[i].DateTime) % 86400 / 3600);
        if (Hour >= 13 && Hour < 16)
            Afternoon += Ring[i].Temperature, ++AfternoonCount;
        if (Hour >= 3 && Hour < 6)
            Night += Ring[i].Temperature, ++NightCount;
    }
    EXPECT_GT(Calm, 0.02 * Ring.size());
    EXPECT_LT(Calm, 0.3 * Ring.size());
    EXPECT_GT(Strong, 0);
    EXPECT_LT(Highest, Setup.WindBounds[Setup.NWind - 1]);  // inside the wind classes
    EXPECT_GT(Afternoon / AfternoonCount - Night / NightCount, 3);
}

TEST_P(FieldSeasonAtClock, TimeHistoriesShowWhatTheirListLineSays)
{
    Load("RM", GetParam());
    Download();
    const auto Histories = TimeHistories(10);
    ASSERT_GE(Histories.size(), 5u);
    const double Seconds = Setup.TimeHistoryDuration * 0.5;
    for (const auto& [Line, Data] : Histories) {
        const auto [Low, High] = std::minmax_element(Data.Samples.begin(), Data.Samples.end());
        EXPECT_EQ(*High - *Low, Line.MaxDiff);
        EXPECT_EQ(Data.WindRaw, Line.WindRaw);
        EXPECT_EQ(Data.Temperature, Line.Temperature);
        EXPECT_GE(Line.DateTime, Matrix.FirstMeas);
        EXPECT_LE(Line.DateTime, Matrix.LastMeas + Setup.Duration / 86400.0);
        // At the trigger or above, and the vortex-shedding frequency of the wind in the list line.
        EXPECT_GE(Line.MaxDiff * 2000.0 / 832, Setup.TimeHistHyst - 10);
        double Wind = 0;
        ASSERT_TRUE(WindSpeed(Setup, Line.WindRaw, Wind));
        const double Frequency = DominantFrequencyHz(Data, Seconds);
        EXPECT_GE(Frequency, Setup.MinFreq);
        EXPECT_LT(Frequency, UpperFrequency(Setup));
        EXPECT_NEAR(Frequency, StrouhalFrequencyHz(Wind, 24.5), 0.15 * StrouhalFrequencyHz(Wind, 24.5));
    }
}

// The recorder is set up with classes in round micrometres: its stored digits convert to them exactly.
TEST_P(FieldSeasonAtClock, ClassesAreRoundMicrometresAndHoldTheAmplitudes)
{
    Load("RM", GetParam());
    Download();
    std::vector<double> Bounds = {Setup.MinAmpli, double(Setup.Hysteresis), double(Setup.TimeHistHyst)};
    Bounds.insert(Bounds.end(), Setup.AmpliBounds.begin(), Setup.AmpliBounds.begin() + Setup.NAmpli);
    for (const double Bound : Bounds)
        EXPECT_EQ(std::fmod(Bound, 5.0), 0.0) << Bound << " um";
    // The largest amplitudes stay below the top class, which would take anything above it.
    for (int c = 0; c < Setup.NFreq; ++c)
        EXPECT_EQ(Matrix.Counts[Setup.NAmpli - 1][c], 0u) << "frequency class " << c;
}

INSTANTIATE_TEST_SUITE_P(Clocks, FieldSeasonAtClock, ::testing::ValuesIn(Clocks),
                         [](const auto& Info) { return "UnixClock" + std::to_string(Info.param); });

// The frequency class bounds the windows and reports show are round: the recorder stores periods in
// whole milliseconds, so only periods whose frequency is round are set up (whole hertz below 10 Hz,
// multiples of 5 Hz above).
TEST_F(FieldSeason, FrequencyClassBoundsAreRound)
{
    Attach(FieldSetup("RM"));
    ASSERT_EQ(Comm->GetSetup(Setup), rcOk);
    ASSERT_GT(Setup.NFreq, 0);
    std::vector<double> Bounds = {Setup.MinFreq};
    Bounds.insert(Bounds.end(), Setup.FreqBounds.begin(), Setup.FreqBounds.begin() + Setup.NFreq);
    for (const double Hz : Bounds) {
        const double Step = Hz < 10 ? 1 : 5;
        EXPECT_NEAR(Hz, Step * std::round(Hz / Step), 0.35) << Hz << " Hz";
    }
}

TEST_F(FieldSeason, RecorderClockStartsAtTheSeasonsEndAndRuns)
{
    Load("RM", Clocks[0]);
    TDateTime Clock = 0;
    ASSERT_EQ(Comm->GetDateTime(Clock), rcOk);
    EXPECT_EQ(SecondsOf(Clock), Clocks[0]);
    Bus->Clock().SleepMs(5000);
    ASSERT_EQ(Comm->GetDateTime(Clock), rcOk);
    EXPECT_EQ(SecondsOf(Clock), Clocks[0] + 5);
}

TEST_F(FieldSeason, SameSeedSameSeason)
{
    Load("RM", Clocks[0]);
    const TSimRecorderState First = Device->Recorder().State;
    const auto FirstRing = Device->Recorder().Commands.SlowRing;
    Load("RM", Clocks[0]);
    EXPECT_EQ(Device->Recorder().State.Counts, First.Counts);
    EXPECT_EQ(Device->Recorder().State.WindCounts, First.WindCounts);
    EXPECT_TRUE(std::equal(FirstRing.begin(), FirstRing.end(), Device->Recorder().Commands.SlowRing.begin(),
                           [](const TSimSlowEntry& A, const TSimSlowEntry& B) {
                               return A.Seconds == B.Seconds && A.ThirdAndWind == B.ThirdAndWind &&
                                      A.WindLow == B.WindLow && A.Temperature == B.Temperature;
                           }));
}

// Autumn and winter bring storms that fill the upper wind classes; summer winds seldom get there.
TEST_F(FieldSeason, AutumnStormsReachTheUpperWindClasses)
{
    const auto StrongWinds = [this](std::uint32_t Clock) {
        Load("RM", Clock);
        Download();
        const TSlowTimeHists Ring = SlowRing();
        return std::count_if(Ring.begin(), Ring.end(), [this](const TSlowTimeHist& Entry) {
            double Speed = 0;
            return WindSpeed(Setup, SlowHistWindRaw(Entry), Speed) && Speed >= 10;
        });
    };
    const auto Summer = StrongWinds(1756728000u);  // June to August
    const auto Autumn = StrongWinds(Clocks[0]);    // September to December
    EXPECT_GT(Matrix.WindCounts[Setup.NWind - 1], 4u);  // 15 to 20 m/s: a few storm hours
    EXPECT_GT(Matrix.WindCounts[Setup.NWind - 2], 4 * Matrix.WindCounts[Setup.NWind - 1]);
    EXPECT_GT(Autumn, 2 * Summer);
}

// From September to December the days shorten and the sun stands lower: the air cools, its daily
// swing narrows and the sun warms the conductor less at noon.
TEST_F(FieldSeason, DecemberDaysAreDullerThanSeptemberDays)
{
    Load("RM", Clocks[0]);  // 12 September to 12 December
    Download();
    struct TDay {
        double Lowest = 1e9, Highest = -1e9, Sum = 0;
        int Count = 0;
        double NoonWarming = 0;  // conductor above air, 11 to 13 h
        int NoonCount = 0;
    };
    std::map<int, TDay> September, December;  // by day of the month
    for (const TSlowTimeHist& Entry : SlowRing()) {
        const std::tm Calendar = CalendarOf(Entry.DateTime);
        if (Calendar.tm_mon != 8 && Calendar.tm_mon != 11)
            continue;
        TDay& Day = (Calendar.tm_mon == 8 ? September : December)[Calendar.tm_mday];
        Day.Lowest = std::min<double>(Day.Lowest, Entry.Temperature);
        Day.Highest = std::max<double>(Day.Highest, Entry.Temperature);
        Day.Sum += Entry.Temperature;
        ++Day.Count;
        if (Calendar.tm_hour >= 11 && Calendar.tm_hour < 13) {
            Day.NoonWarming += SlowHistThirdValue(Setup, Entry) - Entry.Temperature;
            ++Day.NoonCount;
        }
    }
    const auto Means = [](const std::map<int, TDay>& Days) {
        double Mean = 0, Range = 0, Warming = 0;
        int Complete = 0;
        for (const auto& [Date, Day] : Days)
            if (Day.NoonCount == 8) {
                Mean += Day.Sum / Day.Count;
                Range += Day.Highest - Day.Lowest;
                Warming += Day.NoonWarming / Day.NoonCount;
                ++Complete;
            }
        return std::tuple{Mean / Complete, Range / Complete, Warming / Complete};
    };
    ASSERT_GE(September.size(), 15u);
    ASSERT_GE(December.size(), 10u);
    const auto [SeptemberMean, SeptemberRange, SeptemberWarming] = Means(September);
    const auto [DecemberMean, DecemberRange, DecemberWarming] = Means(December);
    EXPECT_GT(SeptemberMean, 10);
    EXPECT_LT(DecemberMean, 6);
    EXPECT_GT(SeptemberRange, DecemberRange + 2);
    EXPECT_GT(DecemberRange, 1.5);
    EXPECT_GT(SeptemberWarming, DecemberWarming + 1.5);
}

TEST_F(FieldSeason, FactoryResetKeepsTheFieldClasses)
{
    Load("NOV", Clocks[0]);
    TSimRecorderState& State = Device->Recorder().State;
    const auto Bounds = State.AmpliBounds;
    State.AmpliBounds.fill(1);
    ASSERT_EQ(Comm->ResetToFactoryDefaults(128, 1), rcOk);
    EXPECT_EQ(State.AmpliBounds, Bounds);
    EXPECT_EQ(State.ProductCode, "NOV");
}

// The bundle recorder of the second program: subspan oscillation at 0.5 to 5 Hz in mm.
class BundleSeason : public FieldSeason {
protected:
    void SetUp() override
    {
        SelectVariant(OrmalixQL2Variant());
        FieldSeason::SetUp();
        Load("QL", Clocks[0]);
    }
    void TearDown() override { SelectVariant(OrmalixVariant()); }
};

TEST_F(BundleSeason, SubspanOscillationFillsEveryChartInMillimetres)
{
    Download();
    EXPECT_EQ(Setup.FastChannel, 4);
    EXPECT_EQ(Setup.BridgeUnit.str(), "mm");
    EXPECT_DOUBLE_EQ(Setup.MinFreq, 0.5);
    EXPECT_DOUBLE_EQ(UpperFrequency(Setup), 5.0);
    EXPECT_DOUBLE_EQ(Setup.MinAmpli, 2);
    EXPECT_GT(std::accumulate(Matrix.WindCounts.begin(), Matrix.WindCounts.end(), 0u), 0u);
    // The bundle data the season was made with, as entered in the project editor.
    Matrix.Force = 30000;
    Matrix.Weight = 1.74;
    Matrix.SensorDistance = 4;
    Matrix.SubspanLength = 60;
    CalcSubspanMatrix(Setup, Matrix);
    EXPECT_NEAR(Matrix.F0, 1.094, 0.001);
    int ColumnsWithCounts = 0, RowsWithCounts = 0;
    for (int c = 0; c < Setup.NFreq; ++c) {
        std::uint64_t Column = 0;
        for (int r = 0; r < Setup.NAmpli; ++r)
            Column += Matrix.SubspanCounts[r][c];
        ColumnsWithCounts += Column > 0;
    }
    for (int r = 0; r < Setup.NAmpli; ++r) {
        std::uint64_t Row = 0;
        for (int c = 0; c < Setup.NFreq; ++c)
            Row += Matrix.Counts[r][c];
        RowsWithCounts += Row > 0;
    }
    EXPECT_GE(ColumnsWithCounts, 3);
    EXPECT_GE(RowsWithCounts, Setup.NAmpli / 2);
}

// The classes take what the sensor measures and what the conversion makes of it at the loop's
// antinode: neither reaches the top class, and the maximum amplitude rises towards the subspan's
// own frequencies instead of standing flat at the top.
TEST_F(BundleSeason, AmplitudesStayInsideTheClassesAlsoAtTheAntinode)
{
    Download();
    Matrix.Force = 30000;
    Matrix.Weight = 1.74;
    Matrix.SensorDistance = 4;
    Matrix.SubspanLength = 60;
    CalcSubspanMatrix(Setup, Matrix);
    EXPECT_GE(Setup.AmpliBounds[Setup.NAmpli - 1], Setup.BridgeMaxValue);
    for (int c = 0; c < Setup.NFreq; ++c) {
        EXPECT_EQ(Matrix.Counts[Setup.NAmpli - 1][c], 0u) << "frequency class " << c;
        EXPECT_EQ(Matrix.SubspanCounts[Setup.NAmpli - 1][c], 0u) << "frequency class " << c;
    }
    const TMaxAmpliPoints Points = MaxAmpliPoints(Setup, Matrix, Matrix.SubspanCounts, false);
    EXPECT_LT(Points.HighestClass, Setup.NAmpli);
    TChartPoints Occupied;
    std::copy_if(Points.MaxAmp.begin(), Points.MaxAmp.end(), std::back_inserter(Occupied),
                 [](const TChartPoint& P) { return P.Y > 0; });
    ASSERT_GE(Occupied.size(), 3u);
    const auto [Lowest, Highest] = std::minmax_element(
        Occupied.begin(), Occupied.end(), [](const TChartPoint& A, const TChartPoint& B) { return A.Y < B.Y; });
    EXPECT_GE(Highest->Y - Lowest->Y, 3);
    // Highest at the first natural frequency (1.09 Hz) or at the second mode.
    EXPECT_TRUE(std::fabs(Highest->X - Matrix.F0) < 0.3 || std::fabs(Highest->X - 2 * Matrix.F0) < 0.5)
        << Highest->X << " Hz";
}

TEST_F(BundleSeason, TimeHistoriesOscillateSlowlyWithTheirListLine)
{
    Download();
    const auto Histories = TimeHistories(20);
    ASSERT_GE(Histories.size(), 3u);
    const double Seconds = Setup.TimeHistoryDuration * 0.5;
    for (const auto& [Line, Data] : Histories) {
        const auto [Low, High] = std::minmax_element(Data.Samples.begin(), Data.Samples.end());
        EXPECT_EQ(*High - *Low, Line.MaxDiff);
        EXPECT_EQ(Data.WindRaw, Line.WindRaw);
        const double Frequency = DominantFrequencyHz(Data, Seconds);
        EXPECT_GE(Frequency, 0.5);
        EXPECT_LT(Frequency, 5);
    }
}

}  // namespace
