// The project editor of the bundle program: the "&Bundle data" page bound to the devices row.
#include "tests/shell/fake_prompts.h"

#include "project/dm.h"
#include "shell/editor/frm_edit_project.h"
#include "shell/widgets/float_edit.h"
#include "tests/project/project_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test starts from a fresh data module for the QL2 variant with a new empty project opened in
// SetUp, and from fake prompts whose Shown list records each box the dialog raises, so a test can
// check that no question was asked.
class BundleEditor : public ::testing::Test {
protected:
    TDM DM{OrmalixQL2Variant()};
    TFakePrompts Prompts;

    void SetUp() override { OpenNewProject(DM, "", OrmalixQL2Variant()); }

    // Appends, fills and posts one devices row, then marks the module's edits as saved, so
    // HasUnsavedChanges afterwards reflects only what the dialog itself does.
    void AddRecorder(const std::string& Serial, double Force)
    {
        DM.nxTDevices.Append();
        DM.nxTDevices.Edit();
        DM.nxTDevices.SetValue("SERIALNO", Serial);
        DM.nxTDevices.SetValue("FORCE", Force);
        DM.nxTDevices.SetValue("BUNDLETYP", std::string("Twin bundle"));
        DM.nxTDevices.Post();
        DM.TakeEditsAsSaved();
    }

    // The five numeric fields of the bundle page, gathered so a test can check value and enabled
    // state of each in one loop.
    static std::vector<TFloatEdit*> Edits(const TfrmEditProject& Dlg)
    {
        return {Dlg.NumEditDIST, Dlg.NumEditSUBSPAN, Dlg.NumEditBUNDLE, Dlg.NumEditFORCE, Dlg.NumEditWEIGHT};
    }

    // Collects the caption of every tab, hidden ones included, because tabText does not depend on
    // whether the tab is visible.
    static QStringList TabTexts(const QTabWidget* Tabs)
    {
        QStringList texts;
        for (int i = 0; i < Tabs->count(); ++i)
            texts << Tabs->tabText(i);
        return texts;
    }
};

}  // namespace

TEST_F(BundleEditor, BundlePageInPlaceOfTheConductorPages)
{
    TfrmEditProject dlg(DM, Prompts);
    const auto details = dlg.findChildren<QTabWidget*>();
    ASSERT_EQ(details.size(), 2);
    // The dialog holds exactly two tab widgets, its outer Pages and the recorder's detail pages,
    // so whichever one is not Pages is the detail set.
    const QTabWidget* recorderPages = details[0] == dlg.Pages ? details[1] : details[0];
    EXPECT_EQ(TabTexts(recorderPages),
              QStringList({"&Description", "&Matrices", "&Vibrations", "&Wind/temperatues", "&Bundle data"}));
    // Only visible tabs are gathered here, so the three conductor pages that exist but are hidden
    // in this variant drop out.
    QStringList shown;
    for (int i = 0; i < recorderPages->count(); ++i)
        if (recorderPages->isTabVisible(i))
            shown << recorderPages->tabText(i);
    EXPECT_EQ(shown, QStringList({"&Description", "&Bundle data"}));
    // Null pointers show that the conductor-only controls are never built in this variant, not
    // merely hidden.
    EXPECT_EQ(dlg.NumEditA, nullptr);
    EXPECT_EQ(dlg.UseGroup, nullptr);
    EXPECT_EQ(dlg.cbBundleType->count(), 6);
    EXPECT_EQ(dlg.cbBundleType->itemText(2), "Quad bundle");
}

// Without a recorder nothing on the page could be stored: the type of bundle is off like the
// numbers, so no text is typed there to be dropped, and a recorder turns them all on.
TEST_F(BundleEditor, EmptyProjectTypingCreatesNoRecorder)
{
    TfrmEditProject dlg(DM, Prompts);
    dlg.show();
    dlg.UpdateControls();
    for (TFloatEdit* edit : Edits(dlg)) {
        EXPECT_EQ(edit->GetValue(), 0);
        EXPECT_FALSE(edit->isEnabled());
    }
    EXPECT_FALSE(dlg.cbBundleType->isEnabled());
    // Typing into the line edit of the disabled combo changes nothing, so its text stays empty.
    QTest::keyClicks(dlg.cbBundleType->lineEdit(), "Hex");
    EXPECT_EQ(dlg.cbBundleType->currentText(), "");
    // A programmatic index change bypasses the disabled state, so this checks that the binding
    // itself neither appends a row nor starts an edit on an empty table.
    dlg.cbBundleType->setCurrentIndex(1);
    EXPECT_EQ(DM.nxTDevices.RecordCount(), 0);
    EXPECT_FALSE(DM.nxTDevices.Editing());
    EXPECT_FALSE(DM.HasUnsavedChanges());

    AddRecorder("1001", 20000);
    dlg.UpdateControls();
    EXPECT_TRUE(dlg.cbBundleType->isEnabled());
    for (TFloatEdit* edit : Edits(dlg))
        EXPECT_TRUE(edit->isEnabled());
    dlg.reject();
    // Closing without any change asks nothing.
    EXPECT_TRUE(Prompts.Shown.empty());
}

TEST_F(BundleEditor, EditsWriteTheRowAndStayPendingUntilTheCloseQuestion)
{
    AddRecorder("1001", 20000);
    AddRecorder("1002", 30000);
    TfrmEditProject dlg(DM, Prompts);
    dlg.show();
    // Moving the table cursor after the dialog is shown reloads the page from the new row without
    // putting the row into edit state.
    DM.nxTDevices.Locate("SERIALNO", std::string("1001"));
    EXPECT_EQ(dlg.NumEditFORCE->GetValue(), 20000);  // loaded without writing
    EXPECT_FALSE(DM.HasUnsavedChanges());

    dlg.NumEditFORCE->SetValue(25000);
    EXPECT_TRUE(DM.nxTDevices.Editing());
    EXPECT_EQ(DM.nxTDevices.AsFloat("FORCE"), 25000);
    dlg.UpdateControls();  // no posting while idle
    EXPECT_TRUE(DM.nxTDevices.Editing());
    EXPECT_TRUE(dlg.NumEditFORCE->isEnabled());

    // Free text and listed types alike go into BUNDLETYP.
    dlg.cbBundleType->setEditText("Twin, 400 mm");
    EXPECT_EQ(DM.nxTDevices.AsString("BUNDLETYP"), "Twin, 400 mm");

    // Answers are used in order: the first close is cancelled and keeps the dialog open, the
    // second declines saving, which cancels the row edit and restores 20000 and "Twin bundle".
    Prompts.Answers = {TPromptAnswer::Cancel, TPromptAnswer::No};
    dlg.reject();
    EXPECT_TRUE(dlg.isVisible());
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
    ASSERT_EQ(Prompts.Shown.size(), 2u);
    EXPECT_EQ(Prompts.Shown[0].Text, "Save changes?");
    EXPECT_EQ(DM.nxTDevices.AsFloat("FORCE"), 20000);
    EXPECT_EQ(DM.nxTDevices.AsString("BUNDLETYP"), "Twin bundle");

    // The closed dialog still follows the cursor, and loading another row starts no edit.
    DM.nxTDevices.Locate("SERIALNO", std::string("1002"));  // switching reloads the page
    EXPECT_EQ(dlg.NumEditFORCE->GetValue(), 30000);
    EXPECT_EQ(dlg.cbBundleType->currentText(), "Twin bundle");
    EXPECT_FALSE(DM.nxTDevices.Editing());
}

TEST_F(BundleEditor, OkPostsTheBundleValues)
{
    AddRecorder("1001", 20000);
    TfrmEditProject dlg(DM, Prompts);
    dlg.show();
    dlg.NumEditSUBSPAN->SetValue(52.5);
    // The entry is chosen by its text, so the test does not depend on the list order.
    dlg.cbBundleType->setCurrentIndex(dlg.cbBundleType->findText("Quad bundle"));
    dlg.OKButton->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(DM.nxTDevices.Editing());
    EXPECT_EQ(DM.nxTDevices.AsFloat("SUBSPAN"), 52.5);
    EXPECT_EQ(DM.nxTDevices.AsString("BUNDLETYP"), "Quad bundle");
    // OK only posts the row; the project stays unsaved until the shell saves it.
    EXPECT_TRUE(DM.HasUnsavedChanges());  // the shell's Save commits
}
