#pragma once
// A Gauss solver with row pivoting on one process-wide system of up to MaxEquations equations:
// fill it with ClearEquations and EquationCoefficient, solve, read EquationSolution.
#include <stdexcept>

// The solver's only exception type; message "Gleichungssystem ist singulär".
class ESingularity : public std::runtime_error {
public:
    ESingularity();
};

constexpr int MaxEquations = 10;
void ClearEquations(int N);
void SolveLinearSystem(int N);
double& EquationCoefficient(int Row, int Column);  // the process-wide equation matrix, 11 columns
double EquationSolution(int Index);
