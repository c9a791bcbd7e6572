/*
 * Checks how BuildConductorRings turns rows of wire count, wire diameter and modulus into a
 * TSeil's core and rings. The first wire of the first row becomes the core. Each ring then takes
 * the wires that fit round its pitch circle: pi times the pitch diameter over the wire diameter,
 * rounded down, and never more than the wires left in its row. Results are read back through
 * Daten(), with the core at index 0 and the rings at 1 to NL. Bad rows raise std::invalid_argument
 * before anything is stored, and a 61st ring raises std::length_error.
 */
#include "records/conductor_rings.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace {

// Wire count and wire diameter of one ring, the pair each case compares.
struct Ring {
    int wires;
    double d;
};

// Index 0 is the core and is checked apart, so a core-only conductor yields an empty list here.
std::vector<Ring> RingsOf(const TSeilDaten& daten)
{
    std::vector<Ring> rings;
    for (int i = 1; i <= daten.NL; ++i)
        rings.push_back({daten.Wires[i], daten.d[i]});
    return rings;
}

}  // namespace

TEST(BuildConductorRings, FillsEachRingWithTheWiresThatFitItsPitchCircle)
{
    struct Case {
        const char* name;
        std::vector<TConductorRow> rows;
        double coreD;
        std::vector<Ring> rings;
    };
    const Case cases[] = {
        // pitch 3 + 3 = 6, pi x 6 / 3 = 6.28 -> 6 = all six wires.
        {"core row and one ring", {{1, 3.0, 1}, {6, 3.0, 1}}, 3.0, {{6, 3.0}}},
        // one row of 19: core; pitch 5.0 -> fit 6; pitch 5 + 2.5 + 2.5 = 10 -> fit 12.
        {"one row of 19 continues on further rings", {{19, 2.5, 1}}, 2.5, {{6, 2.5}, {12, 2.5}}},
        // pitch 4 + 3 = 7 -> pi x 7 / 3 = 7.33 -> 7; pitch 7 + 3 + 3 = 13 -> fit 13 > 3: ring of 3;
        // the next row starts outward: pitch 13 + 3 + 2 = 18 -> pi x 18 / 2 = 28.27 -> 28 > 20: ring of 20.
        {"rows carry the pitch over",
         {{1, 4.0, 1}, {10, 3.0, 1}, {20, 2.0, 1}},
         4.0,
         {{7, 3.0}, {3, 3.0}, {20, 2.0}}},
        // 1 + 6 + 12 of 3.5 mm: pitches 7 (fit 6) and 14 (fit 12).
        {"1 + 6 + 12", {{1, 3.5, 1}, {6, 3.5, 1}, {12, 3.5, 1}}, 3.5, {{6, 3.5}, {12, 3.5}}},
        // pitches 2d, 4d, 6d give 6, 12 and 18 wires (pi x 6 = 18.85).
        {"1 + 6 + 12 + 18 in one row", {{37, 1.0, 1}}, 1.0, {{6, 1.0}, {12, 1.0}, {18, 1.0}}},
        {"a first row of one wire is only the core", {{1, 3.0, 1}}, 3.0, {}},
        {"a later row without wires places nothing", {{1, 3.0, 1}, {0, 0.0, 1}, {6, 3.0, 1}}, 3.0, {{6, 3.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSeil seil;
        BuildConductorRings(seil, c.rows);
        const TSeilDaten& daten = seil.Daten();
        // Every built case leaves exactly one core wire, with the first row's diameter.
        EXPECT_EQ(1, daten.Wires[0]);
        EXPECT_EQ(c.coreD, daten.d[0]);
        const std::vector<Ring> rings = RingsOf(daten);
        ASSERT_EQ(c.rings.size(), rings.size());
        for (std::size_t i = 0; i < rings.size(); ++i) {
            EXPECT_EQ(c.rings[i].wires, rings[i].wires) << "ring " << i + 1;
            EXPECT_EQ(c.rings[i].d, rings[i].d) << "ring " << i + 1;
            // Lay angle and friction do not depend on the row: each ring gets the same standard
            // pair.
            EXPECT_EQ(StandardLayAngle, daten.LayAngle[i + 1]);
            EXPECT_EQ(StandardRingFriction, daten.Friction[i + 1]);
        }
    }
}

TEST(BuildConductorRings, KeepsTheModulusOfEachRow)
{
    TSeil seil;
    // The second row's ten wires fill two rings, 7 and 3 as in the pitch case above, so both carry
    // its modulus while the core keeps the first row's.
    BuildConductorRings(seil, {{1, 4.0, 200000}, {10, 3.0, 70000}});
    EXPECT_EQ(200000.0, seil.Daten().E[0]);
    EXPECT_EQ(70000.0, seil.Daten().E[1]);
    EXPECT_EQ(70000.0, seil.Daten().E[2]);
}

TEST(BuildConductorRings, LaysEveryRingAtFourteenDegreesWithHalfFriction)
{
    TSeil seil;
    BuildConductorRings(seil, {{1, 4.0, 200000}, {10, 3.0, 70000}, {20, 2.0, 70000}});
    ASSERT_EQ(3, seil.Daten().NL);
    for (int ring = 1; ring <= 3; ++ring) {
        // 14 degrees in radians, with a tolerance for the rounding of the conversion.
        EXPECT_NEAR(14 * std::numbers::pi / 180, seil.Daten().LayAngle[ring], 1e-15) << "ring " << ring;
        EXPECT_EQ(0.5, seil.Daten().Friction[ring]) << "ring " << ring;
    }
}

TEST(BuildConductorRings, NoRowsLeaveAnEmptyConductor)
{
    TSeil seil;
    EXPECT_NO_THROW(BuildConductorRings(seil, {}));
    EXPECT_EQ(0, seil.Daten().NL);
    // Without rows not even the core is set: Wires[0] stays 0, unlike the 1 of every built case.
    EXPECT_EQ(0, seil.Daten().Wires[0]);
}

TEST(BuildConductorRings, RefusesRowsItCannotBuild)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<TConductorRow> rows;
    };
    const Case cases[] = {
        {"first row without wires", {{0, 3.0, 1}, {6, 3.0, 1}}},
        {"negative first row", {{-1, 3.0, 1}}},
        {"zero diameter", {{1, 3.0, 1}, {6, 0.0, 1}}},
        {"negative diameter", {{1, 3.0, 1}, {6, -3.0, 1}}},
        {"NaN diameter", {{1, 3.0, 1}, {6, nan, 1}}},
        {"infinite diameter", {{1, 3.0, 1}, {6, inf, 1}}},
        {"zero core diameter", {{1, 0.0, 1}}},
        {"more wires than a ring count holds", {{1, 3.0, 1}, {70000, 3.0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSeil seil;
        // NL staying 0 shows the refusal comes before any ring is stored, even when only the
        // second row is bad.
        EXPECT_THROW(BuildConductorRings(seil, c.rows), std::invalid_argument);
        EXPECT_EQ(0, seil.Daten().NL);
    }
}

TEST(BuildConductorRings, SixtyRingsFitButNotSixtyOne)
{
    // Each single-wire row takes one ring of its own.
    std::vector<TConductorRow> rows(61, TConductorRow{1, 1.0, 1});
    TSeil full;
    BuildConductorRings(full, rows);
    EXPECT_EQ(60, full.Daten().NL);

    // A 62nd row would need a 61st ring.
    rows.push_back({1, 1.0, 1});
    TSeil over;
    EXPECT_THROW(BuildConductorRings(over, rows), std::length_error);
    // Unlike a bad row, the overflow keeps the 60 rings already built.
    EXPECT_EQ(60, over.Daten().NL);
}
