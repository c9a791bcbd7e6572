#include "sim/sim_aeolian_vibration.h"

#include <cmath>

double StrouhalFrequencyHz(double WindMs, double DiameterMm) { return 185.0 * WindMs / DiameterMm; }

TSimVibration AeolianVibration(double WindMs, double DiameterMm, TSimRandom& Random)
{
    // Below about 0.8 m/s the wind brings too little energy, above about 7.5 m/s it is too turbulent
    // for the vortices to lock in; even in between, gusts and oblique wind often break them up.
    if (WindMs < 0.8 || WindMs > 7.5 || !Random.Chance(0.7))
        return {};
    const double Frequency = StrouhalFrequencyHz(WindMs, DiameterMm) * (1 + 0.03 * Random.Normal());
    const double Steadiness = (WindMs - 3.5) / 1.8;
    const double Median = 58.0 * std::exp(-Steadiness * Steadiness);  // µm at 89 mm from the clamp
    return {Frequency, Median * std::exp(0.42 * Random.Normal())};
}
