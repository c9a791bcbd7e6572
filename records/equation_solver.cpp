/*
 * Solves the 2x2 system by Cramer's rule. Each unknown is the determinant of A with its column
 * replaced by B, divided by the determinant of A.
 */
#include "records/equation_solver.h"

#include <cmath>

ESingularity::ESingularity() : std::runtime_error("Gleichungssystem ist singulär") {}

std::array<double, 2> SolveLinearSystem(const std::array<std::array<double, 2>, 2>& A, const std::array<double, 2>& B)
{
    const double determinant = A[0][0] * A[1][1] - A[0][1] * A[1][0];
    // A NaN or infinite determinant is refused as well as a zero one.
    if (determinant == 0.0 || !std::isfinite(determinant))
        throw ESingularity();
    const std::array<double, 2> x = {(B[0] * A[1][1] - A[0][1] * B[1]) / determinant,
                                     (A[0][0] * B[1] - B[0] * A[1][0]) / determinant};
    // A calibration value that is NaN or infinite would poison every converted reading.
    if (!std::isfinite(x[0]) || !std::isfinite(x[1]))
        throw ESingularity();
    return x;
}
