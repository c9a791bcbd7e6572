// The PDF file a report proposes: in the documents folder, named after the recorder and the
// measurement.
#include "report_commands_fixture.h"

#include "project/frm_child_time_hist.h"

namespace {

TEST_F(ReportCommands, PdfIsProposedInTheDocumentsFolderUnderRecorderAndMeasurement)
{
    for (const TVariant* variant : {&OrmalixVariant(), &OrmalixQL2Variant()}) {
        SCOPED_TRACE(variant->ProgramName);
        Build(*variant);
        const auto rows = AddRecorderWithMatrix("04711234");
        Window = new TfrmChild2DGraphs(Setup, Matrix, "04711234", rows.first, rows.second, *Store, Prompts, false);
        Main->MdiArea()->setActiveSubWindow(Main->MdiArea()->addSubWindow(Window));
        Window->show();
        const QString documents = Home.Path() + "/Documents/" + QString::fromStdString(variant->ProgramName) + "/";
        ASSERT_EQ(Main->DocumentsFolder, documents);
        const QString proposed = documents + QString("04711234_%1.pdf").arg(rows.second);

        TOptionsAnswer cancelled(nullptr, true);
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
        EXPECT_EQ(ShownPdfFiles, QStringList({proposed, proposed}));

        auto* history = new TfrmChildTimeHist(Setup, TTimeHistData{}, 42);
        Main->MdiArea()->setActiveSubWindow(Main->MdiArea()->addSubWindow(history));
        history->show();
        Main->Command("PrintClick")->trigger();
        // The history row is not in the project: no recorder to name, the measurement alone.
        ASSERT_EQ(ShownPdfFiles.size(), 3);
        EXPECT_EQ(ShownPdfFiles.back(), documents + "42.pdf");
    }
}

TEST(ReportPdfFileName, SerialAndMeasurementNumber)
{
    EXPECT_EQ(ReportPdfFileName("04711234", 1), "04711234_1.pdf");
    EXPECT_EQ(ReportPdfFileName(" 0815 ", 27), "0815_27.pdf");
    EXPECT_EQ(ReportPdfFileName("A/B:C", 3), "A_B_C_3.pdf");
    EXPECT_EQ(ReportPdfFileName("", 5), "5.pdf");
}

}  // namespace
