#pragma once
// Two linear equations in two unknowns, solved directly: the calibration line through two points is
// the only system the program solves.
#include <array>
#include <stdexcept>

// The solver's failure; message "Gleichungssystem ist singulär".
class ESingularity : public std::runtime_error {
public:
    ESingularity();
};

// x with A[r][0] x[0] + A[r][1] x[1] = B[r] for both rows. Raises ESingularity when the system has no
// single solution (zero determinant) or none in finite numbers.
std::array<double, 2> SolveLinearSystem(const std::array<std::array<double, 2>, 2>& A, const std::array<double, 2>& B);
