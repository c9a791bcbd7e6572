#pragma once
// What the matrix chart window draws, as plain data: the points of every series, the axis labels,
// the bending-limit line and the count grid. The window only hands these to the plot widgets, so all
// of the arithmetic is testable without a window.
#include "records/kddata.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// X is the value along the horizontal axis, Y the vertical position (class k sits at k + 1).
struct TChartPoint {
    double X = 0;
    double Y = 0;
    bool operator==(const TChartPoint&) const = default;
};
using TChartPoints = std::vector<TChartPoint>;

// Which counts the class charts show: ORMALIX scales the measured counts to one year; the bundle
// program shows the converted subspan counts as they are.
struct TCountSource {
    const TCountMatrix* Counts = nullptr;
    double Scale = 1;
};
TCountSource YearlyCounts(const TMatrixData& Matrix);
TCountSource SubspanCounts(const TMatrixData& Matrix);

// Amplitude and frequency class charts: a dummy bar (1, 0), then one bar per class; sums of 1e-10 or
// less are drawn as 1 so that the logarithmic axis can show them.
TChartPoints AmpliClassPoints(const TRecorderSetup& Setup, TCountSource Source);
TChartPoints FreqClassPoints(const TRecorderSetup& Setup, TCountSource Source);

// Wind class chart in percent of all measurements. Throws std::domain_error when NoOfMess is 0.
TChartPoints WindClassPoints(const TRecorderSetup& Setup, const TMatrixData& Matrix);

struct TAccuPoints {
    TChartPoints Labels;  // invisible, carries the axis labels
    TChartPoints AccAmp;  // "Acc amp cycles"
    TChartPoints SNCurve;  // "SN curve"
    bool SNCurveVisible = false;
};
TAccuPoints AccuAmplPoints(const TRecorderSetup& Setup, const TMatrixData& Matrix);

struct TMaxAmpliPoints {
    TChartPoints MaxAmp;  // "Max amp"
    TChartPoints Labels;  // invisible, carries the axis labels
    TChartPoints BendingLimit;  // "Bending limit": empty or two points
    bool BendingLimitVisible = false;
    bool AnnotationVisible = false;  // "Bending strain limit"
    int HighestClass = 0;  // 1-based, 0 when no class holds counts
};
// WithBendingLimit is false where the program draws no bending limit.
TMaxAmpliPoints MaxAmpliPoints(const TRecorderSetup& Setup, const TMatrixData& Matrix, const TCountMatrix& Counts,
                               bool WithBendingLimit);

// Position on the amplitude-class axis of the bending-strain limit EOut x MAXBEND x 1e-6, or nothing
// when FACTOR, EOut or MAXBEND is not positive or the limit lies outside the classes.
std::optional<double> BendingLimitPosition(const TRecorderSetup& Setup, const TMatrixData& Matrix);

// The outer-wire stresses at one amplitude; the Papailiou filler asks for them twice at most.
struct TWireStresses {
    double Sps = 0, Spu = 0, Spa = 0;
    double SlipStartAmplitude = 0;  // mm
};
using TStressesAt = std::function<TWireStresses(double AmplitudeMm, double DistanceMm)>;

struct TPapailiouPoints {
    TChartPoints Sps, Spu, Spa;
};
// HighestClass as found by MaxAmpliPoints. Exceptions of Stresses pass through.
TPapailiouPoints PapailiouPoints(const TRecorderSetup& Setup, const TMatrixData& Matrix, int HighestClass,
                                 const TStressesAt& Stresses);

// Axis labels. Labels belong to the points of a label-carrying series; the index is the point's
// index. Odd indices (other than for wind) stay empty.
enum class TAxisLabelKind {
    AmpliLeft,  // amplitude class bounds, scaled to 89 mm when DIST > 0
    AmpliLeftUnscaled,  // the bounds as they are (bundle program)
    StrainRight,  // bending strain in µm/m
    FreqLeft,
    FreqLeftOneDecimal,  // bundle program's frequency labels
    WindLeft,
};
std::string AxisLabel(TAxisLabelKind Kind, const TRecorderSetup& Setup, const TMatrixData& Matrix, int Index);

// Fixed-point text with Decimals digits after '.', halves away from zero ("0", "0.0" formats).
std::string FormatFixed(double Value, int Decimals);
// Tick text of the logarithmic cycles axis: mantissa, " x10 ", exponent with sign ("1 x10 E+4").
std::string CyclesAxisLabel(double Value);

// The editable count grid: column c (1..NAmpli) is amplitude class c-1, row r (1..NFreq) frequency
// class r-1; row 0 and column 0 are headers.
using TGridCells = std::vector<std::vector<std::string>>;  // [row][column]
TGridCells MatrixGridCells(const TRecorderSetup& Setup, const TCountMatrix& Counts, const std::string& CornerText,
                           int FreqHeaderDecimals);

// One count cell: a whole number (decimal digits, a sign in front and blanks around allowed) from
// 0 to 4,294,967,295.
std::optional<std::uint32_t> ParseCountCell(const std::string& Text);
// Why Text is no count cell (no whole number, or one out of the range); empty when it is one.
std::string CountCellRefusal(const std::string& Text);

struct TGridParseResult {
    bool Ok = false;
    TCountMatrix Counts{};  // the whole matrix, only meaningful when Ok
    int BadRow = 0, BadColumn = 0;  // grid position of the first bad cell
    std::string Message;  // conversion error text for the first bad cell
};
// Reads every count cell of the grid into a copy of Base; cells outside the used classes keep Base's
// values. Nothing is reported as read unless every cell is valid.
TGridParseResult ParseMatrixGrid(const TRecorderSetup& Setup, const TCountMatrix& Base, const TGridCells& Cells);

// What the window does on close with a modified grid, given the answer to "Save changes?".
enum class TCloseAnswer { Yes, No, Cancel };
enum class TCloseAction { Close, SaveThenClose, KeepOpen };
TCloseAction CloseActionFor(bool Modified, std::optional<TCloseAnswer> Answer);
