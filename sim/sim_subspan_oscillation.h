#pragma once
// Motion of a bundle subconductor between two spacers: in strong wind the leeward subconductor in
// the wake of the windward one oscillates in the subspan's first or second mode (0.5 to 5 Hz, tens
// to hundreds of mm at the loop's antinode); in lighter wind turbulence only buffets it a little.
// The swing levels off as the wind rises and never exceeds the bundle spacing, where the
// subconductors would clash; a second-mode loop, half as long, swings half as wide. A recorder near
// the spacer sees the loop's amplitude reduced by the mode shape.
#include "sim/sim_random.h"
#include "sim/sim_vibration.h"

struct TSimSubspan {
    double ForceN = 30000;       // subconductor tension
    double WeightKgM = 1.74;     // subconductor mass per metre
    double LengthM = 60;         // distance between the spacers
    double SensorDistanceM = 4;  // recorder to the nearer spacer clamp
    double SpacingMm = 450;      // between the subconductors

    // First natural frequency of the subspan, a taut string: sqrt(T / m) / (2 L).
    double F0Hz() const;
};

// The motion during one measurement in a wind of WindMs; amplitudes in mm.
TSimVibration SubspanOscillation(double WindMs, const TSimSubspan& Span, TSimRandom& Random);
