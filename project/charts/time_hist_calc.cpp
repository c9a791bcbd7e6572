#include "project/charts/time_hist_calc.h"

#include "records/code_page_text.h"
#include "records/shown_text.h"
#include "records/upper_vector_state.h"
#include "variant/variant.h"

#include <QLocale>

#include <fftw3.h>

#include <cmath>
#include <complex>
#include <memory>
#include <mutex>
#include <numbers>

double TimeHistAmplitude(const TRecorderSetup& Setup, std::uint16_t Sample)
{
    const double s = Sample;
    if (Setup.FastChannel != 4)
        return s * 2000.0 / 832.0;
    return Setup.CalibC2 * s * s + Setup.CalibC1 * s + Setup.CalibC0;
}

double TimeHistDurationMs(const TRecorderSetup& Setup)
{
    return Setup.TimeHistoryDuration * 500.0;
}

double TimeHistSampleInterval(const TRecorderSetup& Setup)
{
    return Setup.TimeHistoryDuration * 0.5 / SpectrumSize;
}

TTimeHistCurve CalcTimeHistCurve(const TRecorderSetup& Setup, const TTimeHistData& Data)
{
    ClearUpperVectorState();
    TTimeHistCurve curve;
    if (Setup.TimeHistoryDuration == 0)
        return curve;
    curve.Amplitude.resize(TimeHistSampleCount);
    curve.TimeMs.resize(TimeHistSampleCount);
    double sum = 0;
    for (int i = 0; i < TimeHistSampleCount; ++i) {
        curve.Amplitude[i] = TimeHistAmplitude(Setup, Data.Samples[i]);
        sum += curve.Amplitude[i];
    }
    curve.Mean = sum / TimeHistSampleCount;
    const double stepMs = TimeHistDurationMs(Setup) / TimeHistSampleCount;
    for (int i = 0; i < TimeHistSampleCount; ++i) {
        curve.Amplitude[i] -= curve.Mean;
        curve.TimeMs[i] = stepMs * i;
    }
    return curve;
}

TAxisRange TimeHistAmplitudeRange(const TRecorderSetup& Setup)
{
    if (Setup.FastChannel != 4)
        return {-1000, 1000};
    // The curve is mean-free, so the bridge's span is shown centred on zero. Shifting the bridge's
    // own limits by half the span only centres it when the range starts at 0.
    const double h = (double(Setup.BridgeMaxValue) - double(Setup.BridgeMinValue)) / 2;
    return {-h, h};
}

QString TimeHistUnitSuffix(const TRecorderSetup& Setup)
{
    if (Setup.FastChannel != 4)
        return QStringLiteral(" [µm]");
    return " [" + FromCodePage(Setup.BridgeUnit.str()) + "]";
}

double TimeHistSpectrumMaxFreq(const TRecorderSetup& Setup, const TVariant& Variant)
{
    return Setup.FastChannel == 4 ? Variant.CalibratedSpectrumMaxFreq : 200.0;
}

double HammingWeight(int k, int N)
{
    return 25.0 / 46.0 - 21.0 / 46.0 * std::cos(2 * std::numbers::pi * k / N);
}

namespace {
// FFTW's planner is not re-entrant; execution on separate arrays is.
std::mutex plannerLock;

struct TFftwFree {
    void operator()(void* p) const { fftw_free(p); }
};
}  // namespace

std::vector<TSpectrumLine> CalcSpectrum(const std::vector<double>& Values, double SampleInterval)
{
    ClearUpperVectorState();
    constexpr int N = SpectrumSize;
    std::vector<TSpectrumLine> lines;
    if (Values.size() != std::size_t(N) || !(SampleInterval > 0) || !std::isfinite(SampleInterval))
        return lines;

    std::unique_ptr<double, TFftwFree> in(fftw_alloc_real(N));
    std::unique_ptr<fftw_complex, TFftwFree> out(fftw_alloc_complex(N / 2 + 1));
    fftw_plan plan;
    {
        std::lock_guard lock(plannerLock);
        plan = fftw_plan_dft_r2c_1d(N, in.get(), out.get(), FFTW_ESTIMATE);
    }
    // The window's element k holds sample k - 1; numbering from 1 shifts the window by one sample
    // against the data, which shows in lines between the spectral grid.
    for (int i = 0; i < N; ++i)
        in.get()[i] = Values[i] * HammingWeight(i + 1, N);
    fftw_execute(plan);
    {
        std::lock_guard lock(plannerLock);
        fftw_destroy_plan(plan);
    }

    // For real input X(N - j) = conj X(j), so |X(j) + conj X(N - j)| = 2 |X(j)|; the exponent's
    // sign and the element numbering only turn the phase.
    const double spacing = 1.0 / (N * SampleInterval);
    lines.resize(N / 2);
    for (int j = 1; j <= N / 2; ++j) {
        const std::complex<double> x(out.get()[j][0], out.get()[j][1]);
        lines[j - 1] = {j * spacing, 2 * std::abs(x) / N};
    }
    return lines;
}

bool WindSpeed(const TRecorderSetup& Setup, unsigned Raw, double& Speed)
{
    switch (Setup.WindSensor) {
    case 1: Speed = Raw * 20.0 / 900.0; return true;
    case 2: Speed = Raw * 40.0 / 900.0; return true;
    default: return false;
    }
}

QString RecorderNoText(const TRecorderSetup& Setup)
{
    return "Recorder No.: " + ShownText(FromCodePage(Setup.SerialNumber.str()));
}

QString ChartWindowCaption(const TRecorderSetup& Setup, TRowId MeasNo)
{
    return RecorderNoText(Setup) + " / Meas. no.: " + QString::number(MeasNo);
}

QString TimeHistMeasText(const TRecorderSetup& Setup, const TTimeHistData& Data, TRowId MeasNo)
{
    QString text = "Meas. no.: " + QString::number(MeasNo) + " (";
    double wind = 0;
    if (WindSpeed(Setup, Data.WindRaw, wind))
        text += QLocale::system().toString(wind, 'f', 1) + " m/s, ";
    return text + QString::number(int(Data.Temperature)) + QStringLiteral(" °C)");
}

QSize ChartWindowSize()
{
    return {900, 620};
}
