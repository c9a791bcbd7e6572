#include "shell/editor/frm_edit_project.h"

#include "project/dm.h"
#include "project/user_prompts.h"
#include "shell/widgets/float_edit.h"
#include "tests/project/project_fixture.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct AnsweringPrompts : TUserPrompts {
    std::vector<QString> Warnings, Errors, Questions;
    TPromptAnswer Answer = TPromptAnswer::Cancel;
    void Message(const QString& Text) override { Errors.push_back(Text); }
    void Information(const QString& Text, const QString&) override { Errors.push_back(Text); }
    void Warning(const QString& Text, const QString&) override { Warnings.push_back(Text); }
    void Error(const QString& Text, const QString&) override { Errors.push_back(Text); }
    TPromptAnswer Question(const QString& Text, bool, const QString&) override
    {
        Questions.push_back(Text);
        return Answer;
    }
    QString OpenFileName(const TFileDialogOptions&) override { return {}; }
    QString SaveFileName(const TFileDialogOptions&) override { return {}; }
};

class ProjectEditor : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    TDM DM{OrmalixVariant()};
    AnsweringPrompts Prompts;

    void SetUp() override
    {
        DM.OpenLibraryTables(Dir.path().toStdString());  // materials 1 steel 206,010, 2 aluminium 70,000
        OpenNewProject(DM, "", OrmalixVariant());
    }

    void AddRecorder(const std::string& Serial, int Use)
    {
        DM.nxTDevices.Append();
        DM.nxTDevices.Edit();
        DM.nxTDevices.SetValue("SERIALNO", Serial);
        DM.nxTDevices.SetValue("USE", std::int64_t{Use});
        DM.nxTDevices.SetValue("DOUT", 3.5);
        DM.nxTDevices.Post();
    }
};

}  // namespace

TEST(ProjectEditorRules, ControlsEnabledByTheRecordersChoice)
{
    struct Case {
        int Tag;
        bool ByUse[5];  // USE 0, 1, 2, 3, 7
    };
    const Case cases[] = {
        {EditorTag::StrandDataUse, {true, false, false, false, false}},
        {EditorTag::AreaEIUse, {false, true, false, false, false}},
        {EditorTag::FactorUse, {false, false, true, false, false}},
        {EditorTag::ModelUse, {true, true, true, false, false}},
        {EditorTag::AnyUse, {true, true, true, true, true}},
        {EditorTag::UseChoice, {true, true, true, true, true}},
    };
    const int uses[] = {0, 1, 2, 3, 7};
    for (const Case& c : cases)
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(ProjectEditorControlEnabled(c.Tag, uses[i], true), c.ByUse[i]) << c.Tag << " USE " << uses[i];
            EXPECT_FALSE(ProjectEditorControlEnabled(c.Tag, uses[i], false)) << c.Tag;
        }
}

TEST(ProjectEditorRules, FactorTextHasOneOrTwoDecimals)
{
    EXPECT_EQ(FactorText(72.3658), "72.37");
    EXPECT_EQ(FactorText(20), "20.0");
    EXPECT_EQ(FactorText(27.1), "27.1");
    EXPECT_EQ(FactorText(12345.678), "12345.68");
}

TEST_F(ProjectEditor, ControlsFollowTheFocusedRecorder)
{
    AddRecorder("1001", 3);
    AddRecorder("1002", 1);
    TfrmEditProject dlg(DM, Prompts);
    DM.nxTDevices.Locate("SERIALNO", std::string("1001"));
    dlg.UpdateControls();
    EXPECT_FALSE(dlg.NumEditA->isEnabled());  // USE None: no S-N curve, no calculation, no strands
    EXPECT_FALSE(dlg.CalculateButton->isEnabled());
    EXPECT_FALSE(dlg.StrandGrid->isEnabled());
    EXPECT_TRUE(dlg.NumEditMaxAmpl->isEnabled());
    EXPECT_TRUE(dlg.NumEditDIST->isEnabled());
    EXPECT_TRUE(dlg.ResultLabel->text().isEmpty());
    DM.nxTDevices.Locate("SERIALNO", std::string("1002"));
    dlg.UpdateControls();
    EXPECT_TRUE(dlg.NumEditA->isEnabled());
    EXPECT_TRUE(dlg.NumEditAREA->isEnabled());
    EXPECT_TRUE(dlg.NumEditEI->isEnabled());
    EXPECT_FALSE(dlg.NumEditFACTOR->isEnabled());
    EXPECT_FALSE(dlg.StrandGrid->isEnabled());
    EXPECT_TRUE(dlg.UseGroup->button(1)->isChecked());
}

TEST_F(ProjectEditor, WithoutRecordersEverythingTaggedIsDisabledAndNothingIsCalculated)
{
    TfrmEditProject dlg(DM, Prompts);
    dlg.show();
    dlg.UpdateControls();
    for (QWidget* w : std::initializer_list<QWidget*>{dlg.NumEditMaxAmpl, dlg.NumEditDIST, dlg.NumEditA,
                                                      dlg.CalculateButton, dlg.StrandGrid, dlg.MaterialLookup})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_TRUE(dlg.ResultLabel->text().isEmpty());
    EXPECT_TRUE(Prompts.Warnings.empty());
    dlg.reject();
}

TEST_F(ProjectEditor, NumericEditsWriteTheRowAsAnUnsavedEdit)
{
    AddRecorder("1001", 1);
    AddRecorder("1002", 1);
    DM.TakeEditsAsSaved();
    TfrmEditProject dlg(DM, Prompts);
    DM.nxTDevices.Locate("SERIALNO", std::string("1001"));
    EXPECT_EQ(dlg.NumEditSTRESS->GetValue(), 50);  // filled from the row without writing
    EXPECT_FALSE(DM.HasUnsavedChanges());
    dlg.NumEditSTRESS->SetValue(75);
    EXPECT_TRUE(DM.nxTDevices.Editing());
    EXPECT_TRUE(DM.HasUnsavedChanges());
    dlg.UpdateControls();  // the next idle moment posts
    EXPECT_FALSE(DM.nxTDevices.Editing());
    EXPECT_EQ(DM.nxTDevices.AsFloat("STRESS"), 75);
    dlg.reject();  // nothing pending any more: no question, nothing undone
    EXPECT_TRUE(Prompts.Questions.empty());
    EXPECT_EQ(DM.nxTDevices.AsFloat("STRESS"), 75);

    DM.nxTDevices.Locate("SERIALNO", std::string("1002"));  // switching reloads without writing
    EXPECT_EQ(dlg.NumEditSTRESS->GetValue(), 50);
    EXPECT_FALSE(DM.nxTDevices.Editing());
    DM.DiscardEdits();
    DM.nxTDevices.Locate("SERIALNO", std::string("1001"));
    EXPECT_EQ(DM.nxTDevices.AsFloat("STRESS"), 50);
}

TEST_F(ProjectEditor, PostingAtIdleKeepsTheTextBeingTyped)
{
    AddRecorder("1001", 1);
    TfrmEditProject dlg(DM, Prompts);
    const QString point = QLocale().decimalPoint();
    dlg.NumEditDOUT->setText("4" + point);
    dlg.UpdateControls();
    EXPECT_EQ(DM.nxTDevices.AsFloat("DOUT"), 4);
    EXPECT_EQ(dlg.NumEditDOUT->text(), "4" + point);
    dlg.NumEditDOUT->setText("4" + point + "25");
    dlg.UpdateControls();
    EXPECT_EQ(DM.nxTDevices.AsFloat("DOUT"), 4.25);
}

TEST_F(ProjectEditor, ClosingWithPendingEditsAsks)
{
    AddRecorder("1001", 1);
    DM.TakeEditsAsSaved();
    TfrmEditProject dlg(DM, Prompts);
    dlg.show();
    dlg.NumEditDOUT->SetValue(4.5);
    Prompts.Answer = TPromptAnswer::Cancel;
    dlg.reject();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(Prompts.Questions, std::vector<QString>{"Save changes?"});
    Prompts.Answer = TPromptAnswer::No;
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(DM.nxTDevices.AsFloat("DOUT"), 3.5);
}

TEST_F(ProjectEditor, CalculateShowsTheFactorOfTheChoice)
{
    AddRecorder("1001", 0);
    AddLayer(DM, 1, 3.5, 1);
    AddLayer(DM, 6, 3.5, 1);
    TfrmEditProject dlg(DM, Prompts);
    // AREA = 7 x 3.5² x pi / 4 = 67.35 mm², EI = 7 x 206010 x 3.5^4 x pi / 64, STRESS 50, DIST 89,
    // DOUT 3.5, EOut 206010 (steel): factor 72.3658.
    dlg.CalcFactor();
    EXPECT_EQ(dlg.ResultLabel->text(), "Calculated stress/ampli factor: 72.37");
    EXPECT_EQ(DM.nxTDevices.AsFloat("FACTOR"), 20);  // shown, never stored

    dlg.UseGroup->button(2)->click();  // the row's own factor, 20 by default
    dlg.UpdateControls();
    EXPECT_EQ(DM.nxTDevices.AsInteger("USE"), 2);
    dlg.CalcFactor();
    EXPECT_EQ(dlg.ResultLabel->text(), "Calculated stress/ampli factor: 20.0");

    dlg.UseGroup->button(1)->click();  // area and EI empty: no factor
    dlg.UpdateControls();
    dlg.CalcFactor();
    EXPECT_TRUE(dlg.ResultLabel->text().isEmpty());

    dlg.UseGroup->button(3)->click();
    dlg.UpdateControls();
    EXPECT_TRUE(dlg.ResultLabel->text().isEmpty());
    EXPECT_TRUE(Prompts.Warnings.empty());
}

TEST_F(ProjectEditor, MaterialOfTheOuterLayerIsChosenByName)
{
    AddRecorder("1001", 0);
    TfrmEditProject dlg(DM, Prompts);
    EXPECT_EQ(dlg.MaterialLookup->currentText(), "Steel");
    const int aluminium = dlg.MaterialLookup->findText("Aluminium");
    ASSERT_GE(aluminium, 0);
    dlg.MaterialLookup->setCurrentIndex(aluminium);
    emit dlg.MaterialLookup->activated(aluminium);
    DM.nxTDevices.Post();
    EXPECT_EQ(DM.nxTDevices.AsFloat("EOut"), 70000);
}

namespace {

QToolButton* NavigatorButton(const TfrmEditProject& Dialog, const char* Hint)
{
    for (QToolButton* button : Dialog.findChildren<QToolButton*>())
        if (button->toolTip() == Hint)
            return button;
    return nullptr;
}

}  // namespace

// A material picked in the strand grid whose cell editor is still open when a command posts the
// row: the command hands the editor's value in first. The navigator's buttons take no focus, so
// nothing else would.
TEST_F(ProjectEditor, MaterialInAnOpenCellEditorIsSavedWithItsRow)
{
    const struct {
        const char* Name;
        std::function<void(TfrmEditProject&)> Post;
    } commands[] = {
        {"Save changes", [](TfrmEditProject& d) { NavigatorButton(d, "Save changes")->click(); }},
        {"OK", [](TfrmEditProject& d) { d.OKButton->click(); }},
        {"Calculate", [](TfrmEditProject& d) { d.CalculateButton->click(); }},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.Name);
        AddRecorder(command.Name, 0);
        AddLayer(DM, 1, 3.5, 1);
        TfrmEditProject dlg(DM, Prompts);
        dlg.show();
        dlg.StrandGrid->window()->activateWindow();
        NavigatorButton(dlg, "Add a layer")->click();
        QAbstractItemModel* model = dlg.StrandGrid->model();
        const int row = model->rowCount() - 1;
        ASSERT_EQ(row, 1);
        model->setData(model->index(row, 0), "6");
        model->setData(model->index(row, 1), "3.5");
        DM.nxTLayers.Post();
        const QModelIndex material = model->index(row, 2);
        dlg.StrandGrid->setCurrentIndex(material);
        dlg.StrandGrid->edit(material);
        auto* combo = qobject_cast<QComboBox*>(dlg.StrandGrid->indexWidget(material));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(combo->findText("Steel"));
        ASSERT_FALSE(DM.nxTLayers.Editing());  // nothing written yet

        command.Post(dlg);
        EXPECT_EQ(dlg.StrandGrid->indexWidget(material), nullptr);
        ASSERT_TRUE(DM.nxTLayers.MoveTo(row));
        EXPECT_EQ(DM.nxTLayers.AsInteger("MAT"), 1);
        EXPECT_FALSE(DM.nxTLayers.Editing());
        // AREA = 7 x 3.5² x pi / 4 as in the calculation above: 72.37 with both layers of steel.
        dlg.CalcFactor();
        EXPECT_EQ(dlg.ResultLabel->text(), "Calculated stress/ampli factor: 72.37");
        EXPECT_TRUE(Prompts.Warnings.empty());
        EXPECT_TRUE(Prompts.Errors.empty());
    }
}

// "Discard changes" drops the value of the open editor too: it does not come back on the next post.
TEST_F(ProjectEditor, DiscardDropsTheOpenCellEditor)
{
    AddRecorder("1001", 0);
    AddLayer(DM, 1, 3.5, 1);
    TfrmEditProject dlg(DM, Prompts);
    dlg.show();
    QAbstractItemModel* model = dlg.StrandGrid->model();
    const QModelIndex material = model->index(0, 2);
    dlg.StrandGrid->setCurrentIndex(material);
    dlg.StrandGrid->edit(material);
    auto* combo = qobject_cast<QComboBox*>(dlg.StrandGrid->indexWidget(material));
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(combo->findText("Aluminium"));
    NavigatorButton(dlg, "Discard changes")->click();
    EXPECT_EQ(dlg.StrandGrid->indexWidget(material), nullptr);
    NavigatorButton(dlg, "Save changes")->click();
    EXPECT_EQ(DM.nxTLayers.AsInteger("MAT"), 1);
    EXPECT_EQ(model->data(material).toString(), "Steel");
}

// A layer without a material has no stiffness: the calculation warns instead of giving a factor.
TEST_F(ProjectEditor, LayerWithoutMaterialMakesTheCalculationWarn)
{
    AddRecorder("1001", 0);
    AddLayer(DM, 1, 3.5, 1);
    DM.nxTLayers.Append();
    DM.nxTLayers.Edit();
    DM.nxTLayers.SetValue("N", std::int64_t{6});
    DM.nxTLayers.SetValue("D", 3.5);
    DM.nxTLayers.Post();
    TfrmEditProject dlg(DM, Prompts);
    dlg.CalcFactor();
    EXPECT_EQ(Prompts.Warnings, std::vector<QString>{"Calculation of stress/ampli factor failed!\rPlease check input data."});
    EXPECT_TRUE(dlg.ResultLabel->text().isEmpty());
}

TEST(ProjectEditorRules, FactorTextFollowsTheDecimalSeparator)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FactorText(72.3658), "72,37");
    EXPECT_EQ(FactorText(12345.678), "12345,68");
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(FactorText(72.3658), "72.37");
}

// Strand cells show and read the user's separator; a point is no thousands separator there.
TEST_F(ProjectEditor, StrandCellsTakeTheUsersDecimalSeparatorOnly)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    AddRecorder("1001", 0);
    AddLayer(DM, 1, 1234.5, 1);
    TfrmEditProject dlg(DM, Prompts);
    QAbstractItemModel* model = dlg.StrandGrid->model();
    const QModelIndex d = model->index(0, 1);
    EXPECT_TRUE(model->data(d).toString().startsWith("1234,5")) << model->data(d).toString().toStdString();
    EXPECT_FALSE(model->setData(d, "1.234,5"));
    EXPECT_FALSE(model->setData(d, "3.5"));
    EXPECT_TRUE(model->setData(d, "3,25"));
    DM.nxTLayers.Post();
    EXPECT_EQ(DM.nxTLayers.AsFloat("D"), 3.25);
    QLocale::setDefault(QLocale::c());
}
