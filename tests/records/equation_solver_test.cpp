/*
 * Tests SolveLinearSystem on 2x2 systems: solvable ones must match the expected solution within
 * 1e-12, and singular, infinite or NaN ones must raise ESingularity with a fixed message.
 */
#include "records/equation_solver.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using TMatrix = std::array<std::array<double, 2>, 2>;
using TVector = std::array<double, 2>;

TEST(SolveLinearSystem, SolvesTwoEquations)
{
    // The calibration case finds offset and slope of a line: x0 + 100 x1 = 0 and x0 + 900 x1 = 80
    // give x1 = 0.1 and x0 = -10.
    const struct {
        const char* What;
        TMatrix A;
        TVector B, X;
    } cases[] = {
        {"-2x + y = 0, 2x + 3y = 8", {{{-2, 1}, {2, 3}}}, {0, 8}, {1, 2}},
        {"zero on the diagonal", {{{0, 1}, {2, 0}}}, {2, 2}, {1, 2}},
        {"calibration line 100 -> 0, 900 -> 80", {{{1, 100}, {1, 900}}}, {0, 80}, {-10, 0.1}},
    };
    for (const auto& c : cases) {
        const TVector x = SolveLinearSystem(c.A, c.B);
        EXPECT_NEAR(x[0], c.X[0], 1e-12) << c.What;
        EXPECT_NEAR(x[1], c.X[1], 1e-12) << c.What;
    }
}

// Non-finite input is refused like dependent rows, so callers see one exception type for every
// system without a usable solution.
TEST(SolveLinearSystem, SingularSystemsRaise)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* What;
        TMatrix A;
        TVector B;
    } cases[] = {
        {"all zero", {{{0, 0}, {0, 0}}}, {1, 1}},
        {"zero column", {{{0, 1}, {0, 2}}}, {1, 2}},
        {"dependent rows", {{{1, 2}, {2, 4}}}, {3, 6}},
        {"equal calibration raw values", {{{1, 500}, {1, 500}}}, {0, 80}},
        {"infinite right-hand side", {{{1, 100}, {1, 900}}}, {inf, 80}},
        {"not a number", {{{1, std::numeric_limits<double>::quiet_NaN()}, {1, 900}}}, {0, 80}},
    };
    for (const auto& c : cases) {
        try {
            SolveLinearSystem(c.A, c.B);
            // The catch checks the message text, so a missing throw is reported here; any other
            // exception type escapes and fails the test.
            ADD_FAILURE() << "no exception for " << c.What;
        } catch (const ESingularity& e) {
            EXPECT_STREQ(e.what(), "Gleichungssystem ist singul\xC3\xA4r") << c.What;
        }
    }
}

}  // namespace
