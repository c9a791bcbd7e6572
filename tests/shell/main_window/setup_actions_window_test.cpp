// The setup and service commands through the main window's menu, with its real dialogs accepted
// as they come up, against the simulated recorder.
#include "shell/main_settings.h"
#include "shell/main_window/frm_main.h"
#include "tests/shell/main_window/main_window_rig.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class SetupActionsWindow : public ::testing::Test, public TMainWindowRig {
protected:
    SetupActionsWindow()
    {
        Attach(DefaultSimRecorderState("RM"));
        Main = MakeMain(Prompts);
        Main->ConnectSetupActions(*Comm);
        AcceptModalDialogs(Accept, Shown);
    }

    std::vector<std::string> Sent(std::size_t From)
    {
        std::vector<std::string> out;
        const auto all = Device->Requests();
        for (std::size_t i = From; i < all.size(); ++i)
            out.push_back(all[i].substr(0, all[i].size() - 4));
        return out;
    }

    TTempHome Home;
    TFakePrompts Prompts;
    std::unique_ptr<TfrmMain> Main;
    QTimer Accept;
    std::vector<std::string> Shown;
};

TEST_F(SetupActionsWindow, MenuCommandsRunTheirActions)
{
    struct TCase {
        const char* Command;
        std::vector<std::string> Requests;
        std::string LastBox;
        std::vector<std::string> Dialogs;
    };
    const TCase cases[] = {
        {"DataClearClick", {"KD", "KDFf"}, "Data deleted.", {}},
        {"SwitchAnalogOnClick", {"KD", "KDY1"}, "", {}},  // no box

        {"ResetToFactoryDefaultsClick", {"KD", "KDaa 0 1", "KDFf"}, "Initial recorder reset done.",
         {"Initial recorder reset"}},
        // The dialog closed without 'Send to recorder' hands back the clock as read, seconds cut.
        {"SetDateTimeClick", {"KD", "KDxD", "KDT141120232213"}, "Operation completed", {"Recorder date/time"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Command);
        Prompts.Shown.clear();
        Prompts.Answers = {TPromptAnswer::Yes};
        Shown.clear();
        const std::size_t from = Device->Requests().size();
        Main->Command(QString::fromLatin1(c.Command))->trigger();
        EXPECT_EQ(Sent(from), c.Requests);
        EXPECT_EQ(Shown, c.Dialogs);
        const std::string lastBox = Prompts.Shown.empty() ? "" : Prompts.Shown.back().Text.toStdString();
        EXPECT_EQ(lastBox, c.LastBox);
    }
    // The reset's choice is kept for the next one.
    const TResetPresets kept = ReadResetPresets(Main->SettingsFile(), OrmalixVariant());
    EXPECT_EQ(kept.Wind, 1);
    EXPECT_EQ(kept.Bridge, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The measurement timer ends the radio single measurement's wait: a coarse timer would end it up to 5 % early,
// before the recorder is back.
TEST_F(SetupActionsWindow, SingleMeasurementTimerIsPrecise)
{
    auto* timer = Main->findChild<QTimer*>(QStringLiteral("MeasurementTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
}

TEST_F(SetupActionsWindow, ParametersDialogThenConfirmationThenWrite)
{
    Prompts.Answers = {TPromptAnswer::Yes};
    Main->Command(QStringLiteral("SetParametersClick"))->trigger();
    EXPECT_EQ(Shown, std::vector<std::string>{"Setup Parameters"});
    const auto sent = Sent(0);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "KDFf");
    ASSERT_EQ(Prompts.Shown.size(), 2u);
    EXPECT_EQ(Prompts.Shown[0].Kind, "Question");
    EXPECT_EQ(Prompts.Shown[1].Text, "Operation completed");
}

}  // namespace
