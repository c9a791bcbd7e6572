#include "records/equation_solver.h"

#include <cmath>
#include <utility>

ESingularity::ESingularity() : std::runtime_error("Gleichungssystem ist singulär") {}

namespace {
constexpr int EquationColumns = MaxEquations + 1;
double Equations[MaxEquations][EquationColumns] = {};
double Solution[MaxEquations] = {};

void CheckEquationCount(int N)
{
    if (N < 1 || N > MaxEquations)
        throw std::invalid_argument("equation count out of range");
}
}  // namespace

void ClearEquations(int N)
{
    CheckEquationCount(N);
    for (int r = 0; r < N; ++r)
        for (double& a : Equations[r])
            a = 0.0;
}

double& EquationCoefficient(int Row, int Column)
{
    if (Row < 0 || Row >= MaxEquations || Column < 0 || Column >= EquationColumns)
        throw std::out_of_range("equation coefficient out of range");
    return Equations[Row][Column];
}

double EquationSolution(int Index)
{
    if (Index < 0 || Index >= MaxEquations)
        throw std::out_of_range("equation solution out of range");
    return Solution[Index];
}

void SolveLinearSystem(int N)
{
    CheckEquationCount(N);
    auto& a = Equations;
    for (int i = 0; i < N - 1; ++i) {
        int pivotRow = i;
        for (int k = i + 1; k < N; ++k)
            if (std::fabs(a[k][i]) > std::fabs(a[pivotRow][i]))
                pivotRow = k;
        if (a[pivotRow][i] == 0.0)
            throw ESingularity();
        if (pivotRow != i)
            for (int c = 0; c < EquationColumns; ++c)
                std::swap(a[i][c], a[pivotRow][c]);
        for (int k = i + 1; k < N; ++k)
            for (int c = N; c >= i; --c)
                a[k][c] -= a[i][c] * a[k][i] / a[i][i];
    }
    if (a[N - 1][N - 1] == 0.0)
        throw ESingularity();
    for (int j = N - 1; j >= 0; --j) {
        double sum = a[j][N];
        for (int c = j + 1; c < N; ++c)
            sum -= a[j][c] * Solution[c];
        Solution[j] = sum / a[j][j];
    }
}
