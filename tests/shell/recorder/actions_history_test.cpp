// Time-history and wind/temperature actions: end to end against the simulated recorder, and the
// list cache and failure paths against a scripted recorder.
#include "comm/frm_progress_dlg.h"
#include "records/kddata_codec.h"
#include "sim/sim_recorder_commands.h"
#include "tests/shell/actions_fixture.h"

#include <QApplication>
#include <QTimer>

namespace {

class HistoryActions : public TActionsFixture, public TSimRecorderRig {
public:
    static TSimRecorderState State()
    {
        TSimRecorderState s = DefaultSimRecorderState("RM");
        // Five time histories give "Load all" five steps of 20% each.
        s.StatWords = {5, 0, 100, 0};  // five time histories, 100 wind/temperature entries
        s.NumOfTimeHists = 8;
        return s;
    }
    void SetUp() override { Attach(State()); }

    // Counts the device's logged requests that start with Prefix; rfind at 0 is a prefix test, and
    // each match adds one.
    int Requests(const std::string& Prefix)
    {
        int n = 0;
        for (const std::string& r : Device->Requests())
            n += r.rfind(Prefix, 0) == 0;
        return n;
    }

};

// "Load all" progress that presses Cancel before the given entry.
class TCancelAt : public TActionProgress {
public:
    explicit TCancelAt(int Entry) : Entry(Entry) {}
    std::vector<std::string> Log;
    void Open(const std::string& Caption, const std::string& L1, const std::string& L2) override
    {
        Log.push_back(Caption + "|" + L1 + "|" + L2);
    }
    void SetStatus(const std::string&) override {}
    void SetDetail(const std::string& Text) override { Log.push_back(Text); }
    // Answers false on calls 0 to Entry-1 and true on call Entry; with Entry 3, three entries pass
    // and the fourth check cancels, and -1 never cancels.
    bool Cancelled() override { return Asked++ == Entry; }
    void Close() override { Log.push_back("close"); }

private:
    int Entry;
    int Asked = 0;
};

}  // namespace

TEST_F(HistoryActions, TimeHistoryDownloadStoreSaveReopenOpenDelete)
{
    RecorderListChoice = 2;
    Actions.LoadTimeHistory(*RecorderLink);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Information: Recorder No. 04711234 was added to the database"});
    EXPECT_EQ(Dialogs, (std::vector<std::string>{"recorder list", "recorder", "timehist"}));
    ASSERT_EQ(Rows("timehist"), 1);
    ASSERT_EQ(Actions.TimeHistStats.size(), 5u);
    const TTimeHistStat chosen = Actions.TimeHistStats[2];

    // The same time history straight from the recorder, as the reference.
    TRecorderSetup setup;
    // A second download straight through Comm, used as the reference for what the action stored.
    ASSERT_EQ(Comm->GetSetup(setup), 0);
    TTimeHistData direct;
    direct.DateTime = chosen.DateTime;
    direct.MaxDiff = chosen.MaxDiff;
    ASSERT_EQ(Comm->SetTimeHistIndex(chosen.Number), 0);
    ASSERT_EQ(Comm->GetTimeHistory(direct), 0);

    ASSERT_TRUE(LocateDevice(DM, "04711234"));
    EXPECT_EQ(DM.nxTDevices.AsString("DESC"), "recorder text");  // "Recorder No. ..." then the dialog's text
    const std::int64_t id = DM.nxTTimeHist.CurrentId();
    EXPECT_EQ(DM.nxTTimeHist.AsFloat("DATE"), chosen.DateTime);
    // Stored in scaled steps: 416 raw steps give 416 * 2000 / 832 = 1000.
    EXPECT_EQ(DM.nxTTimeHist.AsInteger("MAXDIFF"), std::lround(std::nearbyint(chosen.MaxDiff * 2000.0 / 832.0)));
    EXPECT_DOUBLE_EQ(DM.nxTTimeHist.AsFloat("WIND"), direct.WindRaw * 20.0 / 900.0);  // wind sensor 1
    EXPECT_EQ(DM.nxTTimeHist.AsFloat("TEMP"), direct.Temperature);
    const TBytes blob = StoredData("timehist", id);
    EXPECT_EQ(blob, TimeHistBlob(setup, direct));
    ASSERT_EQ(Charts.size(), 1u);
    EXPECT_EQ(Charts[0].Blob, blob);
    EXPECT_EQ(Charts[0].RowID, id);

    // Again: the list is not read again, the stored one is found, no new row, the chart opens.
    Prompts.Shown.clear();
    Dialogs.clear();
    // Taken before the second load, so an unchanged count proves the list was not read again.
    const int listReads = Requests("KDxh");
    Actions.LoadTimeHistory(*RecorderLink);
    EXPECT_EQ(Requests("KDxh"), listReads);
    EXPECT_EQ(Dialogs, std::vector<std::string>{"recorder list"});
    EXPECT_EQ(Rows("timehist"), 1);
    ASSERT_EQ(Charts.size(), 2u);
    EXPECT_EQ(Charts[1].RowID, id);

    // Save under a name, reopen, open it, delete it.
    Prompts.FileNames.push_back(Dir.path() + "/vib.kd3");
    // The true argument lets the scripted file name be used; the blob must survive the save
    // unchanged.
    ASSERT_TRUE(Project.SaveProjectAs(true));
    EXPECT_EQ(StoredData("timehist", id), blob);
    Charts.clear();
    Selections.push_back(Choose(DM.nxTTimeHist, "04711234", id));
    Actions.TimeHistoryOpen();
    ASSERT_EQ(Charts.size(), 1u);
    EXPECT_EQ(Charts[0].Blob, blob);
    Prompts.Shown.clear();
    // The second choice, with row 0, answers the dialog that comes back once the table is empty.
    Selections = {Choose(DM.nxTTimeHist, "04711234", id), Choose(DM.nxTTimeHist, "04711234", 0)};
    Prompts.Answers = {TPromptAnswer::Yes};
    Actions.TimeHistoryDelete();
    // An empty table brings the dialog back without a question; no recorder is offered for deletion.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Question: Delete vibration no. " + std::to_string(id) +
                                                " of recorder no. 04711234"});
    EXPECT_EQ(Rows("timehist"), 0);
    EXPECT_EQ(Rows("devices"), 1);
}

TEST_F(HistoryActions, ListCacheFollowsRecorderAndCounter)
{
    // -1 stands for OK without a line or Cancel, so only the list is read; the second load uses
    // the cached list.
    RecorderListChoice = -1;  // OK without a line, or Cancel: nothing downloaded
    Actions.LoadTimeHistory(*RecorderLink);
    Actions.LoadTimeHistory(*RecorderLink);
    EXPECT_EQ(Requests("KDxh"), 1);
    EXPECT_EQ(Requests("KDxH"), 0);
    EXPECT_EQ(Rows("timehist"), 0);

    // Connect or disconnect: read again.
    Actions.ResetTimeHistList();
    Actions.LoadTimeHistory(*RecorderLink);
    EXPECT_EQ(Requests("KDxh"), 2);

    // Another recorder with the same counter: read again.
    TSimRecorderState other = State();
    other.SerialNumber = "04711299";
    Attach(other);
    Actions.LoadTimeHistory(*RecorderLink);
    // The request log starts over with the new attachment, so 1 means the list was read afresh for
    // the other serial number.
    EXPECT_EQ(Requests("KDxh"), 1);

    // A failed list read keeps the old list's key, so the next load reads again.
    Attach(State());
    Actions.ResetTimeHistList();
    // The device falls silent part way, so the list read times out.
    Device->InjectFault({TSimFaultKind::Silence, 3, -1, 0, 1, 1, 50000, '1', {}});
    Prompts.Shown.clear();
    Actions.LoadTimeHistory(*RecorderLink);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error: Timeout ERROR\rPlease check connection to recorder"});
    // The failed read leaves the list invalid, which forces the read counted below.
    EXPECT_FALSE(Actions.TimeHistListValid);
    Device->ClearFaults();
    const int before = Requests("KDxh");
    Actions.LoadTimeHistory(*RecorderLink);
    EXPECT_EQ(Requests("KDxh"), before + 1);
}

TEST_F(HistoryActions, EmptyRingsShowNoDataWithoutDialog)
{
    TSimRecorderState empty = State();
    empty.StatWords = {0, 0, 0, 0};
    Attach(empty);
    Actions.LoadTimeHistory(*RecorderLink);
    Actions.LoadSlowTimeHistory(*RecorderLink);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Warning: No data available", "Warning: No data available"}));
    EXPECT_TRUE(Dialogs.empty());
    EXPECT_EQ(Rows("devices"), 0);

    // The other generation: refused before any traffic.
    Attach(State());
    // Switched after attaching, so both loads must refuse before sending anything; each shows one
    // warning.
    Comm->RecorderType = rtQL;
    Prompts.Shown.clear();
    Actions.LoadTimeHistory(*RecorderLink);
    Actions.LoadSlowTimeHistory(*RecorderLink);
    EXPECT_EQ(Device->RequestCount(), 0);
    EXPECT_EQ(Prompts.Shown.size(), 2u);
    EXPECT_EQ(Prompts.Shown[0].Kind, "Warning");
}

TEST_F(HistoryActions, LoadAllStoresEachOnceAndCancelKeepsWhatWasStored)
{
    RecorderListChoice = 1;
    Actions.LoadTimeHistory(*RecorderLink);  // entry 1 stored, recorder added
    ASSERT_EQ(Rows("timehist"), 1);
    Prompts.Shown.clear();
    Dialogs.clear();

    // Entries 0, 1 and 2 are loaded; the log shows 0%, 20%, 40% and 60% before close.
    TCancelAt cancel(3);  // three entries pass, then Cancel
    Actions.LoadAllTimeHists(*RecorderLink, cancel);
    EXPECT_EQ(cancel.Log, (std::vector<std::string>{"Load all time histories|Retries: 0|0%", "20%", "40%", "60%", "close"}));
    // Entries 0..2 of the list, one of them already stored: two new rows; no message, no chart.
    EXPECT_EQ(Rows("timehist"), 3);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Dialogs.empty());

    TCancelAt never(-1);
    Actions.LoadAllTimeHists(*RecorderLink, never);
    // The remaining two entries fill all five; "Load all" opens no chart, so the count stays at
    // the earlier one.
    EXPECT_EQ(Rows("timehist"), 5);
    EXPECT_EQ(Charts.size(), 1u);

    // A recorder new to the project: the box and its description once, after the loop.
    TSimRecorderState other = State();
    other.SerialNumber = "04711299";
    Attach(other);
    Actions.LoadAllTimeHists(*RecorderLink, never);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Information: Recorder No. 04711299 was added to the database"});
    EXPECT_EQ(Dialogs, std::vector<std::string>{"recorder"});
    // The new recorder's five time histories join the first recorder's five.
    EXPECT_EQ(Rows("timehist"), 10);
}

TEST_F(HistoryActions, ARecorderNewToTheProjectIsNamedEscapedInTheBoxThatAddsIt)
{
    TSimRecorderState hostile = State();
    // A serial number with a newline, a byte above 0x7F and an escape sequence.
    hostile.SerialNumber = "0471\n\x9D\x1B[";
    Attach(hostile);
    Actions.LoadTimeHistory(*RecorderLink);
    // The box shows those bytes as escapes while the row below keeps them unchanged.
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "Information: Recorder No. 0471\\x0A\\xC2\\x9D\\x1B[ was added to the database"});
    // The row keeps the recorder's own serial number.
    EXPECT_EQ(DM.nxTDevices.AsString("SERIALNO"), "0471\n\x9D\x1B[");
}

TEST_F(HistoryActions, LoadAllUnpluggedPartWayKeepsWholeRowsOnly)
{
    TCancelAt never(-1);
    // Wake-up, setup (two), ring state, list, wake-up, then three selects and downloads pass.
    Device->InjectFault({TSimFaultKind::Silence, 6 + 3 * 4, -1, 0, 1, 1, 50000, '1', {}});
    Actions.LoadAllTimeHists(*RecorderLink, never);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Error: Timeout ERROR\rPlease check connection to recorder",
                                                 "Information: Recorder No. 04711234 was added to the database"}));
    const int rows = Rows("timehist");
    // Some but not all five entries were stored before the timeout.
    EXPECT_GE(rows, 1);
    EXPECT_LT(rows, 5);
    // Any stored row whose blob is null or not the full 4083 bytes would be a partial record.
    const TValue short_ = DM.ProjectDatabase()->Scalar(
        "SELECT COUNT(*) FROM \"timehist\" WHERE DATA IS NULL OR LENGTH(DATA) <> 4083");
    EXPECT_EQ(std::get<std::int64_t>(short_), 0);
}

TEST_F(HistoryActions, WindTemperatureDownloadStoresEveryLoadAndCancelStoresNothing)
{
    Actions.LoadSlowTimeHistory(*RecorderLink);
    ASSERT_EQ(Rows("slowtimehist"), 1);
    EXPECT_EQ(Dialogs, (std::vector<std::string>{"recorder", "slowtimehist"}));
    ASSERT_TRUE(LocateDevice(DM, "04711234"));
    const std::int64_t id = DM.nxTSlowTimeHist.CurrentId();
    EXPECT_EQ(DM.nxTSlowTimeHist.AsFloat("DATE"), 46000.5);
    const TSimCommandState& sim = Device->Recorder().Commands;
    EXPECT_EQ(DM.nxTSlowTimeHist.AsFloat("FIRST"), UnixSecondsToDateTime(sim.SlowRing[0].Seconds));
    EXPECT_EQ(DM.nxTSlowTimeHist.AsFloat("LAST"), UnixSecondsToDateTime(sim.SlowRing[99].Seconds));
    const TBytes blob = StoredData("slowtimehist", id);
    // 746 bytes ahead of the entries plus 12 bytes for each of the 100 entries.
    ASSERT_EQ(blob.size(), 746u + 12u * 100u);
    TSlowTimeHists expected(100);
    for (int p = 0; p < 100; ++p) {
        const TSimSlowEntry& e = sim.SlowRing[static_cast<std::size_t>(p)];
        expected[static_cast<std::size_t>(p)] = {UnixSecondsToDateTime(e.Seconds), e.ThirdAndWind, e.WindLow, e.Temperature};
    }
    // Built from an empty setup, so only the bytes from 742 on, the entry count and entries, are
    // compared.
    const TBytes want = SlowTimeHistBlob({}, expected);
    EXPECT_EQ(TBytes(blob.begin() + 742, blob.end()), TBytes(want.begin() + 742, want.end()));
    ASSERT_EQ(Charts.size(), 1u);
    EXPECT_EQ(Charts[0].Blob, blob);

    // Twice: two rows.
    Actions.LoadSlowTimeHistory(*RecorderLink);
    EXPECT_EQ(Rows("slowtimehist"), 2);

    // Cancel in the download's own box: "Function aborted", nothing stored.
    TSimRecorderState big = State();
    big.SerialNumber = "04711299";
    // A thousand entries keep the download going long enough for the timer to press Cancel.
    big.StatWords = {5, 0, 1000, 0};
    Attach(big);
    Prompts.Shown.clear();
    int ticks = 0;
    QTimer press;
    // A zero-interval timer fires whenever the download lets events run; on the third tick that
    // finds the progress box visible it presses Cancel.
    QObject::connect(&press, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<TfrmProgressDlg*>(w); box && box->isVisible() && ++ticks == 3)
                box->btnCancelClick();
    });
    press.start(0);
    Actions.LoadSlowTimeHistory(*RecorderLink);
    press.stop();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Warning: Function aborted"});
    EXPECT_GE(Requests("KDxy"), 1);
    // Cancel stops the download after at least one and fewer than 16 of these requests.
    EXPECT_LT(Requests("KDxy"), 16);
    EXPECT_EQ(Rows("slowtimehist"), 2);
    // Cancelling also leaves the new recorder out of the project.
    EXPECT_FALSE(LocateDevice(DM, "04711299"));
}

TEST(MeasurementStore, StoredMaxDiffAndWind)
{
    struct TCase {
        const char* Name;
        std::uint8_t FastChannel;
        std::array<std::uint16_t, 3> Bits;
        std::array<float, 3> Values;
        std::uint16_t MaxDiff;
        std::optional<std::uint16_t> Stored;
    };
    const TCase cases[] = {
        {"µm: 416 raw steps are 1000 µm", 2, {}, {}, 416, 1000},
        {"µm: 1 step is 2.40 µm", 2, {}, {}, 1, 2},
        {"µm: held to 16 bits", 2, {}, {}, 60000, 65535},
        {"bridge: 0.01 per step", 4, {100, 500, 900}, {0.0f, 4.0f, 8.0f}, 1234, 12},
        {"bridge: falling calibration is a slope all the same", 4, {900, 500, 100}, {0.0f, 4.0f, 8.0f}, 1250, 12},
        {"bridge: 1.5 to even", 4, {0, 0, 2}, {0.0f, 0.0f, 3.0f}, 1, 2},
        {"bridge: held to 16 bits", 4, {0, 0, 1}, {0.0f, 0.0f, 100.0f}, 65535, 65535},
        {"bridge: equal calibration points give no value", 4, {100, 500, 100}, {0.0f, 4.0f, 8.0f}, 10, std::nullopt},
    };
    for (const TCase& c : cases) {
        TRecorderSetup s;
        s.FastChannel = c.FastChannel;
        s.BridgeKalibBits = c.Bits;
        s.BridgeKalibValue = c.Values;
        EXPECT_EQ(StoredMaxDiff(s, c.MaxDiff), c.Stored) << c.Name;
    }
    TRecorderSetup s;
    s.WindSensor = 2;
    // Sensor 1 gives 450 * 20 / 900 = 10, sensor 2 twice that, and sensor 0 gives no wind.
    EXPECT_DOUBLE_EQ(StoredWind(s, 450), 20.0);
    s.WindSensor = 1;
    EXPECT_DOUBLE_EQ(StoredWind(s, 450), 10.0);
    s.WindSensor = 0;
    EXPECT_DOUBLE_EQ(StoredWind(s, 450), 0.0);
}

TEST_F(HistoryActions, ARecorderWithTimeHistoriesIsNotDeletedFromTheMatrixDialog)
{
    RecorderListChoice = 0;
    Actions.LoadTimeHistory(*RecorderLink);
    ASSERT_EQ(Rows("timehist"), 1);
    Prompts.Shown.clear();
    // Row 0 picks the recorder itself rather than a stored matrix, as the question about deleting
    // the recorder shows.
    Selections = {Choose(DM.nxTMatrices, "04711234", 0)};
    Prompts.Answers = {TPromptAnswer::Yes};
    Actions.MatrixDelete();
    // The question is confirmed, but the recorder's stored time history makes the deletion fail
    // with an error.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Question: Delete recorder no. 04711234",
                           "Error: Recorder no. 04711234 still has stored measurements and cannot be deleted."}));
    EXPECT_EQ(Rows("devices"), 1);
    EXPECT_EQ(Rows("timehist"), 1);
}
