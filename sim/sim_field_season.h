#pragma once
// One season of field data in a simulated recorder, generated from the weather and vibration models
// with a fixed seed: the count matrix and wind classes of 10 s measurements every interval, the
// statistics, the wind/temperature ring at the interval and the time histories of the measurements
// that reached the trigger, all ending at the recorder's clock.
#include "sim/sim_recorder.h"

#include <cstdint>

struct TSimSeason {
    std::uint32_t ClockSeconds = 0;  // the recorder's clock at the read-out: the season ends here
    int Days = 91;                   // at most a year, what the wind/temperature ring holds
    std::uint64_t WeatherSeed = 0x5EA5011;
    std::uint64_t VibrationSeed = 0xAE011A;
};

// Replaces Recorder's measurements and rings with a season measured under its current setup
// (FieldSetup gives a suitable one) and sets its clock to the season's end.
void LoadFieldSeason(TSimRecorder& Recorder, const TSimSeason& Season);

// The PC's local time as a recorder keeps it: seconds since 1970-01-01 00:00 local time.
std::uint32_t PcClockSeconds();
