// Opening a stored measurement whose DATA blob is damaged: the user is told what is wrong and no
// chart window opens with partial records, in both programs and for all three kinds.
#include "tests/shell/actions_fixture.h"

namespace {

class DamagedOpen : public TActionsFixture, public ::testing::WithParamInterface<const TVariant*> {
protected:
    DamagedOpen() : TActionsFixture(*GetParam()) {}

    // A row of Table under recorder "1" holding Blob; the selection dialog is answered with it.
    void StoreAndSelect(TDataSet& Table, const TBytes& Blob)
    {
        if (!LocateDevice(DM, "1")) {
            DM.nxTDevices.Append();
            DM.nxTDevices.Edit();
            DM.nxTDevices.SetValue("SERIALNO", std::string("1"));
            DM.nxTDevices.Post();
        }
        Table.Append();
        Table.Edit();
        Table.SetValue("DATA", Blob);
        Table.Post();
        Selections.push_back(Choose(Table, "1", Table.CurrentId()));
    }
};

TEST_P(DamagedOpen, TellsWhatIsWrongAndOpensNoWindow)
{
    const std::size_t matrixSize = 742 + MatrixDataSize(Variant.MatrixLayout);
    struct TCase {
        const char* Name;
        TDataSet& Table;
        void (TRecorderActions::*Open)();
        TBytes Blob;
        std::string Damage;
    };
    TBytes countTooHigh(746, 0);
    countTooHigh[742] = 3;  // three entries counted, none held
    const TCase cases[] = {
        {"matrix cut short", DM.nxTMatrices, &TRecorderActions::MatrixOpen, TBytes(matrixSize - 1, 1),
         "Its data are " + std::to_string(matrixSize - 1) + " bytes long instead of " + std::to_string(matrixSize) +
             "."},
        {"matrix without data", DM.nxTMatrices, &TRecorderActions::MatrixOpen, TBytes{}, "It holds no data."},
        {"time history too long", DM.nxTTimeHist, &TRecorderActions::TimeHistoryOpen, TBytes(4090, 1),
         "Its data are 4090 bytes long instead of 4083."},
        {"wind/temperature count", DM.nxTSlowTimeHist, &TRecorderActions::SlowTimeHistoryOpen, countTooHigh,
         "It counts 3 entries, which take 782 bytes, but its data are 746 bytes long."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Prompts.Shown.clear();
        Charts.clear();
        StoreAndSelect(c.Table, c.Blob);
        (Actions.*c.Open)();
        EXPECT_TRUE(Charts.empty());
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Error: The measurement is damaged.\r" + c.Damage});
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, DamagedOpen, ::testing::Values(&OrmalixVariant(), &OrmalixQL2Variant()),
                         [](const auto& Info) { return Info.param->IsQL2() ? "QL2" : "Ormalix"; });

}  // namespace
