// One matrix report with every section and all five charts, from the shipped template to a PDF file.
#include "platform/report/report_output.h"
#include "project/report/report_events.h"
#include "tests/project/report_sample.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

void MatrixReportToPdf(benchmark::State& State)
{
    const QString templateFile = QFileInfo(QStringLiteral(__FILE__)).dir().filePath("../templates/frReport1.fr3");
    const TMatrixReportData data = SampleMatrixReportData(OrmalixVariant());
    QTemporaryDir dir;
    QString error;
    for (auto _ : State) {
        TReportTemplate tmpl;
        TPreparedReport report;
        if (!LoadReportTemplate(templateFile, tmpl, error) ||
            !PrepareMatrixReport(tmpl, OrmalixVariant(), TReportFlags(), data,
                                 [&](TReportChart chart, int page, QPaintDevice& device, const QSizeF& size) {
                                     PaintSampleChart(data, chart, page, device, size);
                                 },
                                 report, error) ||
            !ExportReportPdf(report, dir.filePath("report.pdf"), error)) {
            State.SkipWithError(error.toStdString().c_str());
            break;
        }
        State.counters["pages"] = report.PageCount();
    }
}
BENCHMARK(MatrixReportToPdf)->Unit(benchmark::kMillisecond);

}  // namespace
