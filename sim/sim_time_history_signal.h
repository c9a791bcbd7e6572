#pragma once
// The samples of a recorded time history: a slowly beating sine at the vibration's frequency around
// mid-range, whose largest swing is the measurement's largest half cycle, packed as the recorder
// sends them (10 bits a sample, most significant bit first). MaxDiff is taken from the samples, so
// the list line and the history agree.
#include "sim/sim_random.h"
#include "sim/sim_recorder_commands.h"

#include <array>
#include <cstdint>

constexpr int SimTimeHistSamples = 1024;
using TSimSamples = std::array<std::uint16_t, SimTimeHistSamples>;

// Samples over Seconds of a vibration at FrequencyHz whose largest peak-to-peak swing is Largest digits.
TSimSamples TimeHistorySamples(double FrequencyHz, double Largest, double Seconds, TSimRandom& Random);

// Packed and MaxDiff of History from Samples.
void StoreTimeHistorySamples(const TSimSamples& Samples, TSimTimeHist& History);
