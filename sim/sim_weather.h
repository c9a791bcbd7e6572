#pragma once
// The weather at an overhead line in a temperate climate (about 50° north), one sample per measuring
// interval: gusty wind between calm and storm (weather systems of a few days, showers of a few hours,
// storms that come mostly in autumn and winter, a daily rhythm, gusts), air temperature with its
// season, weather and a daily swing that follows the sun, and the conductor's temperature (air plus
// load and sunshine, less wind cooling). The sun rises late and stands low in winter, and clouds
// hide it more often then.
#include <cstdint>
#include <vector>

struct TSimWeatherSample {
    std::uint32_t Seconds = 0;  // local time, seconds since 1970-01-01 (the recorder's clock)
    double WindMs = 0;
    double AirC = 0;
    double ConductorC = 0;
};

// Wind stays below the top of the wind sensor's range (20 m/s): the strongest gusts level off there.
constexpr double SimTopWindMs = 19.5;

// Count samples Interval seconds apart, the last at Last. The same seed and Last give the same
// weather.
std::vector<TSimWeatherSample> SimulateWeather(std::uint32_t Last, int Count, std::uint32_t Interval,
                                               std::uint64_t Seed);
