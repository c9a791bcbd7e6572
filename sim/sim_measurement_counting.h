#pragma once
// How the recorder books one measurement: every half cycle of at least the lowest amplitude into
// its amplitude and frequency class, the measurement's wind into its wind class. Classes are the
// state's raw bounds (amplitude digits, periods in ms, wind speed x 5), so the counts match what
// the program reads back in its own units.
#include "sim/sim_random.h"
#include "sim/sim_recorder.h"
#include "sim/sim_vibration.h"

// Amplitude digits per unit of the fast channel: calibrated (mode 4) or 832 digits per 2000 µm.
double AmplitudeDigitsPerUnit(const TSimRecorderState& State);

// The wind sensor's raw value for a wind speed (0 without sensor).
std::uint16_t WindRawOf(const TSimRecorderState& State, double WindMs);
double WindMsOf(const TSimRecorderState& State, std::uint16_t WindRaw);

// Frequency class of a frequency, -1 outside the classes.
int FrequencyClassOf(const TSimRecorderState& State, double FrequencyHz);

// Adds the half cycles of one measurement of State.Duration seconds to State.Counts; returns the
// largest half cycle's peak-to-peak amplitude in digits (0 when the conductor kept still or moved
// outside the frequency classes).
double CountVibration(TSimRecorderState& State, const TSimVibration& Vibration, TSimRandom& Random);

// Adds one measurement to the wind class of WindRaw; calm below the lowest class is not counted.
void CountWind(TSimRecorderState& State, std::uint16_t WindRaw);
