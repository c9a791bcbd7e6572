#include "project/lifetime_driver.h"

#include "records/evaluation.h"
#include "records/guarded_power.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <numbers>

const char* const StressFactorFailedText = "Calculation of stress/ampli factor failed!\rPlease check input data.";

TUseChoice UseChoiceOf(int Use)
{
    return Use >= useStrandData && Use < useNone ? static_cast<TUseChoice>(Use) : useNone;
}

void SumStrandData(const TLayerRows& Layers, double& Area, double& EI)
{
    Area = 0;
    EI = 0;
    for (const TConductorRow& row : Layers) {
        if (std::isnan(row.E))
            throw std::invalid_argument("A layer has no material");
        Area += row.D * row.D * std::numbers::pi / 4 * row.N;
        EI += row.E * PowerEx(row.D, 4) * row.N * std::numbers::pi / 64;
    }
}

namespace {

void CopySNCurve(const TDeviceParams& Device, TMatrixData& Matrix)
{
    Matrix.A = Device.A;
    Matrix.B = Device.B;
    Matrix.Y = Device.Y;
    Matrix.Z = Device.Z;
    Matrix.M = Device.M;
    Matrix.EOut = Device.EOut;
    Matrix.MAXBEND = Device.MAXBEND;
}

}  // namespace

bool EvaluateMatrix(const TRecorderSetup& Setup, TMatrixData& Matrix, const TDeviceParams& Device,
                    const TLayerRows& Layers, TSimpleDaten& Simple)
{
    Matrix.EOut = -1;
    Matrix.MAXBEND = -1;
    Matrix.MAXAMP = Device.MAXAMP;
    Matrix.DIST = Device.DIST;
    const TUseChoice use = UseChoiceOf(Device.USE);
    if (use == useNone) {
        Matrix.FACTOR = NoStressFactor;
        CalcStatistics(Setup, Matrix);
        return true;
    }
    try {
        CopySNCurve(Device, Matrix);
        TSeil seil;
        if (use == useFactor) {
            Matrix.FACTOR = Device.FACTOR;
        } else {
            Matrix.STRESS = Device.STRESS;
            Matrix.TEMP = Device.TEMP;
            Matrix.DOUT = Device.DOUT;
            if (use == useAreaEI) {
                Matrix.AREA = Device.AREA;
                Matrix.EI = Device.EI;
            } else {
                SumStrandData(Layers, Matrix.AREA, Matrix.EI);
                BuildConductorRings(seil, Layers);
            }
            CalcStressFactor(Matrix);
        }
        CalcCyclesToFailure(Setup, Matrix);
        CalcStatistics(Setup, Matrix);
        CalcAnnualMatrix(Setup, Matrix);
        CalcLifetime(Setup, Matrix);
        if (use == useStrandData) {
            const double tension = Matrix.STRESS * Matrix.AREA;
            if (!std::isfinite(tension))
                throw std::domain_error("Invalid conductor tension");
            seil.SetTension(tension);
            Simple.CopyFrom(seil.Daten());
        }
        return true;
    } catch (const std::exception&) {
        Matrix.FACTOR = NoStressFactor;
        return false;
    }
}
