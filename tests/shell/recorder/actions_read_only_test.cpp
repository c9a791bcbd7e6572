// A project whose file cannot be written takes no download: the recorder is not even woken.
#include "tests/shell/actions_fixture.h"

namespace {

// Checks that every download action refuses a project marked not writable before sending anything
// to the simulated recorder, and that the matrix download goes through once the mark is lifted.
// SetUp attaches a recorder with time histories and wind/temperature entries so each load kind has
// data it could fetch. TNoProgress is a progress sink that never cancels, for the load that takes
// one.
class ReadOnlyProjectActions : public TActionsFixture, public TSimRecorderRig {
public:
    void SetUp() override
    {
        TSimRecorderState s = DefaultSimRecorderState("RM");
        s.StatWords = {5, 0, 100, 0};  // five time histories, 100 wind/temperature entries
        s.NumOfTimeHists = 8;
        Attach(s);
    }
};

class TNoProgress : public TActionProgress {
public:
    void Open(const std::string&, const std::string&, const std::string&) override {}
    void SetStatus(const std::string&) override {}
    void SetDetail(const std::string&) override {}
    bool Cancelled() override { return false; }
    void Close() override {}
};

}  // namespace

TEST_F(ReadOnlyProjectActions, DownloadsAreRefusedBeforeAnyTraffic)
{
    const std::string reason = "The folder \"/media/stick\" cannot be written (Read-only file system)";
    TNoProgress progress;
    const std::vector<std::pair<const char*, std::function<void()>>> loads = {
        {"matrix", [&] { Actions.MatrixLoad(*RecorderLink); }},
        {"vibration", [&] { Actions.LoadTimeHistory(*RecorderLink); }},
        {"all vibrations", [&] { Actions.LoadAllTimeHists(*RecorderLink, progress); }},
        {"wind/temperature", [&] { Actions.LoadSlowTimeHistory(*RecorderLink); }},
    };
    for (const auto& [name, load] : loads) {
        SCOPED_TRACE(name);
        // The mark is set again on each pass so every load meets the same state.
        DM.SetProjectNotWritable(reason);
        Prompts.Shown.clear();
        load();
        // No request at all means the recorder was not contacted before the refusal.
        EXPECT_TRUE(Device->Requests().empty());
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Warning: Nothing was downloaded: this project cannot be saved.\r" +
                                                    reason +
                                                    ".\r\rSave the project under another name (\"Save as\") first."});
        EXPECT_TRUE(Dialogs.empty());
        EXPECT_TRUE(Charts.empty());
        for (const char* table : {"devices", "matrices", "timehist", "slowtimehist"})
            EXPECT_EQ(Rows(table), 0) << table;
    }

    // Once the project can be written again, the same download goes through.
    DM.SetProjectNotWritable({});
    Prompts.Shown.clear();
    Actions.MatrixLoad(*RecorderLink);
    EXPECT_FALSE(Device->Requests().empty());
    EXPECT_EQ(Rows("matrices"), 1);
}
