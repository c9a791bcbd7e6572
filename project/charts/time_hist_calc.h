#pragma once
// The numbers behind the time-history window: sample conversion, the mean-free curve, the
// Hamming-weighted amplitude spectrum and the texts of captions and footers. No widgets here.
#include "records/kddata.h"
#include "project/database/row_id.h"

#include <QSize>
#include <QString>

#include <vector>

struct TVariant;

constexpr int SpectrumSize = 1024;
constexpr double UncalibratedMicronsPerDigit = 2000.0 / 832.0;

// Amplitude of one raw sample: µm on the displacement channel, the bridge unit on a calibrated
// bridge input (FastChannel 4).
double TimeHistAmplitude(const TRecorderSetup& Setup, std::uint16_t Sample);

// Length of the history in ms and the sample spacing in s; both 0 for a record without duration.
double TimeHistDurationMs(const TRecorderSetup& Setup);
double TimeHistSampleInterval(const TRecorderSetup& Setup);

struct TTimeHistCurve {
    std::vector<double> TimeMs;     // x of each sample
    std::vector<double> Amplitude;  // converted, mean removed
    double Mean = 0;
};

// Empty when the record has no duration: there is no time axis to put the samples on.
TTimeHistCurve CalcTimeHistCurve(const TRecorderSetup& Setup, const TTimeHistData& Data);

struct TAxisRange {
    double Min = 0;
    double Max = 0;
};

// Vibration axis: ±1000 µm, or the bridge's span centred on zero.
TAxisRange TimeHistAmplitudeRange(const TRecorderSetup& Setup);
// " [µm]" or " [<bridge unit>]", appended to the "Amplitude" titles.
QString TimeHistUnitSuffix(const TRecorderSetup& Setup);
// Upper end of the spectrum's frequency axis.
double TimeHistSpectrumMaxFreq(const TRecorderSetup& Setup, const TVariant& Variant);

// Weight of element k (1-based, as the transform numbers its elements) of the Hamming window.
double HammingWeight(int k, int N = SpectrumSize);

struct TSpectrumLine {
    double Frequency = 0;  // Hz
    double Amplitude = 0;
};

// Lines 1 .. N/2 of the amplitude spectrum of N = 1024 values spaced SampleInterval seconds apart:
// element k = Values[k - 1] weighted by HammingWeight(k), unnormalised DFT X, amplitude
// |X(j) + conj X(N - j)| / N. Empty when the input is not 1024 values or the spacing is not positive.
std::vector<TSpectrumLine> CalcSpectrum(const std::vector<double>& Values, double SampleInterval);

// "Meas. no.: 12 (3.4 m/s, 15 °C)"; the wind part only with a wind sensor fitted.
QString TimeHistMeasText(const TRecorderSetup& Setup, const TTimeHistData& Data, TRowId MeasNo);
QString ChartWindowCaption(const TRecorderSetup& Setup, TRowId MeasNo);

// The size a chart window opens with inside the main window: the main window's child area sizes a
// new window by its hint, and the layouts' minimum would crush the charts.
QSize ChartWindowSize();
// "Recorder No.: 40117", the recorder's serial number escaped: it frames the chart windows' titles
// and footers, and a recorder or another tool may have written any bytes into it.
QString RecorderNoText(const TRecorderSetup& Setup);

// Wind speed of a raw wind value for the fitted sensor; false without a wind sensor.
bool WindSpeed(const TRecorderSetup& Setup, unsigned Raw, double& Speed);
