#include "sim/sim_weather.h"

#include "sim/sim_random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double TwoPi = 2 * std::numbers::pi;

// A Gaussian process with unit variance that forgets its past over Tau seconds.
class TRedNoise {
public:
    TRedNoise(double TauSeconds, double StepSeconds, TSimRandom& Random)
        : FKeep(std::exp(-StepSeconds / TauSeconds)), FValue(Random.Normal())
    {
    }
    double Step(TSimRandom& Random)
    {
        FValue = FKeep * FValue + std::sqrt(1 - FKeep * FKeep) * Random.Normal();
        return FValue;
    }

private:
    double FKeep;
    double FValue;
};

// Hourly mean winds over open country follow a Weibull distribution; a normal value is mapped onto
// it through its probability.
double WeibullWind(double Normal)
{
    constexpr double Scale = 4.6, Shape = 1.9;  // m/s
    const double P = std::clamp(0.5 * std::erfc(-Normal / std::numbers::sqrt2), 1e-12, 1 - 1e-12);
    return Scale * std::pow(-std::log(1 - P), 1 / Shape);
}

double HourOfDay(std::uint32_t Seconds) { return (Seconds % 86400u) / 3600.0; }

// Mean air temperature of the day in a temperate climate: coldest in late January.
double SeasonalAirC(std::uint32_t Seconds)
{
    constexpr double DaysPerYear = 365.2425;
    const double YearPhase = std::fmod(Seconds / 86400.0 - 22.0, DaysPerYear) / DaysPerYear;
    return 9.5 - 9.0 * std::cos(TwoPi * YearPhase);
}

}  // namespace

std::vector<TSimWeatherSample> SimulateWeather(std::uint32_t Last, int Count, std::uint32_t Interval,
                                               std::uint64_t Seed)
{
    TSimRandom Random(Seed);
    const double Step = Interval;
    TRedNoise Synoptic(2.5 * 86400, Step, Random), Showers(4 * 3600, Step, Random),
        AirAnomaly(3 * 86400, Step, Random);
    std::vector<TSimWeatherSample> Samples(static_cast<std::size_t>(std::max(Count, 0)));
    for (int i = 0; i < Count; ++i) {
        TSimWeatherSample& S = Samples[static_cast<std::size_t>(i)];
        S.Seconds = Last - Interval * static_cast<std::uint32_t>(Count - 1 - i);
        const double Hour = HourOfDay(S.Seconds);
        const double Level = WeibullWind(0.75 * Synoptic.Step(Random) + 0.66 * Showers.Step(Random));
        const double Daily = 1 + 0.25 * std::sin(TwoPi * (Hour - 9) / 24);  // windiest mid-afternoon
        const double Gust = 1 + 0.18 * Random.Normal();
        S.WindMs = std::clamp(Level * Daily * Gust, 0.0, SimStrongBreezeMs);

        const double Calm = 1 - std::min(S.WindMs, 8.0) / 8;  // still air lets the day swing wider
        const double DailySwing = (4 + 2 * Calm) * std::cos(TwoPi * (Hour - 15) / 24);
        S.AirC = SeasonalAirC(S.Seconds) + DailySwing + 3 * AirAnomaly.Step(Random);
        const double Sun = std::max(0.0, std::sin(TwoPi * (Hour - 6) / 24));
        S.ConductorC = S.AirC + 3 + 8 * Sun / (1 + 0.3 * S.WindMs);
    }
    return Samples;
}
