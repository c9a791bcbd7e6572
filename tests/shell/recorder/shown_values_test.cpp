// Values another tool stored in a project's rows, framed by the questions, errors and window titles
// that name them: they must neither break nor reorder the sentence around them, nor widen it.
#include "project/charts/frm_child_2d_graphs.h"
#include "project/charts/frm_child_time_hist.h"
#include "project/dm_matrix_window_store.h"
#include "shell/recorder/measurement_store.h"
#include "tests/shell/actions_fixture.h"
#include "tests/support/hostile_values.h"

#include <string>

namespace {

using namespace std::string_literals;

class ShownValues : public TActionsFixture {
protected:
    // A recorder row as another tool left it: the value without the file's length check, and one
    // stored vibration, so that the recorder cannot be deleted.
    std::int64_t StoreRecorder(const std::string& SerialSql)
    {
        TDatabase& db = *DM.ProjectDatabase();
        db.Exec("PRAGMA ignore_check_constraints = ON");
        db.Exec("INSERT INTO \"devices\" (\"PROJID\", \"SERIALNO\") VALUES (" +
                std::to_string(DM.nxTProjects.CurrentId()) + ", " + SerialSql + ")");
        const std::int64_t device = db.LastInsertId();
        db.Exec("INSERT INTO \"timehist\" (\"DEVICEID\") VALUES (" + std::to_string(device) + ")");
        const std::int64_t history = db.LastInsertId();
        db.Exec("PRAGMA ignore_check_constraints = OFF");
        DM.nxTDevices.Refresh();
        EXPECT_TRUE(DM.nxTDevices.Locate("ID", device));
        DM.nxTTimeHist.Refresh();
        EXPECT_TRUE(DM.nxTTimeHist.Locate("ID", history));
        return device;
    }

    std::function<bool()> ChooseRow(TDataSet& Table, std::int64_t Device, std::int64_t Id)
    {
        return [this, &Table, Device, Id] {
            EXPECT_TRUE(DM.nxTDevices.Locate("ID", Device));
            if (Id != 0) {
                EXPECT_TRUE(Table.Locate("ID", Id));
            }
            return true;
        };
    }
};

}  // namespace

TEST_F(ShownValues, StoredSerialNumbersAreShownEscapedAndCutInQuestionsErrorsAndTitles)
{
    for (const THostileValue& value : HostileValues) {
        SCOPED_TRACE(value.Name);
        const std::int64_t device = StoreRecorder(value.Sql);
        const std::int64_t history = DM.nxTTimeHist.CurrentId();
        Prompts.Shown.clear();

        // The recorder without matrices is offered for deletion and refused: it has a vibration.
        Selections = {ChooseRow(DM.nxTMatrices, device, 0)};
        Prompts.Answers = {TPromptAnswer::Yes};
        Actions.MatrixDelete();
        // Its vibration is offered for deletion, and kept.
        Selections = {ChooseRow(DM.nxTTimeHist, device, history)};
        Prompts.Answers = {TPromptAnswer::No};
        Actions.TimeHistoryDelete();

        ASSERT_EQ(Boxes().size(), 3u) << ::testing::PrintToString(Boxes());
        EXPECT_EQ(Prompts.Shown[0].Kind, "Question");
        EXPECT_TRUE(Prompts.Shown[0].Text.startsWith("Delete recorder no. "));
        EXPECT_EQ(Prompts.Shown[1].Kind, "Error");
        EXPECT_TRUE(Prompts.Shown[1].Text.endsWith(" still has stored measurements and cannot be deleted."));
        EXPECT_EQ(Prompts.Shown[2].Kind, "Question");
        for (const TPromptRecord& shown : Prompts.Shown)
            ExpectShownSafely(shown.Text, value.Cut, shown.Kind);
        EXPECT_EQ(Rows("timehist"), 1);

        // The chart windows name the recorder in their titles: the matrix window the row's serial
        // number, the time history the one its recorder sent (at most 8 characters, never cut).
        const std::string serial = DM.nxTDevices.AsString("SERIALNO");
        TDMMatrixWindowStore store(DM);
        TfrmChild2DGraphs matrix(TRecorderSetup{}, TMatrixData{}, serial, device, 1, store, Prompts, false);
        ExpectShownSafely(matrix.windowTitle(), false, "matrix window");
        TRecorderSetup setup;
        setup.SerialNumber = serial;
        TfrmChildTimeHist history_window(setup, TTimeHistData{}, history);
        ExpectShownSafely(history_window.windowTitle(), false, "time history window");

        DM.ProjectDatabase()->Exec("DELETE FROM \"timehist\"; DELETE FROM \"devices\";");
    }
}

TEST_F(ShownValues, OrdinarySerialNumbersAreShownAsTheyAre)
{
    const std::int64_t device = StoreRecorder("'A-12 M" "\xC3\xBC" "ller'");
    Selections = {ChooseRow(DM.nxTMatrices, device, 0)};
    Prompts.Answers = {TPromptAnswer::Yes};
    Actions.MatrixDelete();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Question: Delete recorder no. A-12 M\xC3\xBCller",
                           "Error: Recorder no. A-12 M\xC3\xBCller still has stored measurements and cannot be "
                           "deleted."}));
}

TEST_F(ShownValues, ARecorderGoneWhileStoringIsNamedEscapedInTheError)
{
    const std::string bytes = "0471\n\x9D\x1B[" + std::string(6000, 'A');
    try {
        PositionStoredRow(DM, DM.nxTTimeHist, {false, false, 999, 0, bytes});
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        const QString shown = QString::fromLocal8Bit(e.what());
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Recorder no. 0471\\x0A\\xC2\\x9D\\x1B[AAA"))) << e.what();
        ExpectShownSafely(shown, true, "error");
    }
}
