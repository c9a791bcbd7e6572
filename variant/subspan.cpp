#include "variant/subspan.h"

#include "records/evaluation.h"
#include "records/upper_vector_state.h"

#include <cmath>
#include <limits>

void CalcMeasuringDuration(TRecorderSetup Setup, TMatrixData& Matrix)
{
    Matrix.TotalDuration = MeasuringHours(Setup, Matrix);
}

namespace {

bool UsableBundleParameter(double Value)
{
    return std::isfinite(Value) && Value > 0.001;
}

// Amplitude bound k: MinAmpli for k = 0, the upper bound of amplitude class k otherwise.
double AmpliBound(const TRecorderSetup& Setup, int k)
{
    return k == 0 ? Setup.MinAmpli : Setup.AmpliBounds[k - 1];
}

// Rounded to the nearest mode, halves to even, limited to the first two modes of the subspan.
// Done in floating point so that no value can overflow the conversion to an integer.
double SubspanMode(double Ratio)
{
    double mode = std::nearbyint(Ratio);
    if (std::isnan(mode) || mode == 0)
        mode = 1;
    else if (mode > 2)
        mode = 2;
    else if (mode < -2)
        mode = -2;
    return mode;
}

// The class, counted from 1, whose range holds v; at or above the top bound, and for a value that is
// not a number, the last class.
int SubspanClass(const TRecorderSetup& Setup, int classes, double v)
{
    if (!(v < AmpliBound(Setup, classes)))
        return classes;
    int k = 1;
    while (k < classes && !(AmpliBound(Setup, k) > v))
        ++k;
    return k;
}

}  // namespace

void CalcSubspanMatrix(TRecorderSetup Setup, TMatrixData& Matrix)
{
    ClearUpperVectorState();
    const int rows = Setup.AmpliClassCount();
    const int cols = Setup.FreqClassCount();

    if (UsableBundleParameter(Matrix.SubspanLength) && UsableBundleParameter(Matrix.Force) &&
        UsableBundleParameter(Matrix.Weight) && UsableBundleParameter(Matrix.SensorDistance))
        Matrix.F0 = std::sqrt(Matrix.Force / Matrix.Weight) * (0.5 / Matrix.SubspanLength);
    else
        Matrix.F0 = NoNaturalFrequency;

    if (Matrix.F0 < 0) {
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                Matrix.SubspanCounts[i][j] = Matrix.Counts[i][j];
        return;
    }

    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            Matrix.SubspanCounts[i][j] = 0;

    constexpr long double pi = 3.14159265358979323851L;
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j) {
            const double a = MidAmplitude(Setup, i - 1);
            const double f = MidFrequency(Setup, j - 1);
            const double mode = SubspanMode(f / Matrix.F0);
            const long double s = std::sin(pi * Matrix.SensorDistance / Matrix.SubspanLength * mode);
            // A sine of 0 (sensor on a node) gives an infinite antinode amplitude: the last class.
            const double v = s == 0 ? std::numeric_limits<double>::infinity() : double(std::fabs(a / s));
            const int k = SubspanClass(Setup, rows, v);
            std::uint32_t& cell = Matrix.SubspanCounts[k - 1][j - 1];
            const std::uint32_t add = Matrix.Counts[i - 1][j - 1];
            // Saturates instead of wrapping when a column sums past the cell's range.
            cell = add > std::numeric_limits<std::uint32_t>::max() - cell ? std::numeric_limits<std::uint32_t>::max()
                                                                          : cell + add;
        }
}
