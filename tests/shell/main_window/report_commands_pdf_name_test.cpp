// The PDF file a report proposes: in the documents folder, named after the recorder, the kind of
// window and the measurement.
#include "tests/shell/report_commands_fixture.h"

#include "project/charts/frm_child_time_hist.h"

namespace {

// Runs for both variants, whose documents folders differ by program name.
TEST_F(ReportCommands, PdfIsProposedInTheDocumentsFolderUnderRecorderAndMeasurement)
{
    for (const TVariant* variant : {&OrmalixVariant(), &OrmalixQL2Variant()}) {
        SCOPED_TRACE(variant->ProgramName);
        Build(*variant);
        const auto rows = AddRecorderWithMatrix("04711234");
        // The window is built directly so that its recorder serial is "04711234".
        Window = new TfrmChild2DGraphs(Setup, Matrix, "04711234", rows.first, rows.second, *Store, Prompts, false);
        Main->MdiArea()->setActiveSubWindow(Main->MdiArea()->addSubWindow(Window));
        Window->show();
        const QString documents = Home.Path() + "/Documents/" + QString::fromStdString(variant->ProgramName) + "/";
        ASSERT_EQ(Main->DocumentsFolder, documents);
        // The proposed name is serial, kind and matrix row ID.
        const QString proposed = documents + QString("04711234_matrix_%1.pdf").arg(rows.second);

        TOptionsAnswer cancelled(nullptr, true);
        // No file name is queued, so the file dialog is cancelled and only its proposal is
        // recorded.
        Main->Command("CreatePdfClick")->trigger();  // the file dialog is cancelled: no PDF
        ASSERT_TRUE(cancelled.Seen);
        ASSERT_FALSE(Prompts.Shown.empty());
        EXPECT_EQ(Prompts.Shown.back().Kind, "Save");
        EXPECT_EQ(Prompts.Shown.back().Title, "Save PDF file as");
        EXPECT_EQ(Prompts.ProposedFiles, QStringList{proposed});

        TOptionsAnswer preview(nullptr, true);
        Main->Command("DisplayReportClick")->trigger();
        ASSERT_TRUE(preview.Seen);
        Main->Command("PrintClick")->trigger();
        // The preview and the print each show a PDF under the same proposed name.
        EXPECT_EQ(ShownPdfFiles, QStringList({proposed, proposed}));

        auto* history = new TfrmChildTimeHist(Setup, TTimeHistData{}, 42);
        Main->MdiArea()->setActiveSubWindow(Main->MdiArea()->addSubWindow(history));
        history->show();
        Main->Command("PrintClick")->trigger();
        // The history row is not in the project: no recorder to name, the kind and the measurement.
        ASSERT_EQ(ShownPdfFiles.size(), 3);
        // The time-history window's measurement 42 has no project row, so no serial prefix is
        // added.
        EXPECT_EQ(ShownPdfFiles.back(), documents + "time_history_42.pdf");
    }
}

// Spaces are trimmed, "/" and ":" become "_", an empty serial drops the prefix and kind Other
// drops the kind.
TEST(ReportPdfFileName, SerialKindAndMeasurementNumber)
{
    const struct {
        const char* serial;
        TChartWindowKind kind;
        TRowId measNo;
        const char* name;
    } cases[] = {
        {"04711234", TChartWindowKind::Matrix, 1, "04711234_matrix_1.pdf"},
        {"04711234", TChartWindowKind::SlowTimeHist, 1, "04711234_wind_temperature_1.pdf"},
        {"04711234", TChartWindowKind::TimeHist, 1, "04711234_time_history_1.pdf"},
        {" 0815 ", TChartWindowKind::Matrix, 27, "0815_matrix_27.pdf"},
        {"A/B:C", TChartWindowKind::Matrix, 3, "A_B_C_matrix_3.pdf"},
        {"", TChartWindowKind::SlowTimeHist, 5, "wind_temperature_5.pdf"},
        {"", TChartWindowKind::Other, 5, "5.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportPdfFileName(c.serial, c.kind, c.measNo), c.name) << c.name;
}

TEST(ReportPdfFileName, AStoredSerialNumberOfControlOrDirectionCharactersOrThousandsOfThemIsTamed)
{
    // A C1 control, a direction override and a line separator each become "_".
    const QString marks = QStringLiteral("04") + QChar(0x9D) + QStringLiteral("71") + QChar(0x202E) +
                          QStringLiteral("12") + QChar(0x2028) + QStringLiteral("34");
    EXPECT_EQ(ReportPdfFileName(marks, TChartWindowKind::Matrix, 1), "04_71_12_34_matrix_1.pdf");
    // 6000 characters are cut to 80 before the kind and number are added.
    EXPECT_EQ(ReportPdfFileName(QString(6000, 'A'), TChartWindowKind::Matrix, 1), QString(80, 'A') + "_matrix_1.pdf");
}

}  // namespace
