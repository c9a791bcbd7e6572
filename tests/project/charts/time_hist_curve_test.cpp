/*
 * Checks the time-history calculations a chart window draws from: converting raw samples to
 * amplitudes, removing the mean, the time and frequency axes, the amplitude ranges, the unit
 * suffixes and the caption and measurement texts. Each test builds a TRecorderSetup with HistSetup
 * and feeds it to the free functions of time_hist_calc.h. Table-driven tests run each row under
 * SCOPED_TRACE, so a failure names its row.
 */
#include "project/charts/time_hist_calc.h"

#include "variant/variant.h"

#include <gtest/gtest.h>

namespace {

// Both arguments are narrowed to std::uint8_t, so values above 255 wrap. The serial number is the
// one the caption test at the end expects.
TRecorderSetup HistSetup(int FastChannel, int Duration)
{
    TRecorderSetup s;
    s.FastChannel = std::uint8_t(FastChannel);
    s.TimeHistoryDuration = std::uint8_t(Duration);
    s.SerialNumber = "10234";
    return s;
}

}  // namespace

TEST(TimeHistCurve, SampleConversionAndMeanRemoval)
{
    // Channel 4 is the bridge channel whose raw value goes through the quadratic CalibC2 * x^2 +
    // CalibC1 * x + CalibC0.
    TRecorderSetup calibrated = HistSetup(4, 4);
    calibrated.CalibC0 = -3;
    calibrated.CalibC1 = 0.5;
    calibrated.CalibC2 = 0.001;
    struct Case {
        const char* Name;
        TRecorderSetup Setup;
        std::uint16_t Low, High;  // samples alternate low, high
        double LowAmplitude, HighAmplitude;
    };
    const Case cases[] = {
        // 416 digits are exactly 1000 µm, 832 digits 2000 µm.
        {"displacement", HistSetup(0, 4), 416, 832, 1000, 2000},
        {"displacement, other channel mode", HistSetup(3, 4), 0, 104, 0, 250},
        // 0.001 * 100^2 + 0.5 * 100 - 3 = 57; 0.001 * 200^2 + 100 - 3 = 137
        {"calibrated bridge", calibrated, 100, 200, 57, 137},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_DOUBLE_EQ(TimeHistAmplitude(c.Setup, c.Low), c.LowAmplitude);
        EXPECT_DOUBLE_EQ(TimeHistAmplitude(c.Setup, c.High), c.HighAmplitude);
        // Even indices get Low and odd ones High, so the 1024 samples hold each value equally
        // often and index 1023 holds High. The mean is then exactly halfway: for displacement,
        // 1500, giving -500 at index 0 and +500 at index 1023.
        TTimeHistData data;
        for (int i = 0; i < TimeHistSampleCount; ++i)
            data.Samples[i] = i % 2 ? c.High : c.Low;
        const TTimeHistCurve curve = CalcTimeHistCurve(c.Setup, data);
        ASSERT_EQ(curve.Amplitude.size(), std::size_t(TimeHistSampleCount));
        const double mean = (c.LowAmplitude + c.HighAmplitude) / 2;
        EXPECT_NEAR(curve.Mean, mean, 1e-9);
        EXPECT_NEAR(curve.Amplitude[0], c.LowAmplitude - mean, 1e-9);
        EXPECT_NEAR(curve.Amplitude[1023], c.HighAmplitude - mean, 1e-9);
    }
}

// 416 digits are 1000 µm, so the mean takes the whole value and nothing is left for the curve or
// the 512 spectrum lines, half the sample count.
TEST(TimeHistCurve, ConstantHistoryLiesOnZeroWithAFlatSpectrum)
{
    TTimeHistData data;
    data.Samples.fill(416);
    const TRecorderSetup setup = HistSetup(0, 4);
    const TTimeHistCurve curve = CalcTimeHistCurve(setup, data);
    EXPECT_DOUBLE_EQ(curve.Mean, 1000.0);
    for (double a : curve.Amplitude)
        ASSERT_NEAR(a, 0.0, 1e-9);
    const auto lines = CalcSpectrum(curve.Amplitude, TimeHistSampleInterval(setup));
    ASSERT_EQ(lines.size(), 512u);
    for (const auto& line : lines)
        ASSERT_NEAR(line.Amplitude, 0.0, 1e-9);
}

// Duration counts half seconds: 2 spans 1000 ms. One step is 1000/1024 ms, so the last of 1024
// points is 1023 * 1000/1024 = 999.0234375 ms. TimeHistSampleInterval is in seconds: 5 s / 1024
// for duration 10.
TEST(TimeHistCurve, TimeAxisFromTheDuration)
{
    // Default samples are enough here, since only the time axis is checked.
    const TTimeHistCurve curve = CalcTimeHistCurve(HistSetup(0, 2), TTimeHistData{});
    ASSERT_EQ(curve.TimeMs.size(), std::size_t(TimeHistSampleCount));
    EXPECT_DOUBLE_EQ(curve.TimeMs[0], 0.0);
    EXPECT_DOUBLE_EQ(curve.TimeMs[1], 1000.0 / 1024);
    EXPECT_DOUBLE_EQ(curve.TimeMs[1023], 999.0234375);
    EXPECT_DOUBLE_EQ(TimeHistDurationMs(HistSetup(0, 10)), 5000.0);
    EXPECT_DOUBLE_EQ(TimeHistSampleInterval(HistSetup(0, 10)), 5.0 / 1024);
}

// With duration 0 the sample interval is 0. CalcSpectrum then returns no lines even for a full
// 1024-sample input, so the spectrum is empty too.
TEST(TimeHistCurve, NoDurationGivesNoCurveAndNoSpectrum)
{
    TTimeHistData data;
    data.Samples.fill(500);
    const TRecorderSetup setup = HistSetup(0, 0);
    const TTimeHistCurve curve = CalcTimeHistCurve(setup, data);
    EXPECT_TRUE(curve.Amplitude.empty());
    EXPECT_TRUE(curve.TimeMs.empty());
    EXPECT_TRUE(CalcSpectrum(std::vector<double>(1024, 1.0), TimeHistSampleInterval(setup)).empty());
}

TEST(TimeHistCurve, AxesAndUnits)
{
    TRecorderSetup bridge = HistSetup(4, 4);
    bridge.BridgeMinValue = 0;
    bridge.BridgeMaxValue = 100;
    bridge.BridgeUnit = "kN";
    // A copy of the bridge setup, so unit and channel stay the same and only the span differs.
    TRecorderSetup offset = bridge;
    offset.BridgeMinValue = 20;
    offset.BridgeMaxValue = 30;
    struct Case {
        const char* Name;
        TRecorderSetup Setup;
        double Min, Max;
        QString Suffix;
        double SpectrumMax, SpectrumMaxQL2;
    };
    const Case cases[] = {
        {"displacement", HistSetup(0, 4), -1000, 1000, QStringLiteral(" [µm]"), 200, 200},
        {"bridge 0..100", bridge, -50, 50, " [kN]", 200, 5},
        {"bridge 20..30", offset, -5, 5, " [kN]", 200, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TAxisRange range = TimeHistAmplitudeRange(c.Setup);
        EXPECT_DOUBLE_EQ(range.Min, c.Min);
        EXPECT_DOUBLE_EQ(range.Max, c.Max);
        EXPECT_EQ(TimeHistUnitSuffix(c.Setup), c.Suffix);
        EXPECT_EQ(TimeHistSpectrumMaxFreq(c.Setup, OrmalixVariant()), c.SpectrumMax);
        EXPECT_EQ(TimeHistSpectrumMaxFreq(c.Setup, OrmalixQL2Variant()), c.SpectrumMaxQL2);
    }
}

// Wind sensors 0 and 3 leave the wind out, while 1 and 2 show it with one decimal. Sensor 1 scales
// raw 153 to 153 * 20 / 900 = 3.4 m/s. Temperatures keep their sign.
TEST(TimeHistCurve, CaptionAndMeasurementText)
{
    struct Case {
        int WindSensor;
        std::uint16_t WindRaw;
        std::int8_t Temperature;
        QString Text;
    };
    const Case cases[] = {
        {0, 450, 15, QStringLiteral("Meas. no.: 12 (15 °C)")},
        {1, 153, 15, QStringLiteral("Meas. no.: 12 (3.4 m/s, 15 °C)")},  // 153 * 20 / 900 = 3.4
        {2, 450, 15, QStringLiteral("Meas. no.: 12 (20.0 m/s, 15 °C)")},
        {3, 450, -5, QStringLiteral("Meas. no.: 12 (-5 °C)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.WindSensor);
        TRecorderSetup setup = HistSetup(0, 4);
        setup.WindSensor = std::uint8_t(c.WindSensor);
        TTimeHistData data;
        data.WindRaw = c.WindRaw;
        data.Temperature = c.Temperature;
        EXPECT_EQ(TimeHistMeasText(setup, data, 12), c.Text);
    }
    // The caption joins the setup's serial number with the measurement number passed in.
    EXPECT_EQ(ChartWindowCaption(HistSetup(0, 4), 7), "Recorder No.: 10234 / Meas. no.: 7");
}

