// The main window refuses to close while a recorder command runs: every command that talks to the
// recorder is run through its menu entry against the simulated recorder, and the window is asked to
// close at each request the recorder receives, at each dialog and at each message box on the way.
// Dialogs are accepted, progress boxes cancelled. The window closes once the command has ended.
#include "comm/frm_progress_dlg.h"
#include "shell/main_window/frm_main.h"
#include "tests/shell/main_window/main_window_rig.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <fstream>

#include <gtest/gtest.h>

namespace {

// Asks the window to close and notes whether it did; the close question of a window that may close
// is not asked again from inside that close.
struct TCloseAttempts {
    TfrmMain* Window = nullptr;
    int Tries = 0;
    int Closed = 0;
    bool Inside = false;

    void Try()
    {
        if (!Window || Inside)
            return;
        Inside = true;
        ++Tries;
        if (Window->close())
            ++Closed;
        Inside = false;
    }
};

class TClosingPrompts : public TFakePrompts {
public:
    explicit TClosingPrompts(TCloseAttempts& Attempts) : Attempts(Attempts) {}
    void Information(const QString& Text, const QString& Title) override
    {
        Attempts.Try();
        TFakePrompts::Information(Text, Title);
    }
    void Warning(const QString& Text, const QString& Title) override
    {
        Attempts.Try();
        TFakePrompts::Warning(Text, Title);
    }
    void Error(const QString& Text, const QString& Title) override
    {
        Attempts.Try();
        TFakePrompts::Error(Text, Title);
    }
    TPromptAnswer Question(const QString& Text, bool Default, const QString& Title) override
    {
        Attempts.Try();
        return TFakePrompts::Question(Text, Default, Title);
    }

private:
    TCloseAttempts& Attempts;
};

// The main window with every recorder command connected to the simulated recorder; the window would
// close without a question about unsaved data.
class TClosingMain : public TMainWindowRig {
public:
    TClosingMain()
    {
        Attach(DefaultSimRecorderState("RM"));
        Main = MakeMain(Prompts);
        Project = std::make_unique<TProjectFile>(DM, Prompts);
        Main->ConnectProject(*Project, DM);
        EXPECT_TRUE(Main->OpenDatabases());
        Main->AskSaveChanges = [] { return 0; };
        Main->ConnectRecorderActions(DM, *Comm);
        Main->ConnectSetupActions(*Comm);
        Main->show();
        Attempts.Window = Main.get();

        TSimRecorder& recorder = Device->Recorder();
        // The request arrives inside the simulator's write, on whichever thread sends it (the
        // status poll's included): the attempt is posted to the window's thread and runs when the
        // command next lets messages run, as a user's click would.
        recorder.Gate = [this, gate = recorder.Gate](TSimRecorder& R, const std::string& Text, TSimReply& Reply) {
            QMetaObject::invokeMethod(Main.get(), [this] { Attempts.Try(); }, Qt::QueuedConnection);
            return gate && gate(R, Text, Reply);
        };
        QObject::connect(&AcceptDialogs, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            Attempts.Try();
            if (auto* progress = qobject_cast<TfrmProgressDlg*>(dialog))
                progress->btnCancelClick();  // the monitors run until cancelled
            else
                dialog->accept();
        });
        AcceptDialogs.start(5);
    }

    TTempHome Home;
    TCloseAttempts Attempts;
    TClosingPrompts Prompts{Attempts};
    TDM DM{OrmalixVariant()};
    std::unique_ptr<TfrmMain> Main;
    std::unique_ptr<TProjectFile> Project;
    QTimer AcceptDialogs;
};

struct TCommandCase {
    const char* Name;
    const char* Command;
};

class CloseGuard : public ::testing::TestWithParam<TCommandCase> {};

TEST_P(CloseGuard, TheWindowStaysOpenWhileARecorderCommandRunsAndClosesAfterIt)
{
    const std::string command = GetParam().Command;
    TClosingMain rig;
    rig.Prompts.Answers.assign(8, TPromptAnswer::Yes);
    const std::string firmware = (rig.Home.Path() + "/fw.hex").toStdString();
    std::ofstream(firmware) << ":020000040000FA\r\n:00000001FF\r\n";
    rig.Prompts.FileNames.push_back(QString::fromStdString(firmware));
    // A radio disconnect speaks to the recorder only while one is linked over the radio.
    const bool radioLinked = command == "RadioDisconnectClick";
    rig.Comm->SetIsRadio(radioLinked);
    rig.Comm->SetLinked(radioLinked);

    rig.Main->Command(QString::fromStdString(command))->trigger();
    // Attempts still queued once the command has ended are not made.
    rig.Attempts.Window = nullptr;
    EXPECT_GT(rig.Attempts.Tries, 0);
    EXPECT_EQ(rig.Attempts.Closed, 0);
    EXPECT_TRUE(rig.Main->isVisible());
    // Once the command has ended, the close asked for during it is carried out.
    QCoreApplication::processEvents();
    EXPECT_FALSE(rig.Main->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Commands, CloseGuard,
                         ::testing::Values(TCommandCase{"MatrixLoad", "MatrixLoadClick"},
                                           TCommandCase{"LoadTimeHistory", "LoadTimeHistoryClick"},
                                           TCommandCase{"LoadAllTimeHists", "LoadAllTimeHistsClick"},
                                           TCommandCase{"LoadSlowTimeHistory", "LoadSlowTimehistoryClick"},
                                           TCommandCase{"FirmwareUpgrade", "FirmwareUpgradeClick"},
                                           TCommandCase{"SetDateTime", "SetDateTimeClick"},
                                           TCommandCase{"SetParameters", "SetParametersClick"},
                                           TCommandCase{"RecorderConfiguration", "RecorderConfigurationClick"},
                                           TCommandCase{"SaveCurrentSetupAsDefault", "SaveCurrentSetupAsDefaultClick"},
                                           TCommandCase{"ResetToFactoryDefaults", "ResetToFactoryDefaultsClick"},
                                           TCommandCase{"ResetRecorder", "ResetRecorderClick"},
                                           TCommandCase{"DataClear", "DataClearClick"},
                                           TCommandCase{"ResetBattery", "ResetBatteryClick"},
                                           TCommandCase{"BatteryInfo", "BatteryInfoClick"},
                                           TCommandCase{"RecorderInfo", "RecorderInfoClick"},
                                           TCommandCase{"SwitchAnalogOn", "SwitchAnalogOnClick"},
                                           TCommandCase{"SwitchAnalogOff", "SwitchAnalogOffClick"},
                                           TCommandCase{"FillWindTemperatureTestData", "FillSlowTimeHistoryClick"},
                                           TCommandCase{"DoSingleMeasurement", "DoSingleMeasurementClick"},
                                           TCommandCase{"LvdtPositionMonitor", "MonitorLvdtPositionClick"},
                                           TCommandCase{"RadioSearch", "RadioSearchClick"},
                                           TCommandCase{"Connect", "ConnectRecorderClick"},
                                           TCommandCase{"RadioDisconnect", "RadioDisconnectClick"},
                                           TCommandCase{"RadioControlWindow", "OpenRadioWindowClick"},
                                           TCommandCase{"RecorderRadioSetup", "RecorderRadioSetupClick"},
                                           TCommandCase{"MonitorMeasurements", "MonitorMeasurementsClick"},
                                           TCommandCase{"TransferTest", "DataTransferTestClick"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
