#pragma once
// Bending stress in the outer wires of a conductor for one bending amplitude measured at a distance
// from the clamp: Poffenberger/Swart with the minimum (Sps) and the maximum bending stiffness (Spu),
// and the interlayer friction and slip model (Spa) with the amplitude at which the outer ring
// starts to slip. Units N and mm.
#include "records/conductor_rings.h"

#include <array>
#include <cstdint>

class TSimpleDaten {
public:
    using TRingArray = std::array<double, MaxConductorRings + 1>;

    // Copied from the ring store.
    std::uint16_t NL = 0;
    std::array<std::uint16_t, MaxConductorRings + 1> n{};
    TRingArray d{};
    TRingArray E{};
    double T = 0;
    double alpha = 0;  // lay angle of the outer ring, rad
    double mu = 0;     // friction coefficient of the outer ring

    // Working values of the last calculation.
    TRingArray A{};    // wire area
    TRingArray Tw{};   // tension of one wire
    TRingArray r{};    // radius of the wire centres
    TRingArray EIw{};  // the ring's own bending stiffness
    TRingArray X{};    // the ring's Steiner part
    double EI_min = 0, EI_max = 0, p_min = 0, p_max = 0, kappa_min = 0, kappa_max = 0;

    // Results of the last calculation.
    double Sps = 0;
    double Spu = 0;
    double Spa = 0;
    double SlipStartAmplitude = 0;
    double Yb = 0;  // bending amplitude (peak-to-peak), mm
    double x = 0;   // distance sensor to clamp, mm

    // Takes the rings, the tension and the outer ring's lay angle and friction; results stay.
    void CopyFrom(const TSeilDaten& Daten);

    // Computes every working value and result afresh from the copied conductor. A conductor without
    // rings has no outer ring: results are 0 and the result is false. Arithmetic faults raise
    // std::domain_error or std::overflow_error.
    bool CalcStresses(double Yb, double x);

    bool HasRings() const { return NL > 0; }

private:
    void ClearResults();
};
