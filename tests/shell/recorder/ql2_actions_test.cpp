// The matrix actions of the bundle program against the simulated recorder: its own generation "QL"
// once identified, every other refusal with code 10 and no traffic.
#include "records/kddata_codec.h"
#include "shell/recorder/measurement_store.h"
#include "tests/shell/actions_fixture.h"

namespace {

const std::string Refusal = "Warning: This recorder type is not supported by ORMALIX-QL2,\rplease use ORMALIX instead.";

class BundleMatrixActions : public TActionsFixture, public TSimRecorderRig {
public:
    BundleMatrixActions() : TActionsFixture(OrmalixQL2Variant()) { RigVariant = &OrmalixQL2Variant(); }
    void SetUp() override { SelectVariant(OrmalixQL2Variant()); }
    void TearDown() override { SelectVariant(OrmalixVariant()); }

    // The setup read identifies the recorder, as the first status poll of a link does.
    int Identify()
    {
        TRecorderSetup setup;
        ClearSetupRecord(setup);
        return Comm->GetSetup(setup);
    }
};

}  // namespace

TEST_F(BundleMatrixActions, QLRecorderIsRefusedUntilIdentifiedThenDownloadsIntoTheBundleLayout)
{
    Attach(DefaultSimRecorderState("QL"));
    ASSERT_EQ(Comm->RecorderType, rtRM);  // nothing identified on a new link yet
    Actions.MatrixLoad(*RecorderLink);
    EXPECT_EQ(Boxes(), std::vector<std::string>{Refusal});
    EXPECT_EQ(Device->RequestCount(), 0);
    EXPECT_EQ(Rows("devices"), 0);

    ASSERT_EQ(Identify(), 0);
    EXPECT_EQ(Comm->RecorderType, rtQL);
    Prompts.Shown.clear();
    Actions.MatrixLoad(*RecorderLink);
    const TSimRecorderState& sim = Device->Recorder().State;
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Information: Recorder No. " + sim.SerialNumber +
                                                 " was added to the database"});
    ASSERT_EQ(Rows("devices"), 1);
    ASSERT_EQ(Rows("matrices"), 1);
    ASSERT_TRUE(LocateDevice(DM, sim.SerialNumber));
    EXPECT_EQ(DM.nxTDevices.AsString("MODEL"), "KD300-QL");
    EXPECT_EQ(DM.nxTDevices.AsFloat("DIST"), 0.0);  // a new recorder has no bundle data yet
    EXPECT_TRUE(DM.nxTDevices.IsNull("FORCE"));

    // 742 + 17,186 bytes: the measured counts in place, the subspan part still empty.
    const TBytes blob = StoredData("matrices", DM.nxTMatrices.CurrentId());
    ASSERT_EQ(blob.size(), 742u + 17186u);
    const TMatrixData matrix = DecodeMatrix(TByteView(blob.data() + 742, 17186), TMatrixLayout::Bundle);
    EXPECT_EQ(matrix.Counts, sim.Counts);
    EXPECT_EQ(matrix.NoOfMess, sim.NoOfMess);
    EXPECT_EQ(matrix.F0, 0);
    ASSERT_EQ(Charts.size(), 1u);
    EXPECT_EQ(Charts[0].Blob, blob);
}

TEST_F(BundleMatrixActions, OtherGenerationIsRefusedWithCode10)
{
    for (const char* code : {"RM", "NOV"}) {
        SCOPED_TRACE(code);
        Attach(DefaultSimRecorderState(code));
        Prompts.Shown.clear();
        EXPECT_EQ(Identify(), 10);
        ASSERT_EQ(Device->RequestCount(), 1);  // the setup is never read
        EXPECT_EQ(Device->Requests()[0].substr(0, 4), "KDxp");
        EXPECT_EQ(Comm->RecorderType, rtRM);
        Actions.MatrixLoad(*RecorderLink);
        EXPECT_EQ(Boxes(), std::vector<std::string>{Refusal});
        EXPECT_EQ(Device->RequestCount(), 1);
        EXPECT_EQ(Rows("devices"), 0);
        EXPECT_TRUE(Charts.empty());
        EXPECT_FALSE(DM.HasUnsavedChanges());
    }
}
