#include "sim/sim_measurement_counting.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

double AmplitudeDigitsPerUnit(const TSimRecorderState& S)
{
    if (S.FastChannel == 4)
        return std::fabs(static_cast<double>(S.BridgeKalibBits[2]) - S.BridgeKalibBits[0]) /
               std::fabs(static_cast<double>(S.BridgeKalibValue[2]) - S.BridgeKalibValue[0]);
    return 832.0 / 2000.0;
}

namespace {

double WindSensorRangeMs(const TSimRecorderState& S) { return S.WindSensor == 1 ? 20 : S.WindSensor == 2 ? 40 : 0; }

// Rayleigh distribution of peak-to-peak amplitudes with the given mean.
double RayleighProbability(double Below, double Sigma)
{
    return -std::expm1(-Below * Below / (2 * Sigma * Sigma));
}

}  // namespace

std::uint16_t WindRawOf(const TSimRecorderState& S, double WindMs)
{
    const double Range = WindSensorRangeMs(S);
    return Range > 0 ? static_cast<std::uint16_t>(std::lround(std::max(WindMs, 0.0) * 900 / Range)) : 0;
}

double WindMsOf(const TSimRecorderState& S, std::uint16_t WindRaw) { return WindRaw * WindSensorRangeMs(S) / 900; }

int FrequencyClassOf(const TSimRecorderState& S, double FrequencyHz)
{
    double Lower = 1000.0 / S.MinFreq;
    for (int c = 0; c < S.NFreq && c < 32; ++c) {
        const double Upper = 1000.0 / S.FreqBounds[static_cast<std::size_t>(c)];
        if (FrequencyHz >= Lower && FrequencyHz < Upper)
            return c;
        Lower = Upper;
    }
    return -1;
}

double CountVibration(TSimRecorderState& S, const TSimVibration& V, TSimRandom& Random)
{
    const int Column = FrequencyClassOf(S, V.FrequencyHz);
    if (V.FrequencyHz <= 0 || V.MeanAmplitude <= 0 || Column < 0 || S.NAmpli == 0)
        return 0;
    const double Sigma = V.MeanAmplitude * AmplitudeDigitsPerUnit(S) / std::sqrt(std::numbers::pi / 2);
    const auto HalfCycles = std::max<long>(1, std::lround(2 * V.FrequencyHz * S.Duration));
    // The largest of the half cycles first, the others below it.
    const double U = std::max(Random.Uniform(), 1e-300);
    double Largest = Sigma * std::sqrt(-2 * std::log(-std::expm1(std::log(U) / HalfCycles)));
    if (V.AmplitudeLimit > 0)  // the scatter cannot swing it further than the motion can go
        Largest = std::min(Largest, V.AmplitudeLimit * AmplitudeDigitsPerUnit(S));
    const double Below = RayleighProbability(Largest, Sigma);
    const int Rows = std::min<int>(S.NAmpli, 32);
    for (int r = 0; r < Rows; ++r) {
        const double Lower = r == 0 ? S.MinAmpli : S.AmpliBounds[static_cast<std::size_t>(r - 1)];
        const double Upper = r == Rows - 1 ? std::numeric_limits<double>::infinity() : S.AmpliBounds[static_cast<std::size_t>(r)];
        if (Lower > Largest)
            break;
        const double Share = (RayleighProbability(std::min(Upper, Largest), Sigma) - RayleighProbability(Lower, Sigma)) / Below;
        auto Count = static_cast<std::uint32_t>(std::floor((HalfCycles - 1) * Share + Random.Uniform()));
        if (Largest < Upper)
            ++Count;  // the largest half cycle itself
        S.Counts[static_cast<std::size_t>(r)][static_cast<std::size_t>(Column)] += Count;
    }
    return Largest;
}

void CountWind(TSimRecorderState& S, std::uint16_t WindRaw)
{
    const double Speed = WindMsOf(S, WindRaw) * 5;  // the bounds' raw unit
    double Lower = S.MinWind;
    for (int w = 0; w < S.NWind && w < 8; ++w) {
        const double Upper = S.WindBounds[static_cast<std::size_t>(w)];
        if (Speed >= Lower && Speed < Upper) {
            ++S.WindCounts[static_cast<std::size_t>(w)];
            return;
        }
        Lower = Upper;
    }
}
