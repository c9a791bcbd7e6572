#include "sim/sim_weather.h"

#include "sim/sim_random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double TwoPi = 2 * std::numbers::pi;
constexpr double DaysPerYear = 365.2425;
constexpr double LatitudeRad = 50 * std::numbers::pi / 180;
constexpr double TiltRad = 23.44 * std::numbers::pi / 180;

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

double HourOfDay(std::uint32_t Seconds) { return (Seconds % 86400u) / 3600.0; }

// Days since the start of the year.
double DayOfYear(std::uint32_t Seconds) { return std::fmod(Seconds / 86400.0, DaysPerYear); }

// 1 around the given day of the year, 0 half a year away.
double SeasonPeak(std::uint32_t Seconds, double PeakDay)
{
    return 0.5 + 0.5 * std::cos(TwoPi * (DayOfYear(Seconds) - PeakDay) / DaysPerYear);
}

// Hourly mean winds over open country follow a Weibull distribution (winter's a little stronger); a
// normal value is mapped onto it through its probability.
double WeibullWind(double Normal, std::uint32_t Seconds)
{
    constexpr double Shape = 1.9;
    const double Scale = 3.3 + 1.5 * SeasonPeak(Seconds, 15);  // m/s
    const double P = std::clamp(0.5 * std::erfc(-Normal / std::numbers::sqrt2), 1e-12, 1 - 1e-12);
    return Scale * std::pow(-std::log(1 - P), 1 / Shape);
}

// Gusts above some 14 m/s level off towards the top of the sensor's range.
double LevelOff(double WindMs)
{
    constexpr double Knee = 14;
    constexpr double Room = SimTopWindMs - Knee;
    if (WindMs <= Knee)
        return std::max(WindMs, 0.0);
    return SimTopWindMs - Room * std::exp(-(WindMs - Knee) / Room);
}

// The storms of the season: about one in twelve days when they are most frequent (December), hardly
// any in early summer. Each one builds up over some hours, peaks and dies down again.
class TStorms {
public:
    // The wind a storm adds at this time, m/s.
    double Step(std::uint32_t Seconds, double StepSeconds, TSimRandom& Random)
    {
        const double PerDay = 0.005 + 0.08 * SeasonPeak(Seconds, 340);
        if (Random.Chance(PerDay * StepSeconds / 86400)) {
            const double WidthHours = 3 + 3 * Random.Uniform();
            FActive.push_back({Seconds, WidthHours, 4 + 8 * Random.Uniform()});
        }
        double Added = 0;
        for (const TStorm& Storm : FActive) {
            const double FromPeak = ((Seconds - Storm.Start) / 3600.0 - 2 * Storm.WidthHours) / Storm.WidthHours;
            Added = std::max(Added, Storm.PeakMs * std::exp(-0.5 * FromPeak * FromPeak));
        }
        std::erase_if(FActive, [Seconds](const TStorm& Storm) {
            return (Seconds - Storm.Start) / 3600.0 > 4 * Storm.WidthHours;
        });
        return Added;
    }

private:
    struct TStorm {
        std::uint32_t Start;
        double WidthHours;
        double PeakMs;
    };
    std::vector<TStorm> FActive;
};

// Mean air temperature of the day: 0.5 °C in late January, 18.5 °C in late July.
double SeasonalAirC(std::uint32_t Seconds) { return 18.5 - 18.0 * SeasonPeak(Seconds, 22); }

// Sine of the sun's elevation at the sample's time (negative while the sun is down); the clock's
// local time stands for the solar time. At noon (HourOfDay 12) it is the day's highest.
double SunElevationSine(std::uint32_t Seconds, double Hour)
{
    const double Declination = -TiltRad * std::cos(TwoPi * (DayOfYear(Seconds) + 10) / DaysPerYear);
    return std::sin(LatitudeRad) * std::sin(Declination) +
           std::cos(LatitudeRad) * std::cos(Declination) * std::cos(TwoPi * (Hour - 12) / 24);
}

}  // namespace

std::vector<TSimWeatherSample> SimulateWeather(std::uint32_t Last, int Count, std::uint32_t Interval,
                                               std::uint64_t Seed)
{
    TSimRandom Random(Seed);
    const double Step = Interval;
    TRedNoise Synoptic(2.5 * 86400, Step, Random), Showers(4 * 3600, Step, Random),
        AirAnomaly(3 * 86400, Step, Random), Clouds(86400, Step, Random);
    TStorms Storms;
    std::vector<TSimWeatherSample> Samples(static_cast<std::size_t>(std::max(Count, 0)));
    for (int i = 0; i < Count; ++i) {
        TSimWeatherSample& S = Samples[static_cast<std::size_t>(i)];
        S.Seconds = Last - Interval * static_cast<std::uint32_t>(Count - 1 - i);
        const double Hour = HourOfDay(S.Seconds);
        const double Level = WeibullWind(0.75 * Synoptic.Step(Random) + 0.66 * Showers.Step(Random), S.Seconds) +
                             Storms.Step(S.Seconds, Step, Random);
        const double Daily = 1 + 0.25 * std::sin(TwoPi * (Hour - 9) / 24);  // windiest mid-afternoon
        const double Gust = 1 + 0.12 * Random.Normal();
        S.WindMs = LevelOff(Level * Daily * Gust);

        // Winter and windy weather bring cloud.
        const double Clear =
            std::clamp(0.6 - 0.3 * SeasonPeak(S.Seconds, 0) + 0.3 * Clouds.Step(Random) - 0.03 * (Level - 5), 0.05, 1.0);
        const double Calm = 1 - std::min(S.WindMs, 8.0) / 8;  // still air lets the day swing wider
        const double NoonSun = std::max(0.0, SunElevationSine(S.Seconds, 12));
        const double DailyRange = (2 + 14 * NoonSun * Clear) * (0.8 + 0.4 * Calm);
        const double DailySwing = DailyRange / 2 * std::cos(TwoPi * (Hour - 15) / 24);
        S.AirC = SeasonalAirC(S.Seconds) + DailySwing + 3 * AirAnomaly.Step(Random);
        const double Sun = std::max(0.0, SunElevationSine(S.Seconds, Hour)) * Clear;
        S.ConductorC = S.AirC + 3 + 25 * Sun / (1 + 0.3 * S.WindMs);
    }
    return Samples;
}
