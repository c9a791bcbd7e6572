#include "records/calibration.h"

#include "records/equation_solver.h"

void CalcCalibration(TRecorderSetup& Setup)
{
    try {
        const auto [c0, c1] = SolveLinearSystem({{{1.0, double(Setup.BridgeKalibBits[0])}, {1.0, double(Setup.BridgeKalibBits[2])}}},
                                                {Setup.BridgeKalibValue[0], Setup.BridgeKalibValue[2]});
        Setup.CalibC0 = c0;
        Setup.CalibC1 = c1;
        Setup.CalibC2 = 0;
    } catch (const ESingularity&) {
        // The marker of unusable calibration points; the setup itself was read all right.
        Setup.CalibC0 = -1;
        Setup.CalibC1 = 0;
        Setup.CalibC2 = 0;
    }
}

bool HasCalibrationLine(const TRecorderSetup& Setup)
{
    return !(Setup.CalibC0 == -1 && Setup.CalibC1 == 0 && Setup.CalibC2 == 0);
}
