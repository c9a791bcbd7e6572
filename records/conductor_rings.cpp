#include "records/conductor_rings.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

TSeil::TSeil() : FDaten(std::make_unique<TSeilDaten>()) {}

void TSeil::SetCore(double d, double E)
{
    FDaten->Wires[0] = 1;
    FDaten->d[0] = d;
    FDaten->E[0] = E;
}

void TSeil::AddLayer(std::uint16_t Wires, double d, double E, double LayAngle, double Friction)
{
    if (FDaten->NL >= MaxConductorRings)
        throw std::length_error("The conductor needs more than " + std::to_string(MaxConductorRings) +
                                " wire rings");
    const int i = ++FDaten->NL;
    FDaten->Wires[i] = Wires;
    FDaten->d[i] = d;
    FDaten->E[i] = E;
    FDaten->LayAngle[i] = LayAngle;
    FDaten->Friction[i] = Friction;
}

void TSeil::SetTension(double T)
{
    FDaten->T = T;
}

namespace {

bool UsableDiameter(double D)
{
    return std::isfinite(D) && D > 0;
}

}  // namespace

void BuildConductorRings(TSeil& Seil, const std::vector<TConductorRow>& Rows)
{
    if (Rows.empty())
        return;
    if (Rows[0].N < 1)
        throw std::invalid_argument("The first layer row of the conductor has no wires");
    for (std::size_t row = 0; row < Rows.size(); ++row) {
        if (Rows[row].N > 0xFFFF)
            throw std::invalid_argument("Layer row " + std::to_string(row + 1) +
                                        " of the conductor has too many wires");
        if ((row == 0 || Rows[row].N > 0) && !UsableDiameter(Rows[row].D))
            throw std::invalid_argument("Layer row " + std::to_string(row + 1) +
                                        " of the conductor has no valid wire diameter");
    }

    Seil.SetCore(Rows[0].D, Rows[0].E);
    double pitch = 0;
    double previous = Rows[0].D;
    for (std::size_t row = 0; row < Rows.size(); ++row) {
        const double D = Rows[row].D;
        long remaining = row == 0 ? Rows[0].N - 1 : Rows[row].N;
        while (remaining > 0) {
            pitch = pitch + previous + D;
            // At least 3 for any positive D, so every pass places wires; kept in floating point
            // because a very thin wire on a wide ring would not fit an integer.
            const double fit = std::floor(std::numbers::pi * pitch / D);
            previous = D;
            if (fit > double(remaining)) {
                Seil.AddLayer(std::uint16_t(remaining), D, Rows[row].E, StandardLayAngle, StandardRingFriction);
                remaining = 0;
            } else {
                Seil.AddLayer(std::uint16_t(fit), D, Rows[row].E, StandardLayAngle, StandardRingFriction);
                remaining -= long(fit);
            }
        }
    }
}
