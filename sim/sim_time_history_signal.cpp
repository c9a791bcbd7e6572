#include "sim/sim_time_history_signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

TSimSamples TimeHistorySamples(double FrequencyHz, double Largest, double Seconds, TSimRandom& Random)
{
    constexpr double TwoPi = 2 * std::numbers::pi;
    constexpr double Middle = 511.5;
    // Waves of neighbouring frequencies beat: the swing breathes between about half and all of its
    // largest value a few times over the history.
    const double Beat = (1.5 + 2 * Random.Uniform()) / Seconds;
    const double Phase = TwoPi * Random.Uniform();
    const double BeatPhase = TwoPi * Random.Uniform();
    TSimSamples Samples{};
    for (int i = 0; i < SimTimeHistSamples; ++i) {
        const double T = Seconds * i / SimTimeHistSamples;
        const double Swing = Largest * (0.75 + 0.25 * std::cos(TwoPi * Beat * T + BeatPhase));
        const double Value = Middle + Swing / 2 * std::sin(TwoPi * FrequencyHz * T + Phase) + 0.6 * Random.Normal();
        Samples[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(std::clamp(std::lround(Value), 0l, 1023l));
    }
    return Samples;
}

void StoreTimeHistorySamples(const TSimSamples& Samples, TSimTimeHist& History)
{
    History.Packed.fill(0);
    for (int i = 0; i < SimTimeHistSamples; ++i)
        for (int b = 0; b < 10; ++b)
            if (Samples[static_cast<std::size_t>(i)] & (0x200 >> b)) {
                const int Bit = i * 10 + b;
                History.Packed[static_cast<std::size_t>(Bit / 8)] |= static_cast<std::uint8_t>(0x80 >> (Bit % 8));
            }
    const auto [Low, High] = std::minmax_element(Samples.begin(), Samples.end());
    History.MaxDiff = static_cast<std::uint16_t>(*High - *Low);
}
