#include "sim/sim_field_season.h"

#include "sim/sim_aeolian_vibration.h"
#include "sim/sim_measurement_counting.h"
#include "sim/sim_subspan_oscillation.h"
#include "sim/sim_time_history_signal.h"
#include "sim/sim_weather.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

constexpr double ConductorDiameterMm = 24.5;  // 37 wires of 3.5 mm

struct TTriggered {
    std::uint32_t Seconds;
    double FrequencyHz;
    double Largest;  // digits peak to peak
    std::uint16_t WindRaw;
    std::int8_t AirC;
};

std::int8_t WholeDegrees(double C) { return static_cast<std::int8_t>(std::clamp(std::lround(C), -128l, 127l)); }

// Raw value of the temperature sensors: °C = raw x 200 / 1023 - 50.
std::uint16_t TemperatureRaw(double C)
{
    return static_cast<std::uint16_t>(std::clamp(std::lround((C + 50) * 1023 / 200), 0l, 1023l));
}

void FillTimeHistories(TSimRecorder& R, const std::vector<TTriggered>& Triggered, TSimRandom& Random)
{
    TSimRecorderState& S = R.State;
    auto& Ring = R.Commands.TimeHists;
    Ring.assign(S.NumOfTimeHists, {});
    // The ring keeps the latest histories; read from its start while it has not wrapped.
    const std::size_t Kept = std::min(Triggered.size(), Ring.size());
    const double Seconds = S.TimeHistoryDuration * 0.5;
    for (std::size_t k = 0; k < Kept; ++k) {
        const TTriggered& T = Triggered[Triggered.size() - Kept + k];
        TSimTimeHist& H = Ring[k];
        StoreTimeHistorySamples(TimeHistorySamples(T.FrequencyHz, T.Largest, Seconds, Random), H);
        H.Seconds = T.Seconds;
        H.WindRaw = H.ChunkWindRaw = T.WindRaw;
        H.Temperature = H.ChunkTemperature = T.AirC;
    }
    S.StatWords[0] = static_cast<std::uint16_t>(Kept);
    S.StatWords[1] = 0;
    S.StatLong = static_cast<std::uint32_t>(Triggered.size());
}

}  // namespace

void LoadFieldSeason(TSimRecorder& R, const TSimSeason& Season)
{
    TSimRecorderState& S = R.State;
    const std::uint32_t Interval = std::max<std::uint32_t>(1u, std::uint32_t{S.CycleTimeBase} * S.CycleCount);
    const std::uint32_t Last = Season.ClockSeconds - Season.ClockSeconds % Interval;
    const int Count = static_cast<int>(std::min<std::int64_t>(
        {std::int64_t{Season.Days} * 86400 / Interval, SimSlowRingSize, std::int64_t{Last / Interval} + 1}));
    const std::vector<TSimWeatherSample> Weather = SimulateWeather(Last, Count, Interval, Season.WeatherSeed);

    TSimRandom Random(Season.VibrationSeed);
    const TSimSubspan Span;
    const bool Bundle = S.ProductCode == "QL";
    const double TriggerDigits = S.TimeHistHyst;
    S.Counts = {};
    S.WindCounts = {};
    std::vector<TTriggered> Triggered;
    auto& Slow = R.Commands.SlowRing;
    Slow.assign(SimSlowRingSize, {});
    for (int i = 0; i < Count; ++i) {
        const TSimWeatherSample& W = Weather[static_cast<std::size_t>(i)];
        const std::uint16_t WindRaw = WindRawOf(S, W.WindMs);
        CountWind(S, WindRaw);
        const TSimVibration V = Bundle ? SubspanOscillation(W.WindMs, Span, Random)
                                       : AeolianVibration(W.WindMs, ConductorDiameterMm, Random);
        const double Largest = CountVibration(S, V, Random);
        if (Largest >= TriggerDigits && TriggerDigits > 0)
            Triggered.push_back({W.Seconds + 3, V.FrequencyHz, Largest, WindRaw, WholeDegrees(W.AirC)});
        TSimSlowEntry& E = Slow[static_cast<std::size_t>(i)];
        E.Seconds = W.Seconds;
        const std::uint16_t Third = TemperatureRaw(W.ConductorC);
        E.ThirdAndWind = static_cast<std::uint16_t>((Third & 0x0FFF) | ((WindRaw >> 8) & 0xF) << 12);
        E.WindLow = static_cast<std::uint8_t>(WindRaw);
        E.Temperature = WholeDegrees(W.AirC);
    }
    FillTimeHistories(R, Triggered, Random);

    S.ClockSeconds = Season.ClockSeconds;
    S.NoOfMess = static_cast<std::uint32_t>(Count);
    S.FirstMeas = Count > 0 ? Weather.front().Seconds : 0;
    S.LastMeas = Count > 0 ? Weather.back().Seconds : 0;
    S.StatWords[2] = static_cast<std::uint16_t>(Count);
    S.StatWords[3] = 0;
    S.BeginTime = S.FirstMeas;
    S.EndTime = S.FirstMeas + 365u * 86400u;
    S.BatteryUsed = static_cast<std::uint32_t>(Count) * 6u;
    S.TemperatureRaw = TemperatureRaw(Count > 0 ? Weather.back().AirC : 20.0);
    R.Commands.DefaultSetup = std::make_shared<TSimRecorderState>(S);
    R.Commands.FactorySetup = R.Commands.DefaultSetup;
}

std::uint32_t PcClockSeconds()
{
    const std::time_t Now = std::time(nullptr);
    std::tm Local{};
    localtime_r(&Now, &Local);
    return static_cast<std::uint32_t>(Now + Local.tm_gmtoff);
}
