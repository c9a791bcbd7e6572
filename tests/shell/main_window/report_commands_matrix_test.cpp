/*
 * Tests the Create PDF, Display and Print report commands through the main window fixture. Each
 * case builds a project variant, adds recorders with matrices and opens a chart window for one of
 * them. It sets up the options dialog's answer (TOptionsAnswer) and the file dialog's answer
 * (Prompts.FileNames) before triggering the command, because both dialogs come up inside the
 * trigger. It then checks the shown messages, the PDF's pages and text, and the stored report
 * flags. The fixture's Prompts, Shown, DM and Main are shared state, so each looping case rebuilds
 * or clears them first.
 */
#include "tests/shell/report_commands_fixture.h"

#include "project/charts/frm_child_slow_time_hist.h"
#include "project/charts/frm_child_time_hist.h"


namespace {

// The exact error text a refused report must show, carriage return included, since WasShown
// compares it whole.
const QString RowsGone =
    QStringLiteral("The recorder or the measurement of this window is no longer in the project.\rNo report was made.");

// Project data, statistics and three charts: data on page 1, then two charts a page. Boxes the
// second program lacks stay unset.
void DataAndThreeCharts(TfrmReportOptions& d)
{
    // The first list may hold null pointers for boxes a variant lacks; the second list is used
    // unchecked, so those five boxes must exist in every variant.
    for (QCheckBox* box : {d.cbConductorData, d.cbSetup, d.cbMatrix, d.cbLifetime, d.cbWindChart, d.cbAccuChart})
        if (box)
            box->setChecked(false);
    for (QCheckBox* box : {d.cbProjectData, d.cbStatistics, d.cbAmpliChart, d.cbFreqChart, d.cbMaxAmpliChart})
        box->setChecked(true);
}

// The window shows A1's rows while B2 becomes current, so the report must follow the window and
// not the current rows.
TEST_F(ReportCommands, PdfOfTheWindowsOwnRowsWhileAnotherRecorderIsCurrent)
{
    for (const TVariant* variant : {&OrmalixVariant(), &OrmalixQL2Variant()}) {
        SCOPED_TRACE(variant->ProgramName);
        Build(*variant);
        // The remark is stored as bytes and must come back as readable text in the PDF.
        const std::string remark = "Damper moved 0.5 m towards the tower";  // a memo: held as bytes
        DM->nxTProjects.Edit();
        DM->nxTProjects.SetValue("REMARK", TBytes(remark.begin(), remark.end()));
        DM->nxTProjects.Post();
        OpenWindow(AddRecorderWithMatrix("A1"));
        AddRecorderWithMatrix("B2");  // now the current devices and matrices rows
        QTemporaryDir out;
        const QString pdf = out.filePath("june.pdf");
        // Queued answer for the file dialog: the PDF is saved under this name.
        Prompts.FileNames.push_back(pdf);

        // Sets the boxes with DataAndThreeCharts and then presses OK.
        TOptionsAnswer answer(DataAndThreeCharts, true);
        Main->Command("CreatePdfClick")->trigger();
        ASSERT_TRUE(answer.Seen);

        EXPECT_TRUE(WasShown("Information", "PDF file saved as: " + pdf));
        EXPECT_FALSE(WasShown("Error", ""));
        // One data page plus three charts at two a page (two pages) gives 1 + 2 = 3.
        EXPECT_EQ(PdfPages(pdf), 3);
        // pdftotext writes the text to standard output ("-"), and "-layout" keeps the lines
        // together for the contains() checks.
        const QString text = RunTool("pdftotext", {"-layout", pdf, "-"});
        for (const char* figure : {"Line 17 Riverside crossing", "Tower 112, phase A1", "June A1", "2880", "1234",
                                   "Page 3 of 3", "Damper moved 0.5 m towards the tower"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(figure))) << figure;
        // No trace of B2 proves the current rows did not stand in.
        EXPECT_FALSE(text.contains("B2"));
        // The choice of the dialog is kept for the next report and for the settings file; flags
        // without a box keep their value.
        TReportFlags chosen;
        // The flags of cleared boxes turn false; the rest keep their defaults.
        chosen.ShowConductorData = chosen.ShowSetup = chosen.ShowMatrix = chosen.ShowWindChart = false;
        // The QL2 variant lacks the accumulated-chart and lifetime boxes, so its flags keep their
        // defaults there.
        if (!variant->IsQL2())
            chosen.ShowAccuChart = chosen.ShowLifetime = false;
        // The stored flag array is compared as a whole, so a stray change to any other flag fails
        // too.
        EXPECT_EQ(TReportFlags::FromArray(Main->ReportFlags), chosen);
    }
}

// Three ways of losing the window's rows, each tried with both commands: six runs, and each must
// refuse with RowsGone.
TEST_F(ReportCommands, RefusedWhenTheWindowsRowsAreGone)
{
    const struct {
        const char* name;
        std::function<void(ReportCommands&, std::pair<int, int>)> loseRows;
    } cases[] = {
        {"discarded", [](ReportCommands& t, std::pair<int, int>) { t.Project->DiscardChanges(); }},
        {"matrix deleted",
         [](ReportCommands& t, std::pair<int, int> rows) {
             t.DM->TakeEditsAsSaved();
             // Locate moves each table onto A1's rows, so Delete removes them and not B2's, which
             // are current.
             ASSERT_TRUE(t.DM->nxTDevices.Locate("ID", std::int64_t{rows.first}));
             ASSERT_TRUE(t.DM->nxTMatrices.Locate("ID", std::int64_t{rows.second}));
             t.DM->nxTMatrices.Delete();
         }},
        {"recorder and matrix deleted",
         [](ReportCommands& t, std::pair<int, int> rows) {
             ASSERT_TRUE(t.DM->nxTDevices.Locate("ID", std::int64_t{rows.first}));
             ASSERT_TRUE(t.DM->nxTMatrices.Locate("ID", std::int64_t{rows.second}));
             t.DM->nxTMatrices.Delete();
             t.DM->nxTDevices.Delete();
         }},
    };
    for (const auto& c : cases)
        for (const char* command : {"CreatePdfClick", "DisplayReportClick"}) {
            SCOPED_TRACE(std::string(c.name) + " " + command);
            // A fresh project per run, so no loss carries over into the next case.
            Build(OrmalixVariant());
            const auto rows = AddRecorderWithMatrix("A1");
            OpenWindow(rows);
            AddRecorderWithMatrix("B2");  // another recorder's rows must not stand in
            c.loseRows(*this, rows);
            QTemporaryDir out;
            const QString pdf = out.filePath("gone.pdf");
            // Clears prompts and shown reports, so WasShown sees only this run.
            Prompts.Shown.clear();
            Prompts.FileNames = {pdf};
            Shown.clear();

            TOptionsAnswer answer(nullptr, true);
            Main->Command(command)->trigger();
            // The options dialog still appears; the refusal comes after OK.
            EXPECT_TRUE(answer.Seen);
            EXPECT_TRUE(WasShown("Error", RowsGone));
            // Neither a PDF nor a shown report may come out of a refused run.
            ExpectNoReport(pdf);
        }
}

TEST_F(ReportCommands, RowsWithIdsBeyondSixteenBitsAreReported)
{
    // A project used long enough hands out IDs above 65,535.
    for (const TDataSet* table : {&DM->nxTDevices, &DM->nxTMatrices})
        DM->ProjectDatabase()->Exec("INSERT OR REPLACE INTO sqlite_sequence (name, seq) VALUES ('" +
                                    table->Def().Name + "', 70000)");
    // After the seeded sequence value 70000, SQLite's AUTOINCREMENT hands out 70001 or more to
    // both tables, past 65,535.
    const auto rows = AddRecorderWithMatrix("A1");
    ASSERT_GT(rows.first, 65535);
    ASSERT_GT(rows.second, 65535);
    OpenWindow(rows);
    AddRecorderWithMatrix("B2");
    QTemporaryDir out;
    const QString pdf = out.filePath("big.pdf");
    Prompts.FileNames.push_back(pdf);

    TOptionsAnswer answer(DataAndThreeCharts, true);
    Main->Command("CreatePdfClick")->trigger();
    ASSERT_TRUE(answer.Seen);
    EXPECT_FALSE(WasShown("Error", ""));
    EXPECT_TRUE(WasShown("Information", "PDF file saved as: " + pdf));
    // The window's text is found only if the large IDs were looked up without being cut.
    EXPECT_TRUE(RunTool("pdftotext", {"-layout", pdf, "-"}).contains("Tower 112, phase A1"));
}

TEST_F(ReportCommands, MissingOrUnreadableTemplateIsAMessageAndNothingIsWritten)
{
    const struct {
        const char* name;
        QByteArray content;  // empty: no file at all
        const char* message;
    } cases[] = {
        {"missing", {}, "is missing"},
        {"damaged", "<report><band name=", "is damaged"},
    };
    for (const auto& c : cases)
        for (const char* command : {"CreatePdfClick", "DisplayReportClick"}) {
            SCOPED_TRACE(std::string(c.name) + " " + command);
            Build(OrmalixVariant());
            OpenWindow(AddRecorderWithMatrix("A1"));
            QTemporaryDir folder;
            // The folder holds no template unless the case writes one; the expected message names
            // the full path folder.filePath("frReport1.fr3").
            Main->ReportTemplateFolder = folder.path() + "/";
            // An empty content means the "missing" case, so no file is written at all.
            if (!c.content.isEmpty()) {
                QFile f(folder.filePath("frReport1.fr3"));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(c.content);
            }
            const QString pdf = folder.filePath("out.pdf");
            Prompts.Shown.clear();
            Prompts.FileNames = {pdf};
            Shown.clear();

            TOptionsAnswer answer(nullptr, true);
            Main->Command(command)->trigger();
            EXPECT_TRUE(WasShown("Error", "The report template " + folder.filePath("frReport1.fr3")));
            // The reason ("is missing" or "is damaged") may sit in any shown prompt, so all of
            // them are searched.
            bool named = false;
            for (const auto& p : Prompts.Shown)
                named = named || p.Text.contains(c.message);
            EXPECT_TRUE(named);
            ExpectNoReport(pdf);
        }
}

// A PDF that cannot be written is the fault, never the confirmation.
TEST_F(ReportCommands, UnwritablePdfIsAnErrorAndNoConfirmation)
{
    // The parent folder does not exist inside the temporary folder, so writing the file fails.
    OpenWindow(AddRecorderWithMatrix("A1"));
    QTemporaryDir out;
    const QString pdf = out.filePath("no such folder/june.pdf");
    Prompts.FileNames = {pdf};
    TOptionsAnswer answer(nullptr, true);
    Main->Command("CreatePdfClick")->trigger();
    // Any error counts; the Information confirmation must not be the only outcome.
    EXPECT_TRUE(WasShown("Error", ""));
    ExpectNoReport(pdf);
}

TEST_F(ReportCommands, CancelledDialogsAndOtherWindowsMakeNoReport)
{
    const struct {
        const char* name;
        bool matrixWindow;
        bool optionsOk;
        bool fileChosen;
        bool expectDialog;
        bool expectFileDialog;
    } cases[] = {
        {"options cancelled", true, false, true, true, false},
        {"file dialog cancelled", true, true, false, true, true},
        {"time-history window active", false, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build(OrmalixVariant());
        if (c.matrixWindow) {
            OpenWindow(AddRecorderWithMatrix("A1"));
        } else {
            // A time-history window has no matrix rows, so neither dialog may come up.
            Main->MdiArea()->addSubWindow(new TfrmChildTimeHist(Setup, TTimeHistData(), 1))->show();
        }
        const auto flagsBefore = Main->ReportFlags;
        QTemporaryDir out;
        if (c.fileChosen)
            Prompts.FileNames = {out.filePath("x.pdf")};

        // Clicking cbCharts changes the choice, so unchanged flags later prove that a cancel
        // stored nothing.
        TOptionsAnswer answer([](TfrmReportOptions& d) { d.cbCharts->click(); }, c.optionsOk);
        Main->Command("CreatePdfClick")->trigger();
        EXPECT_EQ(answer.Seen, c.expectDialog);
        EXPECT_EQ(WasShown("Save", ""), c.expectFileDialog);
        // Only the file dialog goes through Prompts; the options dialog is answered by
        // TOptionsAnswer.
        EXPECT_EQ(Prompts.Shown.size(), c.expectFileDialog ? 1u : 0u);
        EXPECT_TRUE(QDir(out.path()).isEmpty());
        // In the file-dialog case the options were accepted, so the flags may legitimately change;
        // they are checked only otherwise.
        if (!c.optionsOk || !c.expectDialog) {
            EXPECT_EQ(Main->ReportFlags, flagsBefore);
        }
    }
}

TEST_F(ReportCommands, PrintShowsTheChartsOfTheActiveWindow)
{
    const struct {
        const char* name;
        std::function<QWidget*(ReportCommands&)> window;
        std::vector<int> reports;  // page counts of the shown reports
    } cases[] = {
        // One chart a page: amplitude, frequency, wind (the recorder has a wind sensor), accumulated, maximum.
        {"matrix", [](ReportCommands& t) -> QWidget* {
             t.OpenWindow(t.AddRecorderWithMatrix("A1"));
             // OpenWindow has already added the window, so nothing is left to add.
             return nullptr;
         }, {5}},
        // Vibration and spectrum.
        {"time history", [](ReportCommands& t) -> QWidget* {
             TTimeHistData data;
             return new TfrmChildTimeHist(t.Setup, data, 1);
         }, {2}},
        {"no chart window", [](ReportCommands&) -> QWidget* { return new QWidget; }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build(OrmalixVariant());
        if (QWidget* w = c.window(*this))
            Main->MdiArea()->addSubWindow(w)->show();
        Shown.clear();
        Main->Command("PrintClick")->trigger();
        // Shown holds the page count of each shown report, in order.
        EXPECT_EQ(Shown, c.reports);
        EXPECT_FALSE(WasShown("Error", ""));
    }
}

}  // namespace

namespace {

// Three calendar days of hourly wind/temperature entries, starting at midnight: three day pages.
TSlowTimeHists ThreeDays()
{
    // DateTime counts days, and i / 24.0 steps one hour: entries 0–23 fall on day 45000, 24–47 on
    // 45001 and 48–71 on 45002, giving three day pages.
    TSlowTimeHists entries;
    for (int i = 0; i < 72; ++i) {
        TSlowTimeHist e;
        e.DateTime = 45000 + i / 24.0;
        // WindLow runs 100–171, within uint8_t; Temperature cycles 5–14.
        e.WindLow = std::uint8_t(100 + i);
        e.Temperature = std::int8_t(5 + i % 10);
        entries.push_back(e);
    }
    return entries;
}

TEST_F(ReportCommands, PrintOfAWindTemperatureWindowGoesThroughItsPagesAndComesBack)
{
    const struct {
        const char* name;
        bool zoomed;
        int pages;
    } cases[] = {
        {"by day from page 2", false, 3},
        {"zoomed", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build(OrmalixVariant());
        TRecorderSetup setup;
        setup.WindSensor = 1;
        setup.CycleTimeBase = 36;
        setup.CycleCount = 100;
        auto* window = new TfrmChildSlowTimeHist(setup, ThreeDays(), 1);
        Main->MdiArea()->addSubWindow(window)->show();
        ASSERT_EQ(window->PageCount(0), 3);
        // Prints all three day pages even though the window sits on page 2, and it must return to
        // that page afterwards.
        window->SetPage(0, 2);
        if (c.zoomed)
            window->ZoomTo(0, (45001.2 - UnixEpochDays) * 86400, (45001.4 - UnixEpochDays) * 86400, 0, 20);
        Main->Command("PrintClick")->trigger();
        EXPECT_EQ(Shown, std::vector<int>{c.pages});
        EXPECT_EQ(window->Page(0), 2);
        // Printing must leave the zoom as it found it.
        EXPECT_EQ(window->IsZoomed(0), c.zoomed);
    }
}

}  // namespace
