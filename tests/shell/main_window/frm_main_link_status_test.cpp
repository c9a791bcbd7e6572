// The communication form's link status on the main window's status bar, with a recorder on its
// cable (simulated, virtual time) plugged in and out.
#include "comm/frm_comm.h"
#include "project/dm.h"
#include "shell/command_line.h"
#include "shell/recorder/comm_link.h"
#include "shell/main_window/frm_main.h"
#include "shell/main_window/frm_main_link_status.h"
#include "shell/main_window/main_status_bar.h"
#include "sim/sim_device.h"
#include "tests/comm/radio_pump.h"
#include "tests/shell/shell_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>


namespace {

// A main window started with the given switches, wired to a communication form on a simulated bus
// (virtual time) whose plug detection the test polls.
struct TWiredMain {
    explicit TWiredMain(const QStringList& Arguments) : Main(Options(Arguments))
    {
        ConnectLinkStatus(Main, Comm, false);
        Comm.StartPlugDetection(false);
        Comm.ConverterList.EnableErrorReports = false;
    }
    TMainOptions Options(const QStringList& Arguments)
    {
        TMainOptions O;
        O.Variant = &OrmalixVariant();
        O.CommandLine = ParseCommandLine(Arguments, OrmalixVariant());
        O.Prompts = &Prompts;
        O.Link = &Link;
        O.ShowSplash = false;
        return O;
    }

    TTempHome Home;
    TFakePrompts Prompts;
    std::shared_ptr<TSimBus> Bus = TSimBus::Virtual();
    TfrmComm Comm{nullptr, Bus};
    TCommLink Link{Comm};
    TfrmMain Main;
};

TEST(MainLinkStatus, CableRecorderShowsOnTheStatusBarAndGoesWhenUnplugged)
{
    TWiredMain Wired({"/extra"});
    auto& [Home, Prompts, Bus, Comm, Link, Main] = Wired;
    // The poll lights the activity indicator only briefly; a loaded machine may run the on and the
    // off in one round of events, so the test notes what the bar showed at each change.
    bool activityShown = false;
    QObject::connect(&Comm, &TfrmComm::ActivityIndicatorChanged, &Main, [&](bool On, bool Error) {
        if (On && !Error && Main.StatusBar()->VisibleIndicator(2) == 7)
            activityShown = true;
    });

    Bus->Plug("FT4XQ2ZB", "KD300");
    Comm.ConverterList.Poll();
    TMainStatusBar* Bar = Main.StatusBar();
    ASSERT_TRUE(PumpUntil([&] { return Bar->VisibleIndicator(1) == 4; }));
    EXPECT_EQ(Bar->TextPanel(1)->text(), " FT4XQ2ZB - KD300-RM");
    EXPECT_FALSE(Bar->Panel(2)->isHidden());
    EXPECT_FALSE(Bar->Panel(3)->isHidden());
    EXPECT_FALSE(Bar->Panel(5)->isHidden());
    EXPECT_EQ(Bar->BatteryBar()->value(), 95);
    EXPECT_TRUE(Bar->TextPanel(5)->text().endsWith(QString::fromUtf8("\u00B0C")));
    ASSERT_TRUE(PumpUntil([&] { return activityShown; }));

    Bus->Unplug("FT4XQ2ZB");
    Comm.ConverterList.Poll();
    EXPECT_EQ(Bar->TextPanel(1)->text(), " No device connected");
    EXPECT_EQ(Bar->VisibleIndicator(1), 3);
    EXPECT_TRUE(Bar->Panel(2)->isHidden());
    EXPECT_TRUE(Bar->Panel(5)->isHidden());
    EXPECT_FALSE(Link.DeviceConnected());
}

TEST(MainLinkStatus, TraceSwitchGivesTheWindTemperatureDownloadItsTraceFileInTheSettingsFolder)
{
    for (const bool Trace : {true, false}) {
        SCOPED_TRACE(Trace);
        TWiredMain Wired(Trace ? QStringList{"/trace"} : QStringList{});
        auto& [Home, Prompts, Bus, Comm, Link, Main] = Wired;
        TSimRecorderState State = DefaultSimRecorderState();
        State.StatWords = {0, 0, 65, 0};
        Bus->Plug("FT4XQ2ZB", "KD300", State);
        Comm.ConverterList.Poll();
        const QDir Settings(Main.SettingsFolder);
        for (int Download = 1; Download <= 2; ++Download) {
            TSlowTimeHists List;
            TDateTime First = 0, Last = 0;
            ASSERT_EQ(Comm.GetSlowTimeHist(65, 0, List, First, Last), 0);
        }
        EXPECT_EQ(Settings.exists(QStringLiteral("STH.trc")), Trace);
        EXPECT_EQ(Settings.exists(QStringLiteral("STH.1.trc")), Trace);  // one generation per download
        QFile File(Settings.filePath(QStringLiteral("STH.trc")));
        if (Trace && File.open(QIODevice::ReadOnly)) {
            EXPECT_TRUE(File.readAll().startsWith("USB\r\n"));
        }
    }
}

}  // namespace
