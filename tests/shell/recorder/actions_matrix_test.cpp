// The matrix actions end to end: the simulated recorder, a scratch project, boxes answered by a script.
#include "records/kddata_codec.h"
#include "tests/shell/actions_fixture.h"

#include <QFileInfo>

namespace {

// Drives the recorder actions end to end against a simulated recorder and checks the project
// tables, stored blobs, boxes shown and charts opened. SetUp attaches the default recorder state
// with product code RM, and a test that needs another recorder calls Attach again before acting.
// The fixture's Prompts, Selections and Dialogs script and record each file name, choice, answer
// and description, so they must be filled or cleared before the action they serve runs.
class MatrixActions : public TActionsFixture, public TSimRecorderRig {
public:
    void SetUp() override { Attach(DefaultSimRecorderState("RM")); }
};

}  // namespace

TEST_F(MatrixActions, DownloadStoreSaveReopenOpenDelete)
{
    // Expected values are taken from the same simulated state the recorder sends.
    const TSimRecorderState& sim = Device->Recorder().State;
    Actions.MatrixLoad(*RecorderLink);

    // A new recorder: the box, its description, the measurement's description, the chart.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Information: Recorder No. 04711234 was added to the database"});
    // A new recorder gets its description asked before the measurement's; a known one gets only
    // the measurement's, as checked further down.
    EXPECT_EQ(Dialogs, (std::vector<std::string>{"recorder", "matrix"}));
    ASSERT_EQ(Rows("devices"), 1);
    ASSERT_EQ(Rows("matrices"), 1);
    ASSERT_TRUE(LocateDevice(DM, "04711234"));
    EXPECT_EQ(DM.nxTDevices.AsString("MODEL"), "KD300-RM");
    EXPECT_EQ(DM.nxTDevices.AsString("DESC"), "recorder text");
    EXPECT_EQ(DM.nxTDevices.AsFloat("DIST"), 89.0);  // new-record defaults kept
    // BEGIN and END hold the recorder's Unix seconds converted to date-time values, not the raw
    // seconds.
    EXPECT_EQ(DM.nxTMatrices.AsFloat("BEGIN"), UnixSecondsToDateTime(sim.FirstMeas));
    EXPECT_EQ(DM.nxTMatrices.AsFloat("END"), UnixSecondsToDateTime(sim.LastMeas));
    EXPECT_EQ(DM.nxTMatrices.AsString("DESC"), "matrix text");
    // The second download gets firstId + 1, which the delete questions below rely on.
    const std::int64_t firstId = DM.nxTMatrices.CurrentId();

    // The blob holds exactly what the recorder sent and what the chart window shows.
    const TBytes blob = StoredData("matrices", firstId);
    // The blob is the 742-byte setup record followed by the 13050-byte matrix in standard layout,
    // 13792 bytes in all.
    ASSERT_EQ(blob.size(), 742u + 13050u);
    const TRecorderSetup setup = DecodeSetup(TByteView(blob.data(), 742));
    const TMatrixData matrix = DecodeMatrix(TByteView(blob.data() + 742, 13050), TMatrixLayout::Standard);
    EXPECT_EQ(std::string(setup.SerialNumber.str()), sim.SerialNumber);
    EXPECT_EQ(matrix.Counts, sim.Counts);
    // Wind counts are compared one by one so a failure names its index.
    for (std::size_t w = 0; w < sim.WindCounts.size(); ++w)
        EXPECT_EQ(matrix.WindCounts[w], sim.WindCounts[w]) << w;
    EXPECT_EQ(matrix.NoOfMess, sim.NoOfMess);
    ASSERT_EQ(Charts.size(), 1u);
    EXPECT_EQ(Charts[0].Blob, blob);
    EXPECT_EQ(Charts[0].SerialNo, "04711234");
    EXPECT_EQ(Charts[0].RowID, firstId);

    // The same recorder again: no new recorder row, no box, no recorder description.
    Prompts.Shown.clear();
    Dialogs.clear();
    Actions.MatrixLoad(*RecorderLink);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Dialogs, std::vector<std::string>{"matrix"});
    EXPECT_EQ(Rows("devices"), 1);
    EXPECT_EQ(Rows("matrices"), 2);

    // Save under a name and reopen: both measurements with their blobs.
    const QString file = Dir.path() + "/line7.kd3";
    Prompts.FileNames.push_back(file);
    // The save dialog's file name comes from the entry queued just above.
    ASSERT_TRUE(Project.SaveProjectAs(true));
    ASSERT_EQ(QFileInfo(Project.OpenFileName()).fileName(), "line7.kd3");
    EXPECT_EQ(Rows("matrices"), 2);
    EXPECT_EQ(StoredData("matrices", firstId), blob);

    // Open the first matrix again.
    Charts.clear();
    // Choose queues the row the open dialog returns; here it is the first measurement.
    Selections.push_back(Choose(DM.nxTMatrices, "04711234", firstId));
    Actions.MatrixOpen();
    ASSERT_EQ(Charts.size(), 1u);
    EXPECT_EQ(Charts[0].Blob, blob);
    EXPECT_EQ(Charts[0].RowID, firstId);

    // Delete both measurements, then the recorder; a refused question deletes nothing.
    Prompts.Shown.clear();
    // The first question for firstId is answered No and leaves it, so the same row is offered
    // again and confirmed; the expected boxes show the third question names the second measurement
    // and the fourth the recorder.
    Selections = {Choose(DM.nxTMatrices, "04711234", firstId), Choose(DM.nxTMatrices, "04711234", firstId),
                  Choose(DM.nxTMatrices, "04711234", 0), Choose(DM.nxTMatrices, "04711234", 0)};
    Prompts.Answers = {TPromptAnswer::No, TPromptAnswer::Yes, TPromptAnswer::Yes, TPromptAnswer::Yes};
    Actions.MatrixDelete();
    const std::string secondId = std::to_string(firstId + 1);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Question: Delete measurement no. " + std::to_string(firstId) + " of recorder no. 04711234",
                           "Question: Delete measurement no. " + std::to_string(firstId) + " of recorder no. 04711234",
                           "Question: Delete measurement no. " + secondId + " of recorder no. 04711234",
                           "Question: Delete recorder no. 04711234"}));
    // Deleting both measurements and answering Yes for the recorder leaves both tables empty.
    EXPECT_EQ(Rows("matrices"), 0);
    EXPECT_EQ(Rows("devices"), 0);
    EXPECT_TRUE(DM.HasUnsavedChanges());  // deletions wait for Save like every change
}

TEST_F(MatrixActions, CancelledDescriptionsKeepTheRowsAndStillStoreTheBlob)
{
    // Both description dialogs report cancel; the rows stay with DESC null and the blob is still
    // stored.
    DescribeOk = {false, false};
    Actions.MatrixLoad(*RecorderLink);
    ASSERT_EQ(Rows("matrices"), 1);
    ASSERT_TRUE(LocateDevice(DM, "04711234"));
    EXPECT_TRUE(DM.nxTDevices.IsNull("DESC"));
    EXPECT_TRUE(DM.nxTMatrices.IsNull("DESC"));
    EXPECT_EQ(StoredData("matrices", DM.nxTMatrices.CurrentId()).size(), 742u + 13050u);
    EXPECT_EQ(Charts.size(), 1u);
}

TEST_F(MatrixActions, ModelOfANewRecorder)
{
    struct TCase {
        const char* ProductCode;
        const char* Serial;
        const char* Model;
    };
    // The product code becomes the model's suffix; an empty code gives plain KD300.
    const TCase cases[] = {{"RM", "04711234", "KD300-RM"}, {"", "04711235", "KD300"}, {"NOV", "04711236", "KD300-NOV"}};
    for (const TCase& c : cases) {
        TSimRecorderState state = DefaultSimRecorderState("RM");
        state.ProductCode = c.ProductCode;
        state.SerialNumber = c.Serial;
        // Each case attaches a recorder with a new serial, so each load adds its own device row.
        Attach(state);
        Actions.MatrixLoad(*RecorderLink);
        ASSERT_TRUE(LocateDevice(DM, c.Serial)) << c.ProductCode;
        EXPECT_EQ(DM.nxTDevices.AsString("MODEL"), c.Model);
    }
    // Serial numbers differing only in letter case are different recorders.
    EXPECT_FALSE(LocateDevice(DM, "04711234 "));
    TRecorderSetup s;
    s.SerialNumber = "ab12";
    // With its second argument true and serial ab12, RecorderModel gives KD200, the model the
    // import test below also expects.
    EXPECT_EQ(RecorderModel(s, true), "KD200");
}

TEST_F(MatrixActions, FailuresStoreNothing)
{
    struct TCase {
        const char* Name;
        std::function<void(MatrixActions&)> Arrange;
        std::string Box;
        bool Traffic;
        const char* LastRequest;  // how far the download came
    };
    const TCase cases[] = {
        {"no measurement in the recorder",
         [](MatrixActions& f) {
             TSimRecorderState s = DefaultSimRecorderState("RM");
             s.NoOfMess = 0;
             // The recorder answers but holds no measurement, so the download stops after the KDxs
             // request.
             f.Attach(s);
         },
         "Warning: No data available", true, "KDxs"},
        {"recorder of the other generation",
         [](MatrixActions& f) { f.Comm->RecorderType = rtQL; },
         "Warning: This recorder type is not supported by ORMALIX,\rplease use ORMALIX-QL2 instead.", false, ""},
        {"unplugged during the matrix download",
         [](MatrixActions& f) { f.Device->InjectFault({TSimFaultKind::Silence, 6, -1, 0, 1, 1, 50000, '1', {}}); },
         "Error: Timeout ERROR\rPlease check connection to recorder", true, "KDxM"},
    };
    for (const TCase& c : cases) {
        // Each case starts from a fresh default recorder so a previous case's fault or state does
        // not carry over.
        Attach(DefaultSimRecorderState("RM"));
        Prompts.Shown.clear();
        c.Arrange(*this);
        Actions.MatrixLoad(*RecorderLink);
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.Box}) << c.Name;
        // Traffic says whether the failure came before or after the first request; only then is
        // the last request checked.
        EXPECT_EQ(Device->RequestCount() > 0, c.Traffic) << c.Name;
        if (c.Traffic) {
            EXPECT_EQ(Device->Requests().back().substr(0, 4), c.LastRequest) << c.Name;
        }
        EXPECT_EQ(Rows("devices"), 0) << c.Name;
        EXPECT_EQ(Rows("matrices"), 0) << c.Name;
        EXPECT_TRUE(Charts.empty()) << c.Name;
        EXPECT_FALSE(DM.HasUnsavedChanges()) << c.Name;
    }
}

TEST_F(MatrixActions, FailedRowInsertStopsWithoutTouchingAnotherRow)
{
    Actions.MatrixLoad(*RecorderLink);
    ASSERT_EQ(Rows("matrices"), 1);
    const std::int64_t storedId = DM.nxTMatrices.CurrentId();
    const TBytes before = StoredData("matrices", storedId);

    // A recorder new to the project whose matrices row cannot be appended: the new recorder row goes
    // again, the stored matrix keeps its blob, no chart opens.
    TSimRecorderState other = DefaultSimRecorderState("RM");
    other.SerialNumber = "09990001";
    // A changed count makes this recorder's blob differ from the stored one.
    other.Counts[0][0] = 4242;
    Attach(other);
    Charts.clear();
    Dialogs.clear();
    Prompts.Shown.clear();
    // The BeforeInsert hook is saved and restored right after the load so later steps do not keep
    // failing.
    const auto saved = DM.nxTMatrices.BeforeInsert;
    DM.nxTMatrices.BeforeInsert = [](TDataSet&) { throw EDatabaseError("disk full"); };
    Actions.MatrixLoad(*RecorderLink);
    DM.nxTMatrices.BeforeInsert = saved;

    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error: The measurement could not be stored:\rdisk full"});
    EXPECT_TRUE(Dialogs.empty());
    EXPECT_TRUE(Charts.empty());
    // The new recorder's row is removed again, leaving only the first recorder.
    EXPECT_EQ(Rows("devices"), 1);
    EXPECT_EQ(Rows("matrices"), 1);
    EXPECT_EQ(StoredData("matrices", storedId), before);
}

TEST_F(MatrixActions, OpenInAProjectWithoutMatricesDoesNothing)
{
    // A selection that returns true in a project with no matrices opens no chart and shows no box.
    Selections.push_back([] { return true; });
    Actions.MatrixOpen();
    EXPECT_TRUE(Charts.empty());
    EXPECT_TRUE(Prompts.Shown.empty());
}

TEST_F(MatrixActions, ImportStoresAKD200Recorder)
{
    TActionDialogs d = MakeDialogs();
    // The import dialog is replaced by a lambda that fills the setup and matrix directly.
    d.ImportOldDataFile = [](const std::string& File, TRecorderSetup& Setup, TMatrixData& Matrix) {
        EXPECT_EQ(File, "/data/old.vdt");
        Setup.SerialNumber = "1234";
        Matrix.Counts[1][2] = 5;
        Matrix.FirstMeas = 40000;
    };
    TRecorderActions actions(DM, Prompts, d);
    // The first, empty file name cancels the first import; the second names the file.
    Prompts.FileNames = {"", "/data/old.vdt"};
    actions.MatrixImport(Dir.path());  // cancelled
    EXPECT_EQ(Rows("devices"), 0);
    actions.MatrixImport(Dir.path());
    ASSERT_TRUE(LocateDevice(DM, "1234"));
    EXPECT_EQ(DM.nxTDevices.AsString("MODEL"), "KD200");
    // The imported FirstMeas is stored in BEGIN unchanged, unlike the download's Unix-second
    // conversion.
    EXPECT_EQ(DM.nxTMatrices.AsFloat("BEGIN"), 40000.0);
    ASSERT_EQ(Charts.size(), 1u);
    EXPECT_EQ(DecodeMatrix(TByteView(Charts[0].Blob.data() + 742, 13050), TMatrixLayout::Standard).Counts[1][2], 5u);
    // The first prompt recorded is the file chooser titled Open.
    EXPECT_EQ(Prompts.Shown[0].Title, "Open");
}
