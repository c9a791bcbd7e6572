// "Firmware upgrade..." through the main window against the simulated recorder's boot loader.
#include "actions_fixture.h"
#include "shell/frm_main.h"
#include "sim/sim_recorder_commands.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Fixture: the simulated recorder starts from state "RM", and the main window's recorder actions
// go through Comm. Every prompt lands in Prompts, so tests can read titles, kinds and texts in
// order.
class FirmwareWindow : public ::testing::Test, public TSimRecorderRig {
protected:
    FirmwareWindow()
    {
        Attach(DefaultSimRecorderState("RM"));
        Main = MakeMain(Prompts);
        Main->ConnectRecorderActions(DM, *Comm);
    }

    // Binary mode keeps the "\r\n" line ends byte for byte, so the file-open prompt returns
    // exactly what the test wrote.
    std::string WriteFile(const char* Name, const std::string& Bytes)
    {
        const std::string path = (Home.Path() + "/" + Name).toStdString();
        std::ofstream(path, std::ios::binary) << Bytes;
        return path;
    }

    std::vector<std::string> Commands()
    {
        std::vector<std::string> commands;
        for (const std::string& r : Device->Requests())
            commands.push_back(r.substr(0, std::min<std::size_t>(3, r.size() - 4)));
        return commands;
    }

    TTempHome Home;
    TFakePrompts Prompts;
    TDM DM{OrmalixVariant()};
    std::unique_ptr<TfrmMain> Main;
};

}  // namespace

TEST_F(FirmwareWindow, UploadsEveryLineThroughTheBootLoader)
{
    // The big line and the end record go out together as one block: 1989 + 11 characters of
    // ":00000001FF" = 2000, line breaks not counted.
    const std::string big(1989, 'A');  // with the last line exactly one block
    Prompts.FileNames.push_back(QString::fromStdString(
        WriteFile("fw.hex", ":020000040000FA\r\n" + big + "\r\n:00000001FF\r\n")));
    Main->Command("dxBarButton49Click")->trigger();

    // The first prompt is the file-open dialog and the second is the result. Anything more would
    // break the index checks below.
    ASSERT_EQ(Prompts.Shown.size(), 2u);
    EXPECT_EQ(Prompts.Shown[0].Title, "Open Hex-File");
    EXPECT_EQ(Prompts.Shown[1].Kind, "Information");
    EXPECT_EQ(Prompts.Shown[1].Text, "Operation completed");
    const TSimCommandState& sim = Device->Recorder().Commands;
    // The first line is sent alone, and the big line is joined with the end record, which exactly
    // fills the block.
    EXPECT_EQ(sim.FlashBlocks, (std::vector<std::string>{":020000040000FA", big + ":00000001FF"}));
    EXPECT_FALSE(sim.BootLoader);  // left again
    // The order of the request prefixes the simulator received, from entering the boot loader to
    // leaving it. Any extra, missing or reordered request fails here.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"KD", "KDx", "KDP", "KD", "KDx", "KD1", "KD2", "KD2", "KD3"}));
}

TEST_F(FirmwareWindow, AFileThatCannotBeSentIsRefusedBeforeAnyTraffic)
{
    struct TCase {
        const char* Name;
        std::string Bytes;
        const char* Start;
    };
    const TCase cases[] = {
        {"empty", "", "The firmware file holds no lines:"},
        {"a line longer than a block", ":00\n" + std::string(2001, '0') + "\n", "Line 2 of the firmware file is longer"},
        {"a control character", ":00\x01\n", "Line 1 of the firmware file holds characters"},
    };
    for (const TCase& c : cases) {
        // Clearing Shown makes index 1 this case's error. A file name is pushed for each case
        // because the file-open prompt uses one per run.
        Prompts.Shown.clear();
        Prompts.FileNames.push_back(QString::fromStdString(WriteFile("bad.hex", c.Bytes)));
        Main->Command("dxBarButton49Click")->trigger();
        ASSERT_EQ(Prompts.Shown.size(), 2u) << c.Name;
        EXPECT_EQ(Prompts.Shown[1].Kind, "Error") << c.Name;
        EXPECT_TRUE(Prompts.Shown[1].Text.startsWith(c.Start)) << c.Name << ": " << Prompts.Shown[1].Text.toStdString();
    }
    // The path is never created, so the read fails before any check of the file's lines.
    Prompts.FileNames.push_back(QString::fromStdString((Home.Path() + "/missing.hex").toStdString()));
    Main->Command("dxBarButton49Click")->trigger();
    EXPECT_TRUE(Prompts.Shown.back().Text.startsWith("Cannot read the firmware file:"));
    // Across all four refusals, no request reached the recorder and flash was never erased.
    EXPECT_EQ(Device->RequestCount(), 0);
    EXPECT_FALSE(Device->Recorder().Commands.FlashErased);
}
