#include "records/equation_solver.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {
void LoadSystem(const std::vector<std::vector<double>>& rows)
{
    const int n = static_cast<int>(rows.size());
    ClearEquations(n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c <= n; ++c)
            EquationCoefficient(r, c) = rows[r][c];
}
}  // namespace

TEST(SolveLinearSystem, NeedsRowSwaps)
{
    // x = 1, y = 2, z = 3; column 0 has a zero on the diagonal, so a solver without swaps divides by 0.
    LoadSystem({{0, 1, 1, 5}, {2, 0, 1, 5}, {1, 1, 0, 3}});
    SolveLinearSystem(3);
    EXPECT_NEAR(EquationSolution(0), 1, 1e-12);
    EXPECT_NEAR(EquationSolution(1), 2, 1e-12);
    EXPECT_NEAR(EquationSolution(2), 3, 1e-12);
    // Row 1 holds the largest pivot of column 0 and was swapped to the top, all columns with it.
    EXPECT_EQ(EquationCoefficient(0, 0), 2);
    EXPECT_EQ(EquationCoefficient(0, 3), 5);

    // On equal magnitudes the first row stays the pivot.
    LoadSystem({{-2, 1, 0}, {2, 3, 8}});
    SolveLinearSystem(2);
    EXPECT_EQ(EquationCoefficient(0, 0), -2);
    EXPECT_NEAR(EquationSolution(0), 1, 1e-12);  // -2x + y = 0, 2x + 3y = 8
    EXPECT_NEAR(EquationSolution(1), 2, 1e-12);
}

TEST(SolveLinearSystem, SingularSystemsRaise)
{
    const std::vector<std::vector<std::vector<double>>> systems = {
        {{0, 1}},                          // 1 x 1 with a zero coefficient
        {{0, 1, 1}, {0, 2, 2}},            // zero column: no pivot
        {{1, 2, 3}, {2, 4, 6}},            // dependent rows: zero after elimination
        {{1, 1, 1, 1}, {1, 2, 3, 1}, {2, 3, 4, 2}},
    };
    for (const auto& s : systems) {
        LoadSystem(s);
        try {
            SolveLinearSystem(static_cast<int>(s.size()));
            ADD_FAILURE() << "no exception for " << s.size() << " unknowns";
        } catch (const ESingularity& e) {
            EXPECT_STREQ(e.what(), "Gleichungssystem ist singul\xC3\xA4r");
        }
    }
    EXPECT_THROW(SolveLinearSystem(0), std::invalid_argument);
    EXPECT_THROW(SolveLinearSystem(MaxEquations + 1), std::invalid_argument);
    EXPECT_THROW(EquationCoefficient(0, MaxEquations + 1), std::out_of_range);
}
