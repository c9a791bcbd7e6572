/*
 * Drives UploadFirmware against a scripted boot loader that is also the progress display, so one
 * log holds link commands, pauses and progress in the order the upload makes them. Each case sets
 * the loader's answers before Run, then compares the result code, the log and the blocks sent. The
 * sleep callback only logs its milliseconds. The stop callback asks to stop once StopAfterBlocks
 * blocks have gone out.
 */
#include "shell/recorder/firmware_upload.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>

namespace {

// A boot loader that answers from a script and logs every command, pause and progress step.
class TScriptedBootLoader : public TBootLoaderLink, public TFirmwareProgress {
public:
    // Shared by both interfaces, so link calls and progress calls interleave in one sequence.
    std::vector<std::string> Log;
    // Each queue gives up one entry per call, then falls back to its default, so a script lists
    // only the answers that differ.
    std::deque<int> WakeCodes;              // 0 when empty
    std::deque<std::string> Releases;       // "V1.23" when empty
    std::deque<int> VersionCodes;           // 0 when empty
    int StartCode = 0, EraseCode = 0, LeaveCode = 0;
    // Blocks are counted from 0 across the whole upload; -1 matches no block.
    int RefuseBlock = -1, RefuseCode = 0;   // the block (0-based) refused with RefuseCode
    std::vector<std::string> Blocks;
    // SIZE_MAX is never reached, so by default the upload runs to its end.
    std::size_t StopAfterBlocks = SIZE_MAX;  // a close asked for once this many blocks were sent

    int WakeRecorder() override { Log.push_back("wake"); return Pop(WakeCodes, 0); }
    // Release and Serial are set only on success; the third output is left untouched.
    int GetVersionInfo(std::string& Release, std::string& Serial, std::string&) override
    {
        Log.push_back("KDxv");
        const int code = Pop(VersionCodes, 0);
        if (code == 0) {
            Release = Releases.empty() ? "V1.23" : Releases.front();
            if (!Releases.empty())
                Releases.pop_front();
            Serial = "04711234";
        }
        return code;
    }
    int StartBootLoader() override { Log.push_back("KDP"); return StartCode; }
    int EraseFlash(std::string& Text) override
    {
        Log.push_back("KD1");
        // The erase text reaches the progress label only on success.
        Text = EraseCode == 0 ? "Flash erased" : "";
        return EraseCode;
    }
    int ProgramFlash(const std::string& Data) override
    {
        Log.push_back("KD2");
        Blocks.push_back(Data);
        // Every block is recorded, including the refused one, before its code is returned.
        return static_cast<int>(Blocks.size()) - 1 == RefuseBlock ? RefuseCode : 0;
    }
    int LeaveBootLoader(std::string& Text) override { Log.push_back("KD3"); Text = "Bye"; return LeaveCode; }

    void Open() override { Log.push_back("open"); }
    void SetStatus(const std::string& Text) override { Log.push_back("label " + Text); }
    void SetPercent(int Percent) override { Log.push_back(std::to_string(Percent) + "%"); }
    void Close() override { Log.push_back("close"); }

    int Run(const THexLineList& Lines)
    {
        // The stop predicate sees Blocks as filled so far, so the upload's checks before each
        // block decide where it stops.
        return UploadFirmware(
            Lines, *this, *this, [this](int Ms) { Log.push_back("sleep " + std::to_string(Ms)); },
            [this] { return Blocks.size() >= StopAfterBlocks; });
    }

private:
    static int Pop(std::deque<int>& Codes, int Default)
    {
        if (Codes.empty())
            return Default;
        const int c = Codes.front();
        Codes.pop_front();
        return c;
    }
};

using TLog = std::vector<std::string>;

// 15 + 11 characters fit in one block whose first line is 0 of 2, hence 50%.
const THexLineList TwoLines = {":020000040000FA", ":00000001FF"};
// The tail of every upload that erases and finishes. Progress opens after the erase, the label
// shows a line's first ten characters plus "...", and a 2-second pause follows both the erase and
// the leave.
const TLog Upload = {"KD1", "open", "sleep 2000", "label Flash erased", "50%", "label :020000040...", "KD2",
                     "label Trying to leave bootloader...", "KD3", "sleep 2000", "close"};

TLog Concat(TLog A, const TLog& B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

}  // namespace

TEST(FirmwareUpload, CommandSequences)
{
    struct TCase {
        const char* Name;
        std::function<void(TScriptedBootLoader&)> Script;
        TLog Expected;
        int Result;
    };
    // A release counts as the boot loader when it reads like V1BL; BL1.0 does not count. Otherwise
    // KDP is sent, then a 3-second pause, a second wake and a second query. An error code from KDP
    // skips the pause and the re-query. Neither that error nor a failing second query stops the
    // upload: the erase decides.
    const TCase cases[] = {
        {"boot loader already running: no KDP, the erase first",
         [](TScriptedBootLoader& b) { b.Releases = {"V1BL 2.0"}; }, Concat({"wake", "KDxv"}, Upload), 0},
        {"boot loader started",
         [](TScriptedBootLoader& b) { b.Releases = {"V1.23", "V1BL 2.0"}; },
         Concat({"wake", "KDxv", "KDP", "sleep 3000", "wake", "KDxv"}, Upload), 0},
        {"KDP answered with an error: erase and program all the same",
         [](TScriptedBootLoader& b) { b.StartCode = 8; }, Concat({"wake", "KDxv", "KDP"}, Upload), 0},
        {"the second version query fails: the erase finds out",
         [](TScriptedBootLoader& b) { b.VersionCodes = {0, 4}; },
         Concat({"wake", "KDxv", "KDP", "sleep 3000", "wake", "KDxv"}, Upload), 0},
        {"no BL after KDP: warning, no erase",
         [](TScriptedBootLoader& b) { b.Releases = {"V1.23", "V1.23"}; },
         {"wake", "KDxv", "KDP", "sleep 3000", "wake", "KDxv"}, FirmwareNoBootLoader},
        {"BL only at the first two characters does not count",
         [](TScriptedBootLoader& b) { b.Releases = {"BL1.0", "BL1.0"}; },
         {"wake", "KDxv", "KDP", "sleep 3000", "wake", "KDxv"}, FirmwareNoBootLoader},
        {"no recorder", [](TScriptedBootLoader& b) { b.WakeCodes = {2}; }, {"wake"}, 2},
        {"no answer after the restart",
         [](TScriptedBootLoader& b) { b.WakeCodes = {0, 2}; }, {"wake", "KDxv", "KDP", "sleep 3000", "wake"}, 2},
        {"first version query fails", [](TScriptedBootLoader& b) { b.VersionCodes = {3}; }, {"wake", "KDxv"}, 3},
        {"erase fails: no progress box",
         [](TScriptedBootLoader& b) { b.Releases = {"V1BL"}; b.EraseCode = 2; }, {"wake", "KDxv", "KD1"}, 2},
        {"refused block: the boot loader is not left",
         [](TScriptedBootLoader& b) { b.Releases = {"V1BL"}; b.RefuseBlock = 0; b.RefuseCode = 5; },
         {"wake", "KDxv", "KD1", "open", "sleep 2000", "label Flash erased", "50%", "label :020000040...", "KD2",
          "close"},
         5},
        {"leaving fails: its code is the result",
         [](TScriptedBootLoader& b) { b.Releases = {"V1BL"}; b.LeaveCode = 2; }, Concat({"wake", "KDxv"}, Upload), 2},
    };
    // A fresh loader for each case, so queues and logs never carry over.
    for (const TCase& c : cases) {
        TScriptedBootLoader b;
        c.Script(b);
        EXPECT_EQ(b.Run(TwoLines), c.Result) << c.Name;
        EXPECT_EQ(b.Log, c.Expected) << c.Name;
        // Blocks are compared only on success, when the two lines went out as one block.
        if (c.Result == 0) {
            EXPECT_EQ(b.Blocks, (std::vector<std::string>{":020000040000FA:00000001FF"})) << c.Name;
        }
    }
}

TEST(FirmwareUpload, EveryLineSentOnceInOrderWithProgressPerBlock)
{
    // 1000 + 900 characters, then 200, then the end-of-file record: the last line goes in the last block.
    const THexLineList lines = {std::string(1000, 'A'), std::string(900, 'B'), std::string(200, 'C'), ":00000001FF"};
    TScriptedBootLoader b;
    b.Releases = {"V1BL"};
    ASSERT_EQ(b.Run(lines), 0);
    // 1000 + 900 = 1900 leaves no room for 200 more. The end record joins the 200-character line
    // in the second block.
    EXPECT_EQ(b.Blocks, (std::vector<std::string>{std::string(1000, 'A') + std::string(900, 'B'),
                                                  std::string(200, 'C') + ":00000001FF"}));
    const TLog expected = {"wake", "KDxv", "KD1", "open", "sleep 2000", "label Flash erased",
                           "25%", "label AAAAAAAAAA...", "KD2", "75%", "label CCCCCCCCCC...", "KD2",
                           "label Trying to leave bootloader...", "KD3", "sleep 2000", "close"};
    EXPECT_EQ(b.Log, expected);
}

// A close of the program ends the upload before the next block, never inside one, and leaves the
// boot loader running: its memory is not whole. A close after the last block lets the upload finish.
TEST(FirmwareUpload, ACloseStopsTheUploadBetweenBlocks)
{
    const THexLineList lines = {std::string(1000, 'A'), std::string(1500, 'B'), std::string(1500, 'C'), ":00000001FF"};
    const TLog erased = {"wake", "KDxv", "KD1", "open", "sleep 2000", "label Flash erased"};
    const TLog block1 = {"25%", "label AAAAAAAAAA...", "KD2"}, block2 = {"50%", "label BBBBBBBBBB...", "KD2"},
               block3 = {"75%", "label CCCCCCCCCC...", "KD2"};
    struct TCase {
        std::size_t StopAfterBlocks;
        TLog Expected;
        int Result;
    };
    // Stopping after 0 blocks still shows the erase. Close is logged in every case, but KD3 is
    // sent only when all the blocks went out.
    const TCase cases[] = {
        {0, Concat(erased, {"close"}), FirmwareStoppedForClose},
        {1, Concat(Concat(erased, block1), {"close"}), FirmwareStoppedForClose},
        {2, Concat(Concat(Concat(erased, block1), block2), {"close"}), FirmwareStoppedForClose},
        {3, Concat(Concat(Concat(Concat(erased, block1), block2), block3),
                   {"label Trying to leave bootloader...", "KD3", "sleep 2000", "close"}),
         0},
    };
    for (const TCase& c : cases) {
        TScriptedBootLoader b;
        b.Releases = {"V1BL"};
        b.StopAfterBlocks = c.StopAfterBlocks;
        EXPECT_EQ(b.Run(lines), c.Result) << c.StopAfterBlocks;
        EXPECT_EQ(b.Log, c.Expected) << c.StopAfterBlocks;
    }
}
