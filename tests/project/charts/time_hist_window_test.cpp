/*
 * Builds a TfrmChildTimeHist from a synthetic recording and checks what it shows: tab layout,
 * footers, axis labels and ranges, point counts, the spectral peak, and the painted pixels of
 * screen grabs and report pictures. The grabs are saved as artifacts. The per-variant test
 * switches the global variant with SelectVariant and sets the default back at its end, so the
 * tests after it see the usual program.
 */
#include "project/charts/frm_child_time_hist.h"
#include "tests/support/window_pictures.h"
#include "variant/variant.h"

#include <QImage>
#include <QPainter>
#include <QTabWidget>

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <cmath>
#include <numbers>

namespace {

// Duration 4 gives the 2 s, 2000 ms axis the tests expect. Wind sensor 1 puts the wind into the
// footer. The bridge span, unit and CalibC1 only come into play when FastChannel is 4.
TRecorderSetup RecorderSetup(int FastChannel)
{
    TRecorderSetup s;
    s.SerialNumber = "40117";
    s.FastChannel = std::uint8_t(FastChannel);
    s.TimeHistoryDuration = 4;  // 2 s
    s.WindSensor = 1;
    s.BridgeMinValue = 0;
    s.BridgeMaxValue = 100;
    s.BridgeUnit = "kN";
    s.CalibC1 = 0.1;
    return s;
}

// A triggered aeolian vibration: 24 Hz dominant, a decaying 57 Hz component and some noise, around
// the middle of the converter's range.
TTimeHistData Recording()
{
    // The samples come from a fixed-seed linear congruential step, so every run draws the same
    // curve. Noise is (seed >> 16) % 21 - 10, within -10..10. t runs over the 2 s the setup
    // describes. The lowest possible value, 416 - 160 - 60 - 10 = 186, stays positive for the
    // std::uint16_t cast.
    TTimeHistData data;
    unsigned seed = 12345;
    for (int i = 0; i < TimeHistSampleCount; ++i) {
        const double t = 2.0 * i / TimeHistSampleCount;
        seed = seed * 1103515245u + 12345u;
        const double noise = double((seed >> 16) % 21) - 10;
        const double v = 416 + 160 * std::sin(2 * std::numbers::pi * 24 * t) +
                         60 * std::exp(-1.5 * t) * std::sin(2 * std::numbers::pi * 57 * t + 0.4) + noise;
        data.Samples[i] = std::uint16_t(std::lround(v));
    }
    data.DateTime = 45000 + (14 * 3600 + 23 * 60 + 5) / 86400.0;
    data.WindRaw = 153;  // 3.4 m/s
    data.Temperature = 15;
    return data;
}

// Counts strongly red pixels, red above 200 with green and blue below 80. The thresholds in the
// tests take the painted curves as the only content this saturated.
int RedPixels(const QImage& Image)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const QColor c = Image.pixelColor(x, y);
            n += c.red() > 200 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
        }
    return n;
}

// Row 3, column 0 of the plot layout is taken as the footer. If that element is missing or is not
// a text element, an empty string comes back and the comparison fails instead of crashing.
QString FooterOf(QCustomPlot* Plot)
{
    auto* footer = qobject_cast<QCPTextElement*>(Plot->plotLayout()->element(3, 0));
    return footer ? footer->text() : QString();
}

}  // namespace

TEST(TimeHistWindow, ChartsOfARecordedHistory)
{
    // Measurement number 12 must show up both in the title and in each footer.
    TfrmChildTimeHist window(RecorderSetup(0), Recording(), 12);
    EXPECT_EQ(window.windowTitle(), "Recorder No.: 40117 / Meas. no.: 12");
    ASSERT_EQ(window.PageControl()->count(), 2);
    EXPECT_EQ(window.PageControl()->tabText(0), "&Vibration");
    EXPECT_EQ(window.PageControl()->tabText(1), "&FFT");
    EXPECT_EQ(window.PageControl()->tabPosition(), QTabWidget::South);

    QCustomPlot* vibrationChart = window.VibrationChart();
    QCustomPlot* spectrumChart = window.SpectrumChart();
    // The footer puts the recorder line and the measurement text on two lines.
    const QString footer = QStringLiteral("Recorder No.: 40117\nMeas. no.: 12 (3.4 m/s, 15 °C)");
    EXPECT_EQ(FooterOf(vibrationChart), footer);
    EXPECT_EQ(FooterOf(spectrumChart), footer);
    EXPECT_EQ(vibrationChart->xAxis->label(), "Time [ms]");
    EXPECT_EQ(vibrationChart->yAxis->label(), QStringLiteral("Amplitude [µm]"));
    EXPECT_EQ(spectrumChart->xAxis->label(), "Frequency [Hz]");
    EXPECT_EQ(spectrumChart->yAxis->label(), QStringLiteral("Amplitude [µm]"));
    // The time axis covers the whole duration, and the amplitude axis is the displacement range
    // from TimeHistAmplitudeRange.
    EXPECT_EQ(vibrationChart->xAxis->range(), QCPRange(0, 2000));
    EXPECT_EQ(vibrationChart->yAxis->range(), QCPRange(-1000, 1000));
    EXPECT_EQ(spectrumChart->xAxis->range(), QCPRange(0, 200));
    EXPECT_EQ(spectrumChart->yAxis->range().lower, 0.0);

    // One point per sample: the second key is one step, 2000/1024 ms.
    ASSERT_EQ(vibrationChart->graph(0)->data()->size(), TimeHistSampleCount);
    EXPECT_DOUBLE_EQ((vibrationChart->graph(0)->data()->constBegin() + 1)->key, 2000.0 / 1024);
    ASSERT_EQ(spectrumChart->graph(0)->data()->size(), 512);
    // Lines 0.5 Hz apart: the 24 Hz tone (160 digits = 384.6 µm) is line 48, carrying 25/46 of it.
    const auto& lines = window.Spectrum();
    // Expected peak: 160 digits * 2000/832 µm per digit is about 384.6 µm, and 25/46 of that is
    // about 209 µm. The tolerance of 3 absorbs the noise and the decaying 57 Hz component.
    const auto peak = std::max_element(lines.begin(), lines.end(),
                                       [](auto& a, auto& b) { return a.Amplitude < b.Amplitude; });
    EXPECT_DOUBLE_EQ(peak->Frequency, 24.0);
    EXPECT_NEAR(peak->Amplitude, 160 * 2000.0 / 832 * 25 / 46, 3.0);
    EXPECT_GT(spectrumChart->yAxis->range().upper, peak->Amplitude);

    // The window is sized and shown before Grab, so the charts are laid out at a real size.
    window.resize(900, 600);
    window.show();
    const QImage vibration = Grab(window);
    EXPECT_GT(RedPixels(vibration), 500);
    EXPECT_TRUE(vibration.save(ArtifactPath("time_hist_vibration.png")));
    // The FFT tab has to be current, or the grab would show the vibration chart again.
    window.PageControl()->setCurrentIndex(1);
    const QImage fft = Grab(window);
    EXPECT_GT(RedPixels(fft), 200);
    EXPECT_TRUE(fft.save(ArtifactPath("time_hist_fft.png")));
}

// SelectVariant changes global state that the window reads when it is built. Only QL2 on bridge
// channel 4 limits the spectrum axis to 5 Hz.
TEST(TimeHistWindow, SpectrumAxisOfACalibratedChannelPerProgram)
{
    struct Case {
        const TVariant& Variant;
        int FastChannel;
        double MaxFreq;
    };
    const Case cases[] = {
        {OrmalixVariant(), 0, 200}, {OrmalixVariant(), 4, 200},
        {OrmalixQL2Variant(), 0, 200}, {OrmalixQL2Variant(), 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Variant.ProgramName + " " + std::to_string(c.FastChannel));
        SelectVariant(c.Variant);
        TfrmChildTimeHist window(RecorderSetup(c.FastChannel), Recording(), 3);
        EXPECT_EQ(window.SpectrumChart()->xAxis->range(), QCPRange(0, c.MaxFreq));
        if (c.FastChannel == 4) {
            // Bridge span 0..100 gives ±50 and the unit kN.
            EXPECT_EQ(window.VibrationChart()->yAxis->range(), QCPRange(-50, 50));
            EXPECT_EQ(window.SpectrumChart()->yAxis->label(), "Amplitude [kN]");
        }
    }
    SelectVariant(OrmalixVariant());
}

// Duration 0 leaves both graphs empty. Each chart still has to show a visible text item and keep a
// finite time axis, even though the sample interval is zero.
TEST(TimeHistWindow, HistoryWithoutDurationShowsEmptyCharts)
{
    TRecorderSetup setup = RecorderSetup(0);
    setup.TimeHistoryDuration = 0;
    TfrmChildTimeHist window(setup, Recording(), 4);
    EXPECT_EQ(window.VibrationChart()->graph(0)->data()->size(), 0);
    EXPECT_EQ(window.SpectrumChart()->graph(0)->data()->size(), 0);
    for (QCustomPlot* chart : {window.VibrationChart(), window.SpectrumChart()}) {
        auto* message = chart->findChild<QCPItemText*>();
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->visible());
        EXPECT_TRUE(std::isfinite(chart->xAxis->range().upper));
    }
    window.CalcSpectrum();  // as the main window does on a change of its window choice
    EXPECT_EQ(window.SpectrumChart()->graph(0)->data()->size(), 0);
}

// Each report picture is drawn into a 1500x1000 rectangle of a white page of about 150 dpi (5906
// dots per metre).
TEST(TimeHistWindow, ReportPicturesAreTheTwoCharts)
{
    TfrmChildTimeHist window(RecorderSetup(0), Recording(), 12);
    ASSERT_EQ(window.ReportPictureCount(), 2);
    for (int i = 0; i < 2; ++i) {
        // A 150 dpi page: the chart is laid out at 96 dpi and scaled, so its text keeps its size.
        QImage page(1600, 1100, QImage::Format_RGB32);
        page.setDotsPerMeterX(5906);
        page.setDotsPerMeterY(5906);
        page.fill(Qt::white);
        {
            // The painter lives in its own block, so painting ends when it is destroyed, before
            // the page is scanned and saved.
            QPainter painter(&page);
            window.DrawReportPicture(i, painter, QRectF(50, 50, 1500, 1000));
        }
        EXPECT_GT(RedPixels(page), 300) << i;
        EXPECT_TRUE(page.save(ArtifactPath(QStringLiteral("time_hist_report_%1.png").arg(i + 1))));
    }
}

