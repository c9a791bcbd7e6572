/*
 * Checks MatrixReportVariable, which answers a report variable name with its text for a variant,
 * setup, matrix data and locale, or with no value when the variant does not answer the name. One
 * fixture feeds a table of names for both variants. Later tests vary the lifetime, the fast
 * channel, F0, EI, the lowest class bounds and the locale.
 */
#include "project/report/report_events.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

// The setup and matrix data every test starts from; tests that change a field work on a non-const
// copy.
struct TFixture {
    TRecorderSetup S;
    TMatrixData X;
    TFixture()
    {
        S.Hysteresis = 31;
        S.CycleTimeBase = 15;
        S.CycleCount = 40;
        S.Duration = 10;
        S.TimeHistoryDuration = 20;
        S.TimeHistHyst = 240;
        S.FastChannel = 0;
        S.BridgeUnit = "kN";
        S.MinFreq = 4.6;
        S.MinWind = 0.5;
        S.MinAmpli = 12.5;
        S.NAmpli = 32;
        S.NFreq = 10;
        S.NWind = 8;
        // The largest 32-bit unsigned value; the expected text keeps all ten digits.
        X.NoOfMess = 4294967295u;
        X.NoOfEntries = 123456;
        X.TotalDuration = 1234.5678;
        X.YearFactor = 7.0958;
        X.NumOfCycles = 123456789;
        X.VibrationTime = 876;
        X.AREA = 434.294;
        X.EI = 26543210;
        X.FACTOR = -1;
        X.Leben = 99.6;
        X.F0 = 1.1547005;  // 20,000 N, 1.5 kg/m, 50 m subspan
        X.FirstMeas = 45352.5;
        X.LastMeas = 45353;
    }
};

struct TCase {
    const char* name;
    const char* ormalix;  // nullptr: not answered
    const char* ql2;
};

TEST(ReportVariables, ValuesAndFormatsOfBothPrograms)
{
    const TFixture f;
    const QLocale c = QLocale::c();
    const TCase cases[] = {
        {"hyst", "31", "31"},
        {"HYST", "31", "31"},
        {"CycleTime", "600", "600"},
        {"Duration", "10", "10"},
        {"TimeHistoryDuration", "20", "20"},
        {"TimeHistHyst", "240", "240"},
        {"FastUnit", "µm", "mm"},
        {"NoOfMess", "4294967295", "4294967295"},
        {"NoOfEntries", "123456", "123456"},
        {"TotalDuration", "1234.568", "1234.568"},
        {"YearFactor", "7.096", "7.096"},
        {"NumOfCycles", "123.5", "123.5"},
        {"VibrationTimePerCent", "10.0", "10.0"},
        {"VibrationTime", "876.0", "876.0"},
        {"Flaeche", "434.29", "434.29"},
        {"EI", "2.654321E+07", "2.654321E+07"},
        {"Factor", "-1.00", "-1.00"},
        {"leben", "100", "100"},
        {"MinFreq", "4.6", "4.6"},
        {"MinWind", "0.5", nullptr},
        {"MinAmpli", "12.5", "12.5"},
        {"NAmpli", "32", "32"},
        {"NFreq", "10", "10"},
        {"NWind", "8", nullptr},
        {"f1", nullptr, "1.15"},
        {"F2", nullptr, "2.31"},
        {"Nonsense", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& t : cases) {
        const auto o = MatrixReportVariable(t.name, OrmalixVariant(), f.S, f.X, c);
        const auto q = MatrixReportVariable(t.name, OrmalixQL2Variant(), f.S, f.X, c);
        if (t.ormalix)
            EXPECT_EQ(o.value_or("<none>").toStdString(), t.ormalix) << t.name;
        else
            EXPECT_FALSE(o.has_value()) << t.name;
        if (t.ql2)
            EXPECT_EQ(q.value_or("<none>").toStdString(), t.ql2) << t.name;
        else
            EXPECT_FALSE(q.has_value()) << t.name;
    }
}

TEST(ReportVariables, MarkerValuesLifetimeLimitAndUnits)
{
    TFixture f;
    const QLocale c = QLocale::c();
    // The older program rounds the lifetime to a whole number and prints "above 100" from 100 on,
    // while 99.6 still rounds to plain 100. The bundle program prints the rounded number with no
    // cap.
    const struct {
        double leben;
        const char* ormalix;
        const char* ql2;
    } lifetimes[] = {
        {99.6, "100", "100"},
        {99.4, "99", "99"},
        {100, "above 100", "100"},
        {100000, "above 100", "100000"},  // no damage counted
        {150, "above 100", "150"},
        {0, "0", "0"},
    };
    for (const auto& l : lifetimes) {
        f.X.Leben = l.leben;
        EXPECT_EQ(MatrixReportVariable("Leben", OrmalixVariant(), f.S, f.X, c)->toStdString(), l.ormalix) << l.leben;
        EXPECT_EQ(MatrixReportVariable("Leben", OrmalixQL2Variant(), f.S, f.X, c)->toStdString(), l.ql2) << l.leben;
    }
    // Calibrated fast channel: the bridge's unit in both programs.
    f.S.FastChannel = 4;
    EXPECT_EQ(*MatrixReportVariable("FastUnit", OrmalixVariant(), f.S, f.X, c), "kN");
    EXPECT_EQ(*MatrixReportVariable("FastUnit", OrmalixQL2Variant(), f.S, f.X, c), "kN");
    // On channel 2 the bundle program keeps mm; only the calibrated channel takes the bridge unit.
    f.S.FastChannel = 2;
    EXPECT_EQ(*MatrixReportVariable("FastUnit", OrmalixQL2Variant(), f.S, f.X, c), "mm");
    // Missing bundle data: F0 = -1.
    f.X.F0 = -1;
    EXPECT_EQ(*MatrixReportVariable("f1", OrmalixQL2Variant(), f.S, f.X, c), "-1.00");
    EXPECT_EQ(*MatrixReportVariable("f2", OrmalixQL2Variant(), f.S, f.X, c), "-2.00");
    // No evaluation: EI 0 in scientific form.
    f.X.EI = 0;
    EXPECT_EQ(*MatrixReportVariable("EI", OrmalixVariant(), f.S, f.X, c), "0.000000E+00");
}

// "[NFreq] classes above [MinFreq] Hz" must name the bound the recorder counts from, not a rounded one.
TEST(ReportVariables, LowestClassBoundsHaveTheDigitsTheyHave)
{
    TFixture f;
    const QLocale german(QLocale::German, QLocale::Germany);
    const struct {
        double value;
        const char* c;
        const char* german;
    } bounds[] = {
        {0.5, "0.5", "0,5"},
        {1, "1", "1"},
        {2.5, "2.5", "2,5"},
        {10, "10", "10"},
        {0, "0", "0"},
    };
    // MinFreq and MinAmpli print only the digits the value has: 1 and 10 without a decimal point,
    // 2.5 with one. The German locale swaps the point for a comma.
    for (const auto& b : bounds) {
        f.S.MinFreq = b.value;
        f.S.MinAmpli = b.value;
        for (const TVariant* variant : {&OrmalixVariant(), &OrmalixQL2Variant()}) {
            for (const char* name : {"MinFreq", "MinAmpli"}) {
                EXPECT_EQ(MatrixReportVariable(name, *variant, f.S, f.X, QLocale::c())->toStdString(), b.c)
                    << name << " " << b.value;
                EXPECT_EQ(MatrixReportVariable(name, *variant, f.S, f.X, german)->toStdString(), b.german)
                    << name << " " << b.value;
            }
        }
    }
    f.S.MinWind = 0.25;  // an imported setup may have wind bounds between the recorder's 0.2 m/s steps
    EXPECT_EQ(*MatrixReportVariable("MinWind", OrmalixVariant(), f.S, f.X, QLocale::c()), "0.25");
    // MinWind keeps at least one decimal instead, so 1 prints as 1,0 in German, while 0.25 keeps
    // both of its digits.
    f.S.MinWind = 1;
    EXPECT_EQ(*MatrixReportVariable("MinWind", OrmalixVariant(), f.S, f.X, german), "1,0");
}

TEST(ReportVariables, DatesAndTheLocalesDecimalSeparator)
{
    const TFixture f;
    const QLocale german(QLocale::German, QLocale::Germany);
    // The locale passed in decides the decimal separator for fixed and scientific values alike.
    EXPECT_EQ(*MatrixReportVariable("TotalDuration", OrmalixVariant(), f.S, f.X, german), "1234,568");
    EXPECT_EQ(*MatrixReportVariable("EI", OrmalixVariant(), f.S, f.X, german), "2,654321E+07");
    EXPECT_EQ(*MatrixReportVariable("MinWind", OrmalixVariant(), f.S, f.X, german), "0,5");
    // 45352.5 is 1 March 2024, noon; LastMeas at exactly midnight prints the date alone.
    const QString first = *MatrixReportVariable("FirstMeas", OrmalixVariant(), f.S, f.X, german);
    // In the German locale the date is day.month.year with a 24-hour time including seconds.
    EXPECT_EQ(first, "01.03.2024 12:00:00");
    EXPECT_EQ(*MatrixReportVariable("LastMeas", OrmalixVariant(), f.S, f.X, german), "02.03.2024");
}

}  // namespace
