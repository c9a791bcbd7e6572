// "Firmware upgrade..." through the main window against the simulated recorder's boot loader.
#include "shell/main_window/frm_main.h"
#include "shell/main_window/termination_request.h"
#include "project/user_prompts.h"
#include "shell/recorder/firmware_upload.h"
#include "sim/sim_recorder_commands.h"
#include "tests/shell/main_window/main_window_rig.h"
#include "tests/support/window_manager_close.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>

namespace {

// A data record of sixteen bytes of Value at Address (43 characters).
std::string DataRecord(unsigned Address, unsigned Value)
{
    unsigned sum = 16 + (Address >> 8) + (Address & 0xFF) + 16 * Value;
    char text[16];
    std::snprintf(text, sizeof text, ":10%04X00", Address);
    std::string record = text;
    for (int i = 0; i < 16; ++i) {
        std::snprintf(text, sizeof text, "%02X", Value);
        record += text;
    }
    std::snprintf(text, sizeof text, "%02X", (256 - sum % 256) % 256);
    return record + text;
}

// An address record and Count data records, then the end-of-file record.
std::vector<std::string> ImageLines(unsigned Count)
{
    std::vector<std::string> lines{":020000040000FA"};
    for (unsigned i = 0; i < Count; ++i)
        lines.push_back(DataRecord(16 * i, i & 0xFF));
    lines.push_back(":00000001FF");
    return lines;
}

std::string FileText(const std::vector<std::string>& Lines)
{
    std::string text;
    for (const std::string& line : Lines)
        text += line + "\r\n";
    return text;
}

class FirmwareWindow : public ::testing::Test, public TMainWindowRig {
protected:
    FirmwareWindow()
    {
        Attach(DefaultSimRecorderState("RM"));
        Main = MakeMain(Prompts);
        Main->ConnectRecorderActions(DM, *Comm);
    }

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

    enum class TAnswer { Stop, GoOn, None, NotAsked };
    void CloseDuringTheUpload(const std::function<void()>& Close, TAnswer Answer, bool Stops);

    static QMessageBox* CloseQuestion()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
                if (box->windowTitle() == "Firmware update in progress")
                    return box;
        return nullptr;
    }
    static QAbstractButton* ButtonOf(QMessageBox& Box, const QString& Text)
    {
        for (QAbstractButton* button : Box.buttons())
            if (button->text() == Text)
                return button;
        ADD_FAILURE() << "no button " << Text.toStdString();
        return Box.defaultButton();
    }

    TTempHome Home;
    TFakePrompts Prompts;
    TDM DM{OrmalixVariant()};
    std::unique_ptr<TfrmMain> Main;
};

}  // namespace

TEST_F(FirmwareWindow, UploadsEveryLineThroughTheBootLoader)
{
    // 15 + 46 x 43 = 1993 characters fill the first block; the last record and the end follow.
    const std::vector<std::string> lines = ImageLines(47);
    Prompts.FileNames.push_back(QString::fromStdString(WriteFile("fw.hex", FileText(lines))));
    Main->Command("FirmwareUpgradeClick")->trigger();

    ASSERT_EQ(Prompts.Shown.size(), 2u);
    EXPECT_EQ(Prompts.Shown[0].Title, "Open Hex-File");
    EXPECT_EQ(Prompts.Shown[1].Kind, "Information");
    EXPECT_EQ(Prompts.Shown[1].Text, "Operation completed");
    const TSimCommandState& sim = Device->Recorder().Commands;
    std::string first;
    for (std::size_t i = 0; i < 47; ++i)
        first += lines[i];
    EXPECT_EQ(sim.FlashBlocks, (std::vector<std::string>{first, lines[47] + lines[48]}));
    EXPECT_FALSE(sim.BootLoader);  // left again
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
        {"lines of 0", "0\r\n0\r\n0\r\n", "Line 1 of the firmware file is not an Intel HEX record"},
        {"a bad checksum", ":0100000000FE\r\n:00000001FF\r\n", "Line 1 of the firmware file is not an Intel HEX record"},
        {"no end record", ":0100000000FF\r\n", "The firmware file has no end-of-file record"},
        {"every record at 0000", FileText({DataRecord(0, 1), DataRecord(0, 2), DataRecord(0, 3), ":00000001FF"}),
         "Line 2 of the firmware file writes address 0000 a second time (line 1 wrote it first):"},
        {"data beyond the program memory", FileText({":020000040001F9", DataRecord(0, 1), ":00000001FF"}),
         "Line 2 of the firmware file lies outside the recorder's program memory (0000 to FFFF)"},
        {"overlapping records", FileText({DataRecord(0x100, 1), DataRecord(0x108, 2), ":00000001FF"}),
         "Line 2 of the firmware file writes address 0108 a second time (line 1 wrote it first):"},
        {"larger than the memory could take", std::string(MaxFirmwareFileSize + 1, '\n'),
         "The firmware file is larger than a recorder's memory could take"},
    };
    for (const TCase& c : cases) {
        Prompts.Shown.clear();
        Prompts.FileNames.push_back(QString::fromStdString(WriteFile("bad.hex", c.Bytes)));
        Main->Command("FirmwareUpgradeClick")->trigger();
        ASSERT_EQ(Prompts.Shown.size(), 2u) << c.Name;
        EXPECT_EQ(Prompts.Shown[1].Kind, "Error") << c.Name;
        EXPECT_TRUE(Prompts.Shown[1].Text.startsWith(c.Start)) << c.Name << ": " << Prompts.Shown[1].Text.toStdString();
    }
    Prompts.FileNames.push_back(QString::fromStdString((Home.Path() + "/missing.hex").toStdString()));
    Main->Command("FirmwareUpgradeClick")->trigger();
    EXPECT_TRUE(Prompts.Shown.back().Text.startsWith("Cannot read the firmware file:"));
    EXPECT_EQ(Device->RequestCount(), 0);
    EXPECT_FALSE(Device->Recorder().Commands.FlashErased);
}

// A boot loader that falls silent mid-upload ends the upload with the time-out message once its
// retries are spent; the progress box is gone and the window closes again.
TEST_F(FirmwareWindow, ABootLoaderThatFallsSilentEndsTheUploadAfterItsTimeOut)
{
    Prompts.FileNames.push_back(QString::fromStdString(WriteFile("fw.hex", FileText(ImageLines(200)))));
    // "KD", "KDxv", "KDP", "KD", "KDxv", "KD1" and the first block pass; then nothing answers.
    Device->InjectFault(SimFault(TSimFaultKind::Silence, 7, -1));
    const std::int64_t start = Bus->Clock().NowUs();
    Main->Command("FirmwareUpgradeClick")->trigger();
    const std::int64_t tookUs = Bus->Clock().NowUs() - start;

    ASSERT_EQ(Prompts.Shown.size(), 2u);
    EXPECT_EQ(Prompts.Shown[1].Kind, "Error");
    EXPECT_EQ(Prompts.Shown[1].Text, "Timeout ERROR\rPlease check connection to recorder");
    const std::vector<std::string> commands = Commands();
    EXPECT_GE(std::count(commands.begin(), commands.end(), "KD2"), 2) << "one block, then the tries of the next";
    EXPECT_EQ(commands.back(), "KD2");  // the boot loader is not told to leave: its memory is not whole
    EXPECT_LT(tookUs, 120'000'000) << "the upload took " << tookUs / 1000000 << " s of line time";
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible()) << window->windowTitle().toStdString();
    Main->show();
    EXPECT_TRUE(Main->close());
}

// Closing the program during the upload: the window's close asks first whether to stop the upload
// or to let it finish (the default, also when nobody answers), a logout asks nobody and stops it. A
// stopped upload ends before the next block, with the message that says where the recorder stands;
// as the message says, the next upload goes straight to the erase and brings the whole file. Either
// way the window closes once the upload has ended.
void FirmwareWindow::CloseDuringTheUpload(const std::function<void()>& Close, TAnswer Answer, bool Stops)
{
    const std::vector<std::string> lines = ImageLines(200);  // five blocks
    const std::vector<THexBlock> blocks = BuildHexBlocks([&] {
        THexLineList list;
        for (const std::string& line : lines)
            list.AddLine(line);
        return list;
    }());
    ASSERT_EQ(blocks.size(), 5u);
    std::vector<std::string> sent;
    for (const THexBlock& block : blocks)
        sent.push_back(block.Data);
    const QString file = QString::fromStdString(WriteFile("fw.hex", FileText(lines)));
    const TSimCommandState& sim = Device->Recorder().Commands;
    Main->show();
    Main->FormShow();
    bool asked = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (sim.FlashBlocks.empty())
            return;
        closer.stop();
        Close();
        QMessageBox* question = CloseQuestion();
        asked = question != nullptr;
        if (!question)
            return;
        EXPECT_EQ(question->defaultButton()->text(), "Close when done");
        if (Answer == TAnswer::Stop)
            ButtonOf(*question, "Stop upload and close")->click();
        else if (Answer == TAnswer::GoOn)
            question->defaultButton()->click();
    });
    closer.start(0);
    Prompts.FileNames.push_back(file);
    Main->FirmwareUpgradeClick();  // the started window's rules would wait for a linked recorder

    EXPECT_EQ(asked, Answer != TAnswer::NotAsked);
    EXPECT_EQ(CloseQuestion(), nullptr) << "the question is gone with the upload";
    ASSERT_EQ(Prompts.Shown.size(), 2u);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Main->isVisible()) << "the close goes on after the upload";
    if (!Stops) {
        EXPECT_EQ(Prompts.Shown[1].Text, "Operation completed");
        EXPECT_EQ(sim.FlashBlocks, sent);
        EXPECT_FALSE(sim.BootLoader);
        return;
    }
    EXPECT_EQ(Prompts.Shown[1].Kind, "Warning");
    EXPECT_EQ(Prompts.Shown[1].Text.toStdString(), FirmwareStoppedMessage);
    EXPECT_EQ(sim.FlashBlocks, (std::vector<std::string>{blocks[0].Data}));
    EXPECT_TRUE(sim.BootLoader);
    EXPECT_EQ(Commands().back(), "KD2");

    const std::size_t before = Device->Requests().size();
    std::unique_ptr<TfrmMain> next = MakeMain(Prompts);
    next->ConnectRecorderActions(DM, *Comm);
    Prompts.Shown.clear();
    Prompts.FileNames.push_back(file);
    next->Command("FirmwareUpgradeClick")->trigger();
    ASSERT_EQ(Prompts.Shown.size(), 2u);
    EXPECT_EQ(Prompts.Shown[1].Text, "Operation completed");
    EXPECT_EQ(sim.FlashBlocks, sent);
    const std::vector<std::string> all = Commands();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
              (std::vector<std::string>{"KD", "KDx", "KD1", "KD2", "KD2", "KD2", "KD2", "KD2", "KD3"}));
    EXPECT_FALSE(sim.BootLoader);
}

TEST_F(FirmwareWindow, TheWindowsCloseAsksAndStopTheUploadEndsItBetweenBlocks)
{
    CloseDuringTheUpload([this] { Main->close(); }, TAnswer::Stop, true);
}

TEST_F(FirmwareWindow, TheWindowsCloseAsksAndGoingOnUploadsTheWholeFileThenCloses)
{
    CloseDuringTheUpload([this] { Main->close(); }, TAnswer::GoOn, false);
}

TEST_F(FirmwareWindow, TheWindowsCloseLeftUnansweredUploadsTheWholeFileThenCloses)
{
    CloseDuringTheUpload([this] { Main->close(); }, TAnswer::None, false);
}

// The close button of the window's title bar, which the progress box blocks: Qt itself drops it.
TEST_F(FirmwareWindow, TheWindowManagersCloseOfTheBlockedWindowAsksAndStopEndsTheUploadBetweenBlocks)
{
    CloseDuringTheUpload([this] { SendWindowManagerClose(*Main); }, TAnswer::Stop, true);
}

TEST_F(FirmwareWindow, TheWindowManagersCloseOfTheBlockedWindowAsksAndGoingOnUploadsTheWholeFile)
{
    CloseDuringTheUpload([this] { SendWindowManagerClose(*Main); }, TAnswer::GoOn, false);
}

TEST_F(FirmwareWindow, ALogoutEndsTheUploadBetweenBlocksWithoutAsking)
{
    TTerminationRequest termination(*Main);
    CloseDuringTheUpload([&termination] { termination.Request(); }, TAnswer::NotAsked, true);
}

// A logout while the close's question is up ends the upload between blocks all the same: nobody
// may be left to answer it.
TEST_F(FirmwareWindow, ALogoutWhileTheCloseQuestionIsUpEndsTheUploadBetweenBlocks)
{
    TTerminationRequest termination(*Main);
    CloseDuringTheUpload(
        [this, &termination] {
            Main->close();
            termination.Request();
        },
        TAnswer::None, true);
}

// A logout closes the warning about the stopped upload at once, as it closes every box that only
// informs: what the warning says about the recorder reaches the session's log on standard error.
TEST_F(FirmwareWindow, ALogoutWritesTheStoppedUploadsWarningToStandardError)
{
    struct TRealBoxes : TQtUserPrompts {
        QString File;
        QString OpenFileName(const TFileDialogOptions&) override { return File; }
    } boxes;
    boxes.File = QString::fromStdString(WriteFile("fw.hex", FileText(ImageLines(200))));
    Main = MakeMain(boxes);
    boxes.SetParent(Main.get());
    Main->ConnectRecorderActions(DM, *Comm);
    Main->show();
    Main->FormShow();
    TTerminationRequest termination(*Main);
    const TSimCommandState& sim = Device->Recorder().Commands;
    QTimer requester;
    QObject::connect(&requester, &QTimer::timeout, [&] {
        if (!sim.FlashBlocks.empty()) {
            requester.stop();
            termination.Request();
        }
    });
    requester.start(0);

    testing::internal::CaptureStderr();
    Main->FirmwareUpgradeClick();
    QCoreApplication::processEvents();
    const std::string errorOutput = testing::internal::GetCapturedStderr();

    EXPECT_EQ(sim.FlashBlocks.size(), 1u);
    EXPECT_TRUE(sim.BootLoader);
    const std::string shown = ShownMessageText(QString::fromLatin1(FirmwareStoppedMessage)).toStdString();
    EXPECT_NE(errorOutput.find(shown + "\n"), std::string::npos) << errorOutput;
    EXPECT_FALSE(Main->isVisible()) << "the close went on after the upload";
    Main.reset();  // before the boxes it shows
}
