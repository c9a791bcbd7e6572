#pragma once
// A stranded conductor as one core wire and up to 60 concentric rings of round wires.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

constexpr int MaxConductorRings = 60;

// Lay angle (14 degrees) and friction coefficient the evaluation uses for every ring.
constexpr double StandardLayAngle = 0.24434609527920614;
constexpr double StandardRingFriction = 0.5;

struct TSeilDaten {
    std::uint16_t NL = 0;  // number of rings; index 0 is the core, 1..NL the rings from inside out
    std::array<std::uint16_t, MaxConductorRings + 1> Wires{};
    std::array<double, MaxConductorRings + 1> d{};  // wire diameter, mm
    std::array<double, MaxConductorRings + 1> E{};  // modulus of elasticity, N/mm²
    std::array<double, MaxConductorRings + 1> LayAngle{};  // rad, rings 1..NL
    std::array<double, MaxConductorRings + 1> Friction{};  // against the ring below, rings 1..NL
    double T = 0;  // conductor tension, N
};

class TSeil {
public:
    TSeil();
    TSeil(const TSeil&) = delete;
    TSeil& operator=(const TSeil&) = delete;

    void SetCore(double d, double E);
    // Raises std::length_error when the store already holds 60 rings.
    void AddLayer(std::uint16_t Wires, double d, double E, double LayAngle, double Friction);
    void SetTension(double T);

    const TSeilDaten& Daten() const { return *FDaten; }

private:
    std::unique_ptr<TSeilDaten> FDaten;
};

// One row of a conductor's layer table: number of wires, wire diameter (mm), modulus (N/mm²).
struct TConductorRow {
    int N = 0;
    double D = 0;
    double E = 0;
};

// Fills core and rings from the rows, each ring holding as many wires as fit on its pitch circle.
// No rows leave the conductor without rings. Raises std::invalid_argument for a first row without
// wires or a wire diameter that is not a positive finite number, std::length_error when the rows
// need more than 60 rings.
void BuildConductorRings(TSeil& Seil, const std::vector<TConductorRow>& Rows);
