#pragma once
// The weather at an overhead line over a field season, one sample per measuring interval: gusty wind
// between calm and a strong breeze (weather systems of a few days, showers of a few hours, a daily
// rhythm, gusts), air temperature with its season, daily cycle and weather, and the conductor's
// temperature (air plus load and sunshine, less wind cooling).
#include <cstdint>
#include <vector>

struct TSimWeatherSample {
    std::uint32_t Seconds = 0;  // local time, seconds since 1970-01-01 (the recorder's clock)
    double WindMs = 0;
    double AirC = 0;
    double ConductorC = 0;
};

constexpr double SimStrongBreezeMs = 13.8;  // the top of Beaufort 6

// Count samples Interval seconds apart, the last at Last. The same seed gives the same wind
// whatever Last is; temperatures follow the season and the time of day of each sample.
std::vector<TSimWeatherSample> SimulateWeather(std::uint32_t Last, int Count, std::uint32_t Interval,
                                               std::uint64_t Seed);
