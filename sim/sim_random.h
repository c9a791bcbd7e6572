#pragma once
// A small random source that gives the same sequence on every platform and standard library, so a
// simulated field season is the same wherever it is generated (the standard distributions are not).
#include <cmath>
#include <cstdint>
#include <numbers>

class TSimRandom {
public:
    explicit TSimRandom(std::uint64_t Seed) : FState(Seed) {}

    // splitmix64
    std::uint64_t Next()
    {
        std::uint64_t Z = (FState += 0x9E3779B97F4A7C15ull);
        Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
        Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
        return Z ^ (Z >> 31);
    }
    // Uniform in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    // Standard normal (Box-Muller).
    double Normal()
    {
        const double U1 = 1.0 - Uniform();  // (0, 1]: the logarithm stays finite
        const double U2 = Uniform();
        return std::sqrt(-2.0 * std::log(U1)) * std::cos(2.0 * std::numbers::pi * U2);
    }
    // True with probability P.
    bool Chance(double P) { return Uniform() < P; }

private:
    std::uint64_t FState;
};
