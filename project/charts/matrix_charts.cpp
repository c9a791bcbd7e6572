/*
 * Turns a recorder setup and a count matrix into the point lists, axis labels and grid text of the
 * matrix charts, and parses edited grid text back into counts. Counts are indexed [amplitude
 * class][frequency class], while grid cells are the transpose, [frequency row][amplitude column],
 * with row and column 0 holding the bounds as headers. A count source pairs a matrix with a scale,
 * so the yearly and subspan views share the summing code. Class point lists put the summed value
 * in x and the 1-based class number in y.
 */
#include "project/charts/matrix_charts.h"

#include "project/database/whole_number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Threshold at or below which a sum is treated as zero.
constexpr double Tiny = 1e-10;

// Sums at or below 1e-10 become 1.0, e.g. 0 or 5e-11 both give 1; any larger sum passes unchanged.
double ClassSumOrOne(double Sum)
{
    return Sum <= Tiny ? 1.0 : Sum;
}

// Sums one amplitude row over all frequency classes, each count multiplied by the source's scale.
double AmpliRowSum(const TRecorderSetup& Setup, TCountSource Source, int Ampli)
{
    double sum = 0;
    for (int c = 0; c < Setup.FreqClassCount(); ++c)
        sum += static_cast<double>((*Source.Counts)[Ampli][c]) * Source.Scale;
    return sum;
}

bool IsEven(int Index)
{
    return Index % 2 == 0;
}

// Mid frequency of a frequency class; MinFreq is the lower bound of class 0.
double ClassMidFrequency(const TRecorderSetup& Setup, int FreqClass)
{
    const double lower = FreqClass == 0 ? Setup.MinFreq : Setup.FreqBounds[FreqClass - 1];
    return (lower + Setup.FreqBounds[FreqClass]) / 2;
}

}  // namespace

// Yearly view: the stored counts scaled by the matrix's year factor.
TCountSource YearlyCounts(const TMatrixData& Matrix)
{
    return {&Matrix.Counts, Matrix.YearFactor};
}

// Subspan view: its own counts, unscaled.
TCountSource SubspanCounts(const TMatrixData& Matrix)
{
    return {&Matrix.SubspanCounts, 1.0};
}

TChartPoints AmpliClassPoints(const TRecorderSetup& Setup, TCountSource Source)
{
    // The leading {1, 0} point anchors the line at class 0, ahead of the points for classes 1..n.
    TChartPoints points{{1, 0}};
    for (int k = 0; k < Setup.AmpliClassCount(); ++k)
        points.push_back({ClassSumOrOne(AmpliRowSum(Setup, Source, k)), static_cast<double>(k + 1)});
    return points;
}

TChartPoints FreqClassPoints(const TRecorderSetup& Setup, TCountSource Source)
{
    TChartPoints points{{1, 0}};
    for (int k = 0; k < Setup.FreqClassCount(); ++k) {
        double sum = 0;
        for (int r = 0; r < Setup.AmpliClassCount(); ++r)
            sum += static_cast<double>((*Source.Counts)[r][k]) * Source.Scale;
        points.push_back({ClassSumOrOne(sum), static_cast<double>(k + 1)});
    }
    return points;
}

TChartPoints WindClassPoints(const TRecorderSetup& Setup, const TMatrixData& Matrix)
{
    // Only checked when there are classes to divide; with no wind classes an empty list comes back
    // even if NoOfMess is 0.
    if (Setup.WindClassCount() > 0 && Matrix.NoOfMess == 0)
        throw std::domain_error("Division by zero");
    TChartPoints points;
    for (int k = 0; k < Setup.WindClassCount(); ++k)
        points.push_back({Matrix.WindCounts[k] * 100.0 / Matrix.NoOfMess, static_cast<double>(k + 1)});
    return points;
}

TAccuPoints AccuAmplPoints(const TRecorderSetup& Setup, const TMatrixData& Matrix)
{
    TAccuPoints result;
    const int nAmpli = Setup.AmpliClassCount();
    // One label point for each class boundary 0..nAmpli, all placed at x 10000.
    for (int k = 0; k <= nAmpli; ++k)
        result.Labels.push_back({10000, static_cast<double>(k)});
    double running = 0;
    // Accumulates from the top amplitude class down, so each point is the count at or above that
    // class. For example, rows 3, 0, 5 for classes 1..3 give 5 at class 3, 5 at class 2 and 8 at
    // class 1. Totals at or below Tiny are skipped, so empty top classes leave no point.
    for (int k = nAmpli - 1; k >= 0; --k) {
        running += AmpliRowSum(Setup, YearlyCounts(Matrix), k);
        if (running > Tiny)
            result.AccAmp.push_back({running, static_cast<double>(k + 1)});
    }
    // The S-N curve is shown only for a positive FACTOR, and only classes with cycles-to-failure
    // above Tiny get a point.
    result.SNCurveVisible = Matrix.FACTOR > 0;
    if (result.SNCurveVisible)
        for (int k = nAmpli - 1; k >= 0; --k)
            if (Matrix.CyclesToFailure[k] > Tiny)
                result.SNCurve.push_back({Matrix.CyclesToFailure[k], static_cast<double>(k + 1)});
    return result;
}

std::optional<double> BendingLimitPosition(const TRecorderSetup& Setup, const TMatrixData& Matrix)
{
    // All three values must be positive; the negated test also rejects NaN.
    if (!(Matrix.FACTOR > 0 && Matrix.EOut > 0 && Matrix.MAXBEND > 0))
        return std::nullopt;
    // The limit is EOut times MAXBEND times 1e-6; each class bound is scaled by FACTOR/1000 before
    // the comparison.
    const double limit = Matrix.EOut * Matrix.MAXBEND * 1e-6;
    for (int i = 0; i + 1 < Setup.AmpliClassCount(); ++i) {
        const double f = Setup.AmpliBounds[i] * Matrix.FACTOR / 1000;
        const double e = Setup.AmpliBounds[i + 1] * Matrix.FACTOR / 1000;
        // Interpolates linearly inside the first class whose scaled bounds enclose the limit, e.g.
        // bounds scaled to 2 and 4 at i = 0 with a limit of 3 give 1.5. A limit below the first
        // bound, or at or above the last, gives no position.
        if (f <= limit && limit < e)
            return i + 1 + (limit - f) / (e - f);
    }
    return std::nullopt;
}

TMaxAmpliPoints MaxAmpliPoints(const TRecorderSetup& Setup, const TMatrixData& Matrix, const TCountMatrix& Counts,
                               bool WithBendingLimit)
{
    TMaxAmpliPoints result;
    const int nAmpli = Setup.AmpliClassCount();
    for (int c = 0; c < Setup.FreqClassCount(); ++c) {
        // highest becomes the 1-based number of the topmost amplitude class with a count in this
        // column, or stays 0 for an empty column.
        int highest = 0;
        for (int j = nAmpli; j >= 1; --j)
            if (Counts[j - 1][c] > 0) {
                highest = j;
                break;
            }
        result.HighestClass = std::max(result.HighestClass, highest);
        result.MaxAmp.push_back({ClassMidFrequency(Setup, c), static_cast<double>(highest)});
    }
    for (int k = 0; k <= nAmpli; ++k)
        result.Labels.push_back({0, static_cast<double>(k)});
    if (WithBendingLimit) {
        // Visibility depends only on the three inputs, while the line and annotation also need a
        // position inside the bounds, so the limit can be visible with no line points set.
        result.BendingLimitVisible = Matrix.FACTOR > 0 && Matrix.EOut > 0 && Matrix.MAXBEND > 0;
        if (const auto g = BendingLimitPosition(Setup, Matrix)) {
            // A horizontal line at the interpolated class position, running from x 0 to 200.
            result.BendingLimit = {{0, *g}, {200, *g}};
            result.AnnotationVisible = true;
        }
    }
    return result;
}

TPapailiouPoints PapailiouPoints(const TRecorderSetup& Setup, const TMatrixData& Matrix, int HighestClass,
                                 const TStressesAt& Stresses)
{
    const int nAmpli = Setup.AmpliClassCount();
    if (nAmpli == 0)
        throw std::domain_error("No amplitude classes");
    // y is AmpliBounds[HighestClass] when HighestClass lies in 1..nAmpli-1, otherwise the last
    // bound; e.g. with 8 classes, either 0 or 8 picks AmpliBounds[7].
    const double y = HighestClass > 0 && HighestClass < nAmpli ? Setup.AmpliBounds[HighestClass]
                                                                : Setup.AmpliBounds[nAmpli - 1];
    TPapailiouPoints result;
    result.Sps = result.Spu = result.Spa = {{0, 0}};
    // Stresses receives the amplitude divided by 1000, together with DIST; the points keep y in
    // the undivided unit.
    const TWireStresses atY = Stresses(y / 1000, Matrix.DIST);
    result.Sps.push_back({y, atY.Sps});
    result.Spu.push_back({y, atY.Spu});
    // Once y/1000 reaches the slip-start amplitude, a Spa point at that start amplitude goes in
    // before the one at y; a NaN comparison also takes this branch.
    if (!(y / 1000 < atY.SlipStartAmplitude)) {
        const TWireStresses atSlip = Stresses(atY.SlipStartAmplitude, Matrix.DIST);
        result.Spa.push_back({atY.SlipStartAmplitude * 1000, atSlip.Spa});
    }
    result.Spa.push_back({y, atY.Spa});
    return result;
}

std::string FormatFixed(double Value, int Decimals)
{
    if (std::isnan(Value))
        return "NAN";
    if (std::isinf(Value))
        return Value > 0 ? "INF" : "-INF";
    // Rounds half away from zero to the requested decimals before formatting, e.g. 2.36 at 1
    // decimal becomes 2.4.
    const double scale = std::pow(10.0, Decimals);
    double rounded = std::round(Value * scale) / scale;
    if (rounded == 0)
        rounded = 0;  // no "-0"
    char text[400];  // to_chars is locale-independent: always '.'
    const auto [end, ec] = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, Decimals);
    // A conversion error from to_chars yields an empty string.
    return ec == std::errc() ? std::string(text, end) : std::string();
}

std::string CyclesAxisLabel(double Value)
{
    // Zero, negative and non-finite values fall back to plain fixed text with no decimals.
    if (!(Value > 0) || !std::isfinite(Value))
        return FormatFixed(Value, 0);
    int exponent = static_cast<int>(std::floor(std::log10(Value)));
    long long mantissa = std::llround(Value / std::pow(10.0, exponent));
    // Rounding can push the mantissa to 10, e.g. 970000 gives 10 at exponent 5; it is renormalised
    // to 1 at exponent 6, printed as "1 x10 E+6".
    if (mantissa >= 10) {
        mantissa /= 10;
        ++exponent;
    }
    return std::to_string(mantissa) + " x10 E" + (exponent < 0 ? "-" : "+") + std::to_string(std::abs(exponent));
}

std::string AxisLabel(TAxisLabelKind Kind, const TRecorderSetup& Setup, const TMatrixData& Matrix, int Index)
{
    // Wind labels follow the class index directly; every other kind labels only index 0 and the
    // even indices from 2 up.
    if (Kind == TAxisLabelKind::WindLeft)
        return Index >= 0 && Index < Setup.WindClassCount() ? FormatFixed(Setup.WindBounds[Index], 1) : "";
    if (Index == 0)
        return Kind == TAxisLabelKind::StrainRight ? "0.0" : "0";
    if (Index < 2 || !IsEven(Index))
        return "";
    // An even index N labels bound N-1, e.g. index 4 shows bound 3.
    const int bound = Index - 1;
    switch (Kind) {
    case TAxisLabelKind::AmpliLeft:
    case TAxisLabelKind::AmpliLeftUnscaled: {
        if (bound >= Setup.AmpliClassCount())
            return "";
        double value = Setup.AmpliBounds[bound];
        // Multiplies by (89/DIST) squared; a DIST of 89 leaves the bound unchanged, and a
        // non-positive DIST leaves it unscaled.
        if (Kind == TAxisLabelKind::AmpliLeft && Matrix.DIST > 0)
            value *= (89 / Matrix.DIST) * (89 / Matrix.DIST);
        return FormatFixed(value, 0);
    }
    case TAxisLabelKind::StrainRight:
        // A missing material leaves EOut at 0 (or the -1 marker): no strain can be given then.
        if (bound >= Setup.AmpliClassCount() || !(Matrix.EOut > 0))
            return "";
        // For example, bound 20 with FACTOR 1 and EOut 50 gives 20e6 / 50000 = 400.0.
        return FormatFixed(Setup.AmpliBounds[bound] * 1e6 * Matrix.FACTOR / (Matrix.EOut * 1000), 1);
    case TAxisLabelKind::FreqLeft:
    case TAxisLabelKind::FreqLeftOneDecimal:
        if (bound >= Setup.FreqClassCount())
            return "";
        return FormatFixed(Setup.FreqBounds[bound], Kind == TAxisLabelKind::FreqLeft ? 0 : 1);
    case TAxisLabelKind::WindLeft:
        break;
    }
    return "";
}

TGridCells MatrixGridCells(const TRecorderSetup& Setup, const TCountMatrix& Counts, const std::string& CornerText,
                           int FreqHeaderDecimals)
{
    const int nAmpli = Setup.AmpliClassCount();
    const int nFreq = Setup.FreqClassCount();
    // The grid has nFreq+1 rows and nAmpli+1 columns; cell [r][c] shows Counts[c-1][r-1].
    TGridCells cells(nFreq + 1, std::vector<std::string>(nAmpli + 1));
    cells[0][0] = CornerText;
    for (int c = 1; c <= nAmpli; ++c)
        cells[0][c] = FormatFixed(Setup.AmpliBounds[c - 1], 0);
    for (int r = 1; r <= nFreq; ++r) {
        cells[r][0] = FormatFixed(Setup.FreqBounds[r - 1], FreqHeaderDecimals);
        for (int c = 1; c <= nAmpli; ++c)
            cells[r][c] = std::to_string(Counts[c - 1][r - 1]);
    }
    return cells;
}

std::optional<std::uint32_t> ParseCountCell(const std::string& Text)
{
    // Whole-number text is checked first, so the trimming below only runs on text that passed that
    // test.
    if (!IsWholeNumberText(Text))
        return std::nullopt;
    const auto first = Text.find_first_not_of(" \t");
    const auto last = Text.find_last_not_of(" \t");
    const char* begin = Text.data() + first;
    const char* end = Text.data() + last + 1;
    // A sign is taken as the number has it: "+5" is 5 and "-0" is 0, "-5" no count.
    const bool negative = *begin == '-';
    if (*begin == '+' || *begin == '-')
        ++begin;
    unsigned long long value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // Refuses trailing characters, values above the uint32 maximum, and any negative value other
    // than zero.
    if (ec != std::errc() || ptr != end || value > std::numeric_limits<std::uint32_t>::max() || (negative && value != 0))
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::string CountCellRefusal(const std::string& Text)
{
    // An empty result means the text is accepted.
    if (ParseCountCell(Text))
        return {};
    // Whole-number text that still fails is reported as outside 0 to the uint32 maximum; anything
    // else as not an integer.
    if (IsWholeNumberText(Text))
        return OutOfRangeMessage(Text, 0, std::numeric_limits<std::uint32_t>::max());
    return "'" + Text + "' is not a valid integer value";
}

TGridParseResult ParseMatrixGrid(const TRecorderSetup& Setup, const TCountMatrix& Base, const TGridCells& Cells)
{
    TGridParseResult result;
    // Starts from Base, so any counts outside the setup's class ranges keep their values.
    result.Counts = Base;
    for (int r = 1; r <= Setup.FreqClassCount(); ++r)
        for (int c = 1; c <= Setup.AmpliClassCount(); ++c) {
            // Missing rows or cells are parsed as empty text.
            const bool present = r < static_cast<int>(Cells.size()) && c < static_cast<int>(Cells[r].size());
            const std::string text = present ? Cells[r][c] : std::string();
            const auto value = ParseCountCell(text);
            // Stops at the first refused cell in row order and reports its grid position; Counts
            // then holds only the cells accepted before it, and Ok is not set.
            if (!value) {
                result.BadRow = r;
                result.BadColumn = c;
                result.Message = CountCellRefusal(text);
                return result;
            }
            result.Counts[c - 1][r - 1] = *value;
        }
    result.Ok = true;
    return result;
}

// An unmodified window closes without asking; a modified one saves on Yes, discards on No, and
// stays open when there is no answer or any other answer.
TCloseAction CloseActionFor(bool Modified, std::optional<TCloseAnswer> Answer)
{
    if (!Modified)
        return TCloseAction::Close;
    if (Answer == TCloseAnswer::Yes)
        return TCloseAction::SaveThenClose;
    if (Answer == TCloseAnswer::No)
        return TCloseAction::Close;
    return TCloseAction::KeepOpen;
}
