#include "records/bending_stress.h"

#include "records/checked_math.h"
#include "records/upper_vector_state.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void TSimpleDaten::CopyFrom(const TSeilDaten& Daten)
{
    NL = std::min<std::uint16_t>(Daten.NL, MaxConductorRings);
    n = {};
    d = {};
    E = {};
    for (int i = 0; i <= NL; ++i) {
        n[i] = Daten.Wires[i];
        d[i] = Daten.d[i];
        E[i] = Daten.E[i];
    }
    T = Daten.T;
    alpha = Daten.LayAngle[NL];
    mu = Daten.Friction[NL];
}

void TSimpleDaten::ClearResults()
{
    A = {};
    Tw = {};
    r = {};
    EIw = {};
    X = {};
    EI_min = EI_max = p_min = p_max = kappa_min = kappa_max = 0;
    Sps = Spu = Spa = SlipStartAmplitude = 0;
}

bool TSimpleDaten::CalcStresses(double Yb_, double x_)
{
    ClearUpperVectorState();
    ClearResults();
    Yb = Yb_;
    x = x_;
    if (!HasRings())
        return false;
    const int N = NL;
    constexpr double pi = std::numbers::pi;

    for (int i = 0; i <= N; ++i)
        A[i] = CheckedFinite(pi * d[i] * d[i] / 4);

    double S = 0;
    for (int j = 0; j <= N; ++j)
        S = CheckedFinite(S + n[j] * E[j] * A[j]);
    double diameterSum = 0;
    for (int i = 0; i <= N; ++i) {
        Tw[i] = CheckedDiv(CheckedFinite(E[i] * A[i] * T), S);
        diameterSum += d[i];
        r[i] = CheckedFinite(diameterSum - (d[0] + d[i]) / 2);
        EIw[i] = CheckedFinite(n[i] * E[i] * pi * std::pow(d[i], 4) / 64);
        EI_min = CheckedFinite(EI_min + EIw[i]);
        X[i] = CheckedFinite(n[i] * E[i] * d[i] * d[i] * r[i] * r[i] * pi / 8);
    }
    double steiner = 0;
    for (int i = 0; i <= N; ++i)
        steiner += X[i];
    EI_max = CheckedFinite(EI_min + steiner);

    p_min = CheckedSqrt(CheckedDiv(T, EI_min));
    const double pMinX = CheckedFinite(p_min * x);
    kappa_min = CheckedDiv(CheckedFinite(p_min * p_min * Yb), CheckedFinite(2 * (CheckedExp(-pMinX) - 1 + pMinX)));

    p_max = CheckedSqrt(CheckedDiv(T, EI_max));
    const double pMaxX = CheckedFinite(p_max * x);
    // p x / tanh(p x) - 1: how much the stiff conductor's clamp curvature exceeds a free string's.
    const double clampTerm = CheckedFinite(CheckedDiv(pMaxX, CheckedTanh(pMaxX)) - 1);
    kappa_max = CheckedDiv(CheckedFinite(p_max * p_max * Yb), CheckedFinite(2 * clampTerm));

    const double sinA = std::sin(alpha);
    const double cos2A = std::cos(alpha) * std::cos(alpha);
    // Capstan friction over a quarter turn.
    const double sigmaSlip =
        CheckedDiv(CheckedFinite((CheckedExp(mu * sinA * pi / 2) - 1) * Tw[N]), A[N]);
    const double sigmaSS = CheckedDiv(CheckedFinite(sinA * (2 * r[N] + d[N]) * E[N] / 2 * Tw[N] * 2 * mu),
                                      CheckedFinite(cos2A * A[N] * E[N] * r[N]));
    SlipStartAmplitude =
        CheckedFinite(CheckedDiv(CheckedFinite(4 * Tw[N] * mu * sinA),
                                 CheckedFinite(p_max * p_max * cos2A * A[N] * E[N] * r[N])) *
                      clampTerm);
    const double sigmaStick = CheckedFinite(d[N] * E[N] * kappa_max / 2);
    if (Yb > SlipStartAmplitude)
        Spa = CheckedFinite(sigmaSlip + sigmaStick);
    else
        Spa = CheckedDiv(CheckedFinite(sigmaSS * Yb), SlipStartAmplitude);
    Sps = CheckedFinite(d[N] * E[N] * kappa_min / 2);
    // Radius of the contact point between ring N-1 and the outer ring, modulus of ring N-1.
    Spu = CheckedFinite((2 * r[N - 1] + d[N - 1]) * E[N - 1] * kappa_max / 2);
    return true;
}
