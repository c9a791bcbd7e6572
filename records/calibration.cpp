#include "records/calibration.h"

#include "records/equation_solver.h"

#include <cmath>
#include <exception>

void CalcCalibration(TRecorderSetup& Setup)
{
    try {
        ClearEquations(2);
        EquationCoefficient(0, 0) = 1;
        EquationCoefficient(0, 1) = Setup.BridgeKalibBits[0];
        EquationCoefficient(0, 2) = Setup.BridgeKalibValue[0];
        EquationCoefficient(1, 0) = 1;
        EquationCoefficient(1, 1) = Setup.BridgeKalibBits[2];
        EquationCoefficient(1, 2) = Setup.BridgeKalibValue[2];
        SolveLinearSystem(2);
        const double c0 = EquationSolution(0);
        const double c1 = EquationSolution(1);
        // A calibration value that is NaN or infinite would poison every converted reading.
        if (!std::isfinite(c0) || !std::isfinite(c1))
            throw ESingularity();
        Setup.CalibC0 = c0;
        Setup.CalibC1 = c1;
        Setup.CalibC2 = 0;
    } catch (const std::exception&) {
        Setup.CalibC0 = -1;
        Setup.CalibC1 = 0;
        Setup.CalibC2 = 0;
    }
}
