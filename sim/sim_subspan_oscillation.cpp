#include "sim/sim_subspan_oscillation.h"

#include <cmath>
#include <numbers>

double TSimSubspan::F0Hz() const { return std::sqrt(ForceN / WeightKgM) / (2 * LengthM); }

TSimVibration SubspanOscillation(double WindMs, const TSimSubspan& Span, TSimRandom& Random)
{
    if (WindMs < 1)
        return {};
    int Mode = 1;
    double Antinode = 0;  // mm peak to peak
    if (WindMs < 6) {
        const double Pick = Random.Uniform();
        Mode = Pick < 0.6 ? 1 : Pick < 0.9 ? 2 : 3;
        Antinode = (4 + 2 * WindMs) / Mode * std::exp(0.3 * Random.Normal());
    } else {
        Mode = Random.Chance(0.25 + 0.04 * (WindMs - 6)) ? 2 : 1;
        Antinode = 120 * std::tanh((WindMs - 5) / 6) / Mode * std::exp(0.25 * Random.Normal());
    }
    const double Frequency = Mode * Span.F0Hz() * (1 + 0.08 * Random.Normal());
    const double Shape = std::fabs(std::sin(std::numbers::pi * Span.SensorDistanceM / Span.LengthM * Mode));
    return {Frequency, Antinode * Shape, Span.SpacingMm / Mode * Shape};
}
