// The search dialog and the radio window while nobody works with them: an idle stretch changes
// nothing, fires no timer and leaves the event loop nothing to do. Their buttons follow each change of
// the search, the selection and the link at once all the same, without looking again and again.
#include "comm/frm_comm_radio_window.h"
#include "comm/frm_search_dlg.h"
#include "radio_fixture.h"
#include "radio_pump.h"
#include "tests/support/idle_probe.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

using namespace std::chrono_literals;

// The captions of the enabled buttons, in the window's order.
std::string EnabledButtons(const QWidget& Window)
{
    QStringList enabled;
    for (const QPushButton* button : Window.findChildren<QPushButton*>())
        if (button->isEnabled())
            enabled << button->text();
    return enabled.join(QStringLiteral(", ")).toStdString();
}

// The enabled buttons seen while Loop (a broadcast or connect of the radio window, which lets messages
// run between its rounds) runs with Busy set; Then runs right after the look.
std::string ButtonsWhileLooping(const QWidget& Window, const bool& Busy, const std::function<void()>& Loop,
                                const std::function<void()>& Then = [] {})
{
    std::string seen;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!Busy)
            return;
        look.stop();
        seen = EnabledButtons(Window);
        Then();
    });
    look.start(0);
    Loop();
    return seen;
}

struct TStep {
    const char* Situation;
    std::function<void()> Change;
    QStringList Enabled;  // the captions of the enabled buttons at once after the change
    bool Quiet = true;    // nothing runs afterwards: the window must then idle
};

class RadioDialogsIdle : public TRadioFixture {
protected:
    void SetUp() override
    {
        TRadioFixture::SetUp();
        Comm->SettingsFileName = Folder.filePath(QStringLiteral("ORMALIX.ini"));
        WriteStoredRecorderIds(Comm->SettingsFileName, {"AB12", "CD34"});
    }

    // The plug detection's round after the dongle came or went, as its thread runs it.
    void PlugDongle()
    {
        Dongle = std::make_shared<TSimDongle>();
        TSimRadioPeer refusing = Peer("AB12", 100000);
        refusing.Nacks = 1 << 30;  // a connect to it runs until it is cancelled
        Dongle->Peers = {refusing, Peer("CD34", 300000)};
        Device = PlugSimDongle(*Bus, "DGL00001", Dongle);
        Comm->ConverterList.Poll();
    }
    void UnplugDongle()
    {
        Bus->Unplug("DGL00001");
        Comm->ConverterList.Poll();
    }

    // Each step on one window, which is open throughout.
    void Walk(QWidget& Window, const std::vector<TStep>& Steps)
    {
        for (const TStep& step : Steps) {
            SCOPED_TRACE(step.Situation);
            step.Change();
            EXPECT_EQ(EnabledButtons(Window), step.Enabled.join(QStringLiteral(", ")).toStdString());
            if (!step.Quiet)
                continue;
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents();
            EmptyQtPixmapCache();
            const QStringList before = VisibleState(Window);
            EXPECT_FALSE(QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents));
            EXPECT_EQ(EventsWhileIdle(250ms).join(QLatin1Char('\n')).toStdString(), "");
            EXPECT_EQ(VisibleState(Window), before);
        }
    }

    QTemporaryDir Folder;
};

TEST_F(RadioDialogsIdle, SearchDialogIdlesAndItsButtonsFollowEachChange)
{
    TfrmBroadCast dialog(*Comm);
    dialog.show();
    const QString ok = dialog.btnOK->text();
    const std::vector<TStep> steps = {
        {"nothing plugged in", [] {}, {ok, "Cancel"}},
        {"dongle plugged in", [&] { PlugDongle(); }, {"Start searching", ok, "Cancel"}},
        {"recorder selected", [&] { dialog.lbDevices->item(1)->setSelected(true); },
         {"Start searching", "Connect...", ok, "Cancel"}},
        {"selection cleared", [&] { dialog.lbDevices->clearSelection(); }, {"Start searching", ok, "Cancel"}},
        {"searching", [&] { dialog.btnStartStop->click(); }, {"Stop searching"}, false},
        {"search ended",
         [&] {
             ASSERT_TRUE(PumpUntil([&] { return !dialog.Running(); }));
             EXPECT_EQ(dialog.lbDevices->count(), 2);
         },
         {"Start searching", ok, "Cancel"}},
        {"recorder selected after the search", [&] { dialog.lbDevices->item(0)->setSelected(true); },
         {"Start searching", "Connect...", ok, "Cancel"}},
        {"recorder linked", [&] { Comm->SetLinked(true); }, {"Connect...", ok, "Cancel"}},
        {"recorder unlinked", [&] { Comm->DisconnectRadio(false); }, {"Start searching", "Connect...", ok, "Cancel"}},
        {"dongle unplugged", [&] { UnplugDongle(); }, {"Connect...", ok, "Cancel"}},
    };
    Walk(dialog, steps);
    dialog.reject();
}

TEST_F(RadioDialogsIdle, RadioWindowIdlesAndItsButtonsFollowEachChange)
{
    TRadioWindow window(*Comm);
    window.InfoBox = [](const QString&) {};
    window.WarningBox = [](const QString&) {};
    window.show();
    window.cbCloseAfterConnect->setChecked(false);
    const std::vector<TStep> steps = {
        {"nothing plugged in", [] {}, {"Close", "Dongle", "Recorder-Radio"}},
        {"dongle plugged in", [&] { PlugDongle(); }, {"Start broadcast", "Close", "Dongle", "Recorder-Radio"}},
        {"recorder selected", [&] { window.lbDevices->item(1)->setSelected(true); },
         {"Start broadcast", "Connect", "Close", "Dongle", "Recorder-Radio"}},
        {"selection cleared", [&] { window.lbDevices->clearSelection(); },
         {"Start broadcast", "Close", "Dongle", "Recorder-Radio"}},
        {"broadcast run",
         [&] {
             EXPECT_EQ(ButtonsWhileLooping(window, Comm->BroadcastBusy, [&] { window.btnStartBroadcast->click(); }),
                       "Cancel broadcast, Dongle, Recorder-Radio");
             EXPECT_EQ(window.lbDevices->count(), 2);
         },
         {"Start broadcast", "Close", "Dongle", "Recorder-Radio"}},
        {"recorder selected after the broadcast", [&] { window.lbDevices->item(0)->setSelected(true); },
         {"Start broadcast", "Connect", "Close", "Dongle", "Recorder-Radio"}},
        {"connect cancelled",
         [&] {
             EXPECT_EQ(ButtonsWhileLooping(window, Comm->ConnectBusy, [&] { window.btnConnect->click(); },
                                           [&] { window.btnStopConnect->click(); }),
                       "Cancel connect, Dongle, Recorder-Radio");
         },
         {"Start broadcast", "Connect", "Close", "Dongle", "Recorder-Radio"}},
        {"recorder linked", [&] { Comm->SetLinked(true); }, {"Disconnect", "Close", "Dongle", "Recorder-Radio"}},
        {"recorder disconnected", [&] { window.btnDisconnect->click(); },
         {"Start broadcast", "Connect", "Close", "Dongle", "Recorder-Radio"}},
        {"dongle unplugged", [&] { UnplugDongle(); }, {"Close", "Dongle", "Recorder-Radio"}},
    };
    Walk(window, steps);
    window.reject();
}

}  // namespace
