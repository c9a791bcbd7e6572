#pragma once
// The evaluation of one stored matrix with its own recorder's parameters: the devices row's S-N curve
// and conductor data go into the matrix copy, the stress/amplitude factor is obtained the way the
// row's "What to use" choice asks, then the statistics, cycles to failure, counts per year and
// lifetime follow; strand data also give the conductor for the outer-wire stress model.
#include "records/bending_stress.h"
#include "records/conductor_rings.h"
#include "records/kddata.h"

#include <limits>
#include <vector>

// The "What to use" choice (field USE); values above 3 count as None.
enum TUseChoice { useStrandData = 0, useAreaEI = 1, useFactor = 2, useNone = 3 };
TUseChoice UseChoiceOf(int Use);

// The values of one devices row the evaluation reads; EOut is the modulus of the row's material.
struct TDeviceParams {
    int USE = useNone;
    double MAXAMP = 0, DIST = 0;
    double A = 0, B = 0, Y = 0, Z = 0, M = 0;
    double EOut = 0, MAXBEND = 0, FACTOR = 0;
    double STRESS = 0, TEMP = 0, DOUT = 0;
    double AREA = 0, EI = 0;
};

// A device's layers rows, innermost first: wires (0..255), wire diameter (mm), modulus (N/mm²).
using TLayerRows = std::vector<TConductorRow>;
// The modulus of a layers row that has no material.
inline constexpr double NoMaterialModulus = std::numeric_limits<double>::quiet_NaN();

// Conductor area (mm²) and the wires' own bending stiffness (N·mm²) summed over the layers rows.
// Throws std::invalid_argument for a row without a material: its stiffness is unknown.
void SumStrandData(const TLayerRows& Layers, double& Area, double& EI);

// Runs the whole evaluation on the matrix copy. Returns false when it failed after the parameters
// were taken (bad input, an arithmetic fault): FACTOR is then -1, results written before the fault
// stay, Simple keeps its previous contents, and the caller shows its warning. With USE None only
// the statistics run, and their failure is thrown to the caller.
bool EvaluateMatrix(const TRecorderSetup& Setup, TMatrixData& Matrix, const TDeviceParams& Device,
                    const TLayerRows& Layers, TSimpleDaten& Simple);

// The text of the warning the callers show when EvaluateMatrix or the factor calculation failed.
extern const char* const StressFactorFailedText;
