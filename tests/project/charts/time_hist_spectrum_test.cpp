#include "project/charts/time_hist_calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace {

constexpr int N = 1024;
constexpr double Pi = std::numbers::pi;

// The weighted transform written out term by term: element k (1-based) holds Values[k - 1], weight
// 25/46 - 21/46 cos(2 pi k / N), X(j) = sum x(k) e^(2 pi i j k / N), line j = |X(j) + conj X(N - j)| / N.
std::vector<double> NaiveSpectrum(const std::vector<double>& Values)
{
    std::vector<std::complex<double>> X(N);
    for (int j = 0; j < N; ++j) {
        std::complex<double> sum = 0;
        for (int k = 1; k <= N; ++k) {
            const double w = 25.0 / 46.0 - 21.0 / 46.0 * std::cos(2 * Pi * k / N);
            const double angle = 2 * Pi * double((std::int64_t(j) * k) % N) / N;
            sum += Values[k - 1] * w * std::polar(1.0, angle);
        }
        X[j] = sum;
    }
    std::vector<double> lines(N / 2);
    for (int j = 1; j <= N / 2; ++j)
        lines[j - 1] = std::abs(X[j] + std::conj(X[(N - j) % N])) / N;
    return lines;
}

std::vector<double> Sine(double Amplitude, double Cycles, double Phase)
{
    std::vector<double> v(N);
    for (int i = 0; i < N; ++i)
        v[i] = Amplitude * std::sin(2 * Pi * Cycles * i / N + Phase);
    return v;
}

}  // namespace

TEST(TimeHistSpectrum, MatchesTheWeightedTransformTermByTerm)
{
    struct Case {
        const char* Name;
        std::vector<double> Values;
    };
    std::vector<double> twoTones = Sine(300, 40, 0.3);
    const std::vector<double> second = Sine(120, 97.37, 1.9);
    for (int i = 0; i < N; ++i)
        twoTones[i] += second[i];
    const Case cases[] = {
        {"sine on line 24", Sine(500, 24, 0.7)},
        // Between lines the window's one-sample offset against the data changes the magnitudes by
        // about one per cent next to the peak, far above the tolerance below.
        {"sine between lines 24 and 25", Sine(500, 24.5, 0.7)},
        {"sine near the top line", Sine(80, 511.3, 0.2)},
        {"two tones", twoTones},
        {"constant", std::vector<double>(N, 250.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<double> expected = NaiveSpectrum(c.Values);
        const auto lines = CalcSpectrum(c.Values, 0.5 * 4 / N);
        ASSERT_EQ(lines.size(), std::size_t(N / 2));
        for (int j = 0; j < N / 2; ++j)
            ASSERT_NEAR(lines[j].Amplitude, expected[j], 1e-9 * 500) << "line " << j + 1;
    }
}

TEST(TimeHistSpectrum, HandComputedLines)
{
    // A sine of amplitude A on line m: the window's mean 25/46 keeps A * 25/46 on the line, its first
    // harmonic puts A * 21/92 on each neighbour. A constant c leaks c * 21/46 into line 1 only.
    const auto onLine = CalcSpectrum(Sine(460, 24, 0.7), 0.5 * 2 / N);
    ASSERT_EQ(onLine.size(), std::size_t(N / 2));
    EXPECT_NEAR(onLine[23].Amplitude, 250.0, 1e-9);
    EXPECT_NEAR(onLine[22].Amplitude, 105.0, 1e-9);
    EXPECT_NEAR(onLine[24].Amplitude, 105.0, 1e-9);
    EXPECT_NEAR(onLine[30].Amplitude, 0.0, 1e-9);

    const auto constant = CalcSpectrum(std::vector<double>(N, 46.0), 0.5 * 2 / N);
    EXPECT_NEAR(constant[0].Amplitude, 21.0, 1e-9);
    for (int j = 1; j < N / 2; ++j)
        ASSERT_NEAR(constant[j].Amplitude, 0.0, 1e-9) << "line " << j + 1;
}

TEST(TimeHistSpectrum, FrequencyAxisFollowsTheDuration)
{
    struct Case {
        int Duration;  // units of 0.5 s
        double Spacing;
    };
    const Case cases[] = {{2, 1.0}, {4, 0.5}, {10, 0.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Duration);
        TRecorderSetup setup;
        setup.TimeHistoryDuration = std::uint8_t(c.Duration);
        const auto lines = CalcSpectrum(std::vector<double>(N, 0.0), TimeHistSampleInterval(setup));
        ASSERT_EQ(lines.size(), std::size_t(N / 2));
        EXPECT_DOUBLE_EQ(lines.front().Frequency, c.Spacing);
        EXPECT_DOUBLE_EQ(lines[199].Frequency, 200 * c.Spacing);
        EXPECT_DOUBLE_EQ(lines.back().Frequency, 512 * c.Spacing);
    }
}

TEST(TimeHistSpectrum, NoLinesWithoutDurationOrWithWrongLength)
{
    EXPECT_TRUE(CalcSpectrum(std::vector<double>(N, 1.0), 0.0).empty());
    EXPECT_TRUE(CalcSpectrum(std::vector<double>(N, 1.0), -1.0).empty());
    EXPECT_TRUE(CalcSpectrum(std::vector<double>(N, 1.0), std::nan("")).empty());
    EXPECT_TRUE(CalcSpectrum(std::vector<double>(), 0.001).empty());
    EXPECT_TRUE(CalcSpectrum(std::vector<double>(N - 1, 1.0), 0.001).empty());
}
