#pragma once
// Aeolian vibration of a single conductor: vortices shed at the Strouhal frequency drive it in
// steady moderate wind; the bending amplitude a recorder 89 mm from the clamp measures is mostly
// small, with a thin tail of large ones when the wind is steady at a few m/s.
#include "sim/sim_random.h"
#include "sim/sim_vibration.h"

// Vortex-shedding frequency (Strouhal number 0.185): Hz for a wind in m/s and a diameter in mm.
double StrouhalFrequencyHz(double WindMs, double DiameterMm);

// The vibration during one measurement in a wind of WindMs; amplitudes in µm.
TSimVibration AeolianVibration(double WindMs, double DiameterMm, TSimRandom& Random);
