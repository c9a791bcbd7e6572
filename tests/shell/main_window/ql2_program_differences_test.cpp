// Everything that tells the two programs apart, checked on the objects that use it.
#include "tests/shell/shell_fixtures.h"

#include "project/dialogs/frm_report_options.h"
#include "project/dm.h"
#include "project/report/report_events.h"
#include "project/database/schema.h"
#include "shell/main_settings.h"
#include "shell/main_window/frm_main.h"
#include "tests/project/project_fixture.h"

#include <QCheckBox>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Checks every setting that differs between the two programs against the objects that use it. Each
// case row holds one variant's expected title, folders, file extension, report templates, devices
// fields, new-recorder defaults, reset bridge, LVDT command, report flag boxes and library. The
// first test builds a main window, DM and project for each variant and checks them, including the
// order in which recorder waking refuses a recorder of the other generation. The second test reads
// the table definition and an appended devices row, then counts the report options dialog's check
// boxes.
struct TProgramCase {
    const TVariant& Variant;
    const char* Title;
    const char* Folder;  // settings and documents folder name
    const char* Extension;
    const char* Template1;
    const char* Template2;
    TRecorderType Refused;
    TRecorderType Served;
    const char* RefusalText;
    std::vector<std::string> DevicesFields;
    double NewRecorderDIST;
    bool NewRecorderHasSNCurve;  // A of a new recorder set
    int ResetBridge;
    bool LvdtMonitor;
    int ReportBoxes;  // one per report flag; "Charts" only groups them
    bool ConductorLibrary;
};

const std::vector<TProgramCase>& ProgramCases()
{
    // The table is built on the first call and kept, so every test walks the same two cases.
    static const std::vector<TProgramCase> cases{
        {OrmalixVariant(), "ORMALIX", "ORMALIX", "kd3", "frReport1.fr3", "frReport2.fr3", rtQL, rtRM,
         "This recorder type is not supported by ORMALIX,\rplease use ORMALIX-QL2 instead.",
         {"ID", "PROJID", "SERIALNO", "MODEL", "WIND", "TEMPR", "SW", "HW", "DIST", "A", "B", "Y", "Z", "M", "MAT",
          "STRESS", "MAXBEND", "MAXAMP", "TEMP", "AREA", "EI", "FACTOR", "USE", "DOUT", "DESC", "COMMENTS"},
         89, true, 0, true, 11, true},
        {OrmalixQL2Variant(), "ORMALIX-QL2", "ORMALIX_QL2", "ql2", "frReport1_ql2.fr3", "frReport2_ql2.fr3", rtRM, rtQL,
         "This recorder type is not supported by ORMALIX-QL2,\rplease use ORMALIX instead.",
         {"ID", "PROJID", "SERIALNO", "MODEL", "WIND", "TEMPR", "SW", "HW", "DIST", "WEIGHT", "FORCE", "SUBSPAN",
          "BUNDLE", "BUNDLETYP", "DESC", "COMMENTS"},
         0, false, 1, false, 9, false},
    };
    return cases;
}

std::vector<std::string> FieldNamesOf(const TTableDef& Def)
{
    std::vector<std::string> names;
    // The field order is kept, so comparing the lists also checks the table's column order.
    for (const TFieldDef& f : Def.Fields)
        names.push_back(f.Name);
    return names;
}

class ProgramDifferences : public ::testing::Test {
protected:
    TTempHome Home;
    TFakePrompts Prompts;
    TScriptedLink Link;
};

}  // namespace

TEST_F(ProgramDifferences, EachProgramAsksItsVariant)
{
    for (const TProgramCase& c : ProgramCases()) {
        SCOPED_TRACE(c.Title);
        Prompts.Shown.clear();
        TMainOptions options;
        options.Variant = &c.Variant;
        options.Prompts = &Prompts;
        options.Link = &Link;
        options.ShowSplash = false;
        TfrmMain main(options);
        TDM dm(c.Variant);
        TProjectFile project(dm, Prompts);
        main.ConnectProject(project, dm);
        main.FormShow();

        // Only the start of the title is compared; the window title may carry more after the
        // program name.
        EXPECT_EQ(main.windowTitle().left(static_cast<int>(std::strlen(c.Title))), c.Title);
        EXPECT_EQ(project.ApplicationTitle, c.Title);
        EXPECT_EQ(main.SettingsFolder, Home.SettingsFolder(c.Folder));
        EXPECT_EQ(main.DocumentsFolder, Home.Path() + "/Documents/" + c.Folder + "/");
        EXPECT_EQ(project.DialogFilter(), QString("ORMALIX data file (*.%1)").arg(c.Extension));
        EXPECT_EQ(project.Extension(), c.Extension);
        EXPECT_EQ(QFileInfo(ReportTemplatePath(c.Variant, 1)).fileName(), c.Template1);
        EXPECT_EQ(QFileInfo(ReportTemplatePath(c.Variant, 2)).fileName(), c.Template2);
        EXPECT_EQ(main.Command("MonitorLvdtPositionClick")->isVisible(), c.LvdtMonitor);
        EXPECT_EQ(dm.LibraryOpen(), c.ConductorLibrary);
        EXPECT_TRUE(project.AllTablesOpen());
        EXPECT_EQ(ReadResetPresets(main.SettingsFile(), c.Variant).Bridge, c.ResetBridge);

        // The other generation is refused before any link check, with the message naming the
        // other program; the own generation is woken.
        Link.FType = c.Refused;
        // Checks is reset so that 0 afterwards shows the refusal came before any link check; 10 is
        // the refusal result.
        Link.Checks = 0;
        EXPECT_EQ(main.WakeRecorder(false), 10);
        EXPECT_EQ(Link.Checks, 0);
        main.ShowResultMessage(10);
        ASSERT_FALSE(Prompts.Shown.empty());
        EXPECT_EQ(Prompts.Shown.back().Kind, "Warning");
        EXPECT_EQ(Prompts.Shown.back().Text, c.RefusalText);
        Link.FType = c.Served;
        // One scripted reply of 0 lets the woken recorder answer, which takes exactly one link
        // check.
        Link.Replies = {0};
        EXPECT_EQ(main.WakeRecorder(false), 0);
        EXPECT_EQ(Link.Checks, 1);
        // Each case closes its window before the next case builds a new one with the same prompts
        // and link.
        EXPECT_TRUE(main.close());
    }
}

TEST(ProgramDifferencesData, DevicesTableAndNewRecorderDefaults)
{
    for (const TProgramCase& c : ProgramCases()) {
        SCOPED_TRACE(c.Title);
        EXPECT_EQ(FieldNamesOf(ProjectTableDef(c.Variant, "devices")), c.DevicesFields);
        TDM dm(c.Variant);
        OpenNewProject(dm, "", c.Variant);
        dm.nxTDevices.Append();
        EXPECT_EQ(dm.nxTDevices.AsFloat("DIST"), c.NewRecorderDIST);
        // In the bundle program the table has no A field, and the && stops before IsNull is asked
        // about it.
        EXPECT_EQ(dm.nxTDevices.Def().Field("A") != nullptr && !dm.nxTDevices.IsNull("A"), c.NewRecorderHasSNCurve);
        if (c.Variant.BundleData) {
            for (const char* field : {"WEIGHT", "FORCE", "SUBSPAN", "BUNDLE", "BUNDLETYP"})
                EXPECT_TRUE(dm.nxTDevices.IsNull(field)) << field;
        }
        // Cancel drops the appended row, so no new recorder is stored.
        dm.nxTDevices.Cancel();

        TfrmReportOptions options(c.Variant);
        const auto boxes = options.findChildren<QCheckBox*>();
        // The Charts box only groups the others and is left out of the count.
        const auto flagBoxes = std::count_if(boxes.begin(), boxes.end(), [&](QCheckBox* b) { return b != options.cbCharts; });
        EXPECT_EQ(flagBoxes, c.ReportBoxes);
    }
}
