/*
 * Computes powers through exp and log, with fixed answers where log cannot be used: near-zero
 * bases give 0, near-zero exponents give 1, and a negative base with a whole exponent takes its
 * sign from the exponent's parity.
 */
#include "records/guarded_power.h"

#include <cmath>

bool IsIntegral(double X)
{
    // Magnitudes at or beyond the int range, and NaN, are never whole, so llround below stays in
    // range.
    if (!(std::fabs(X) < 2147483647.0))
        return false;
    const double fraction = X - std::trunc(X);
    return std::fabs(fraction) < 1e-39 || std::fabs(1.0 - std::fabs(fraction)) < 1e-39;
}

double PowerEx(double Base, double Exponent)
{
    if (std::fabs(Base) < 1e-39)
        return 0.0;
    if (std::fabs(Exponent) < 1e-39)
        return 1.0;
    if (Base > 0)
        return std::exp(Exponent * std::log(Base));
    if (Base < 0 && IsIntegral(Exponent)) {
        const double magnitude = std::exp(Exponent * std::log(-Base));
        return (std::llround(Exponent) % 2 != 0) ? -magnitude : magnitude;
    }
    return 0.0;
}
