// The radio dialogs and the radio control window on the simulated dongle (virtual time).
#include "comm/frm_comm_radio_window.h"
#include "comm/frm_connect_dlg.h"
#include "comm/frm_radio_setup_dlg.h"
#include "comm/frm_search_dlg.h"
#include "comm/frm_wait_dlg.h"
#include "radio_fixture.h"
#include "radio_pump.h"
#include "records/my_ini_file.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using TStrings = std::vector<std::string>;

// Collects the texts of all rows in list order, so a whole list can be compared against one
// QStringList.
QStringList Items(QListWidget* List)
{
    QStringList Out;
    for (int i = 0; i < List->count(); ++i)
        Out.push_back(List->item(i)->text());
    return Out;
}

// Every test here gets the simulated dongle from TRadioFixture plus its own settings file, so
// stored recorder ids written by one test are never seen by the next.
class RadioDialogsTest : public TRadioFixture {
protected:
    void SetUp() override
    {
        TRadioFixture::SetUp();
        // Folder is a member, built before SetUp runs, so its path is already valid here, and
        // QTemporaryDir removes the file with the fixture. It is set before any dialog is built,
        // since the dialogs read and write the stored id list through this name.
        Comm->SettingsFileName = Folder.filePath(QStringLiteral("ORMALIX.ini"));
    }
    QTemporaryDir Folder;
};

// One row of the button table: the device kind (dongle or cable), whether the link is up and
// whether a list entry is selected, then the expected enabled state of the three link buttons.
struct TButtonsCase {
    const char* Name;
    bool Dongle;
    bool Linked;
    bool Selected;
    bool Start, Connect, Disconnect;
};

class RadioWindowButtons : public RadioDialogsTest, public ::testing::WithParamInterface<TButtonsCase> {};

TEST_P(RadioWindowButtons, FollowTheDeviceAndTheLink)
{
    const TButtonsCase& Case = GetParam();
    // One stored id gives the window's list a row 0 to select.
    WriteStoredRecorderIds(Comm->SettingsFileName, {"AB12"});
    if (Case.Dongle) {
        AttachDongle();
    } else {
        // On the cable the converter is marked connected by hand, since AttachDongle is not used.
        Bus->Plug("FT4XQ2ZB", "KD300");
        Comm->Converter.SerialNumber = "FT4XQ2ZB";
        Comm->Converter.SetConnected(true);
    }
    Comm->SetLinked(Case.Linked);
    TRadioWindow Window(*Comm);
    Window.show();
    if (Case.Selected)
        Window.lbDevices->setCurrentRow(0);
    // Called directly so the check does not depend on when the window refreshes its buttons by
    // itself.
    Window.UpdateButtons();
    EXPECT_EQ(Window.btnStartBroadcast->isEnabled(), Case.Start);
    EXPECT_EQ(Window.btnConnect->isEnabled(), Case.Connect);
    EXPECT_EQ(Window.btnDisconnect->isEnabled(), Case.Disconnect);
    // Close and the two info buttons stay enabled in every row of the table.
    EXPECT_TRUE(Window.btnClose->isEnabled() && Window.btnDongleInfo->isEnabled() &&
                Window.btnRecorderRadioInfo->isEnabled());
    Window.reject();
}

// Reading the table: on the cable no link button is enabled, even while linked; with the dongle
// unlinked, searching is allowed and Connect needs a selection; once linked, only Disconnect is
// enabled.
INSTANTIATE_TEST_SUITE_P(Devices, RadioWindowButtons,
                         ::testing::Values(TButtonsCase{"Cable", false, true, false, false, false, false},
                                           TButtonsCase{"DongleNothingSelected", true, false, false, true, false, false},
                                           TButtonsCase{"DongleEntrySelected", true, false, true, true, true, false},
                                           TButtonsCase{"DongleLinked", true, true, true, false, false, true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(RadioDialogsTest, RadioWindowSearchesConnectsAndKeepsItsListForTheNextShow)
{
    // This peer refuses twice before accepting, so the connect path runs through refusals and
    // still ends linked.
    TSimRadioPeer Target = Peer("CD34", 700000);
    Target.Nacks = 2;
    AttachDongle({Peer("AB12", 100000), Target});
    TRadioWindow Window(*Comm);
    EXPECT_EQ(Window.windowTitle(), "Radio control");
    Comm->ConverterListChanged(2, 1);  // the caption of the plug detection is the window's
    EXPECT_EQ(Window.windowTitle(), "No device connected");
    Comm->SetIsRadio(true);
    QStringList Boxes;
    // The message boxes are replaced by collectors, so the test sees the messages without a modal
    // box blocking it.
    Window.InfoBox = [&](const QString& T) { Boxes.push_back(T); };
    Window.WarningBox = [&](const QString& T) { Boxes.push_back(T); };
    Window.show();
    // Unchecked so the window stays open after connecting and Disconnect can be clicked; the next
    // window must show it unchecked too.
    Window.cbCloseAfterConnect->setChecked(false);
    // The click returns only after the search has ended, so the list, the busy flag and the
    // dongle's configuration mode can be checked at once.
    Window.btnStartBroadcastClick();
    EXPECT_EQ(Items(Window.lbDevices), (QStringList{"AB12", "CD34"}));
    EXPECT_FALSE(Comm->BroadcastBusy);
    EXPECT_FALSE(Dongle->InConfigMode());
    EXPECT_FALSE(Window.btnConnect->isEnabled());  // until an entry is selected
    Window.lbDevices->setCurrentRow(1);
    EXPECT_TRUE(Window.btnConnect->isEnabled());
    Window.btnConnectClick();
    EXPECT_EQ(Boxes, QStringList{"Succesfully connected."});
    EXPECT_TRUE(Comm->Linked());
    EXPECT_TRUE(Comm->PingThreadKnown());
    EXPECT_EQ(Dongle->ConnectedId(), "CD34");
    EXPECT_TRUE(Window.memoInfo->toPlainText().contains("Radio connected, try to connect to recorder..."));
    EXPECT_TRUE(Window.btnDisconnect->isEnabled());
    Window.btnDisconnectClick();
    EXPECT_FALSE(Comm->Linked());
    EXPECT_EQ(Dongle->ConnectedId(), "");
    Window.accept();
    // A new window over the same link shows the last window's list and checkbox state without
    // another search.
    TRadioWindow Next(*Comm);
    Next.show();
    EXPECT_EQ(Items(Next.lbDevices), (QStringList{"AB12", "CD34"}));
    EXPECT_FALSE(Next.cbCloseAfterConnect->isChecked());
    Next.reject();
}

TEST_F(RadioDialogsTest, RadioWindowIsShownCentredOverTheCallersWindowAtItsDesignedSize)
{
    AttachDongle();
    QWidget Main;
    Main.setGeometry(100, 80, 1000, 700);
    Main.show();
    QRect Shown;
    QWidget* ShownOver = nullptr;
    // ShowRadioWindow returns only after the window has closed, so its geometry and parent are
    // sampled from a zero timer that fires while it is shown and then closes it.
    QTimer::singleShot(0, [&] {
        TRadioWindow* Window = Comm->RadioWindow();
        Shown = Window->geometry();
        ShownOver = Window->parentWidget();
        Window->reject();
    });
    Comm->ShowRadioWindow(&Main);
    EXPECT_EQ(ShownOver, &Main);
    // The shown size is the designed 513 x 420, which is also the minimum size checked below.
    EXPECT_EQ(Shown.size(), QSize(513, 420));
    // Centred on it, up to the frame Qt allows for before the window manager reports it.
    EXPECT_LE((Shown.center() - Main.geometry().center()).manhattanLength(), 60)
        << Shown.center().x() << "," << Shown.center().y() << " vs " << Main.geometry().center().x() << ","
        << Main.geometry().center().y();
    EXPECT_EQ(Comm->RadioWindow()->minimumSize(), QSize(513, 420));
    EXPECT_EQ(Comm->RadioWindow()->parentWidget(), nullptr);  // held by the link alone between shows
}

// No fixture: the link is built here as the child of a shown owner widget, and no caller's window
// is passed to ShowRadioWindow.
TEST(RadioWindowOwner, WithoutACallersWindowTheLinksOwnerHoldsTheShow)
{
    auto Bus = TSimBus::Virtual();
    QWidget Owner;
    Owner.setGeometry(100, 80, 1000, 700);
    Owner.show();
    auto* Link = new TfrmComm(&Owner, Bus);  // the owner's child, as in the program
    QWidget* ShownOver = nullptr;
    QTimer::singleShot(0, [&] {
        // During the show the window's parent comes from the link's owner.
        ShownOver = Link->RadioWindow()->parentWidget();
        Link->RadioWindow()->reject();
    });
    Link->ShowRadioWindow();
    EXPECT_EQ(ShownOver, &Owner);
    // The link is still the owner's child after the show, so the owner's destruction deletes it at
    // the end of the test.
    EXPECT_EQ(Owner.findChild<TfrmComm*>(), Link);
}

TEST_F(RadioDialogsTest, RadioWindowCannotBeClosedWhileALoopRuns)
{
    AttachDongle();
    TRadioWindow Window(*Comm);
    Window.show();
    // While the busy flag is set, neither reject (Escape) nor close (the title bar) hides the
    // window; once it is cleared, the same reject closes it.
    Comm->ConnectBusy = true;
    Window.reject();
    Window.close();
    EXPECT_TRUE(Window.isVisible());
    Comm->ConnectBusy = false;
    Window.reject();
    EXPECT_FALSE(Window.isVisible());
}

TEST_F(RadioDialogsTest, SearchDialogListsFoundIdsStaysOpenWhileSearchingAndStoresTheList)
{
    AttachDongle({Peer("AB12", 100000), Peer("CD34", 300000)});
    // Three stored ids fill the list before any search; the search that follows replaces them with
    // the two found.
    WriteStoredRecorderIds(Comm->SettingsFileName, {"OLD1", "OLD2", "OLD3"});
    {
        TfrmBroadCast Dialog(*Comm);
        Dialog.show();
        EXPECT_EQ(Items(Dialog.lbDevices), (QStringList{"OLD1", "OLD2", "OLD3"}));
        Dialog.UpdateControls();
        ASSERT_TRUE(Dialog.btnStartStop->isEnabled());
        Dialog.btnStartStopClick();
        // Rejecting during a search must not close the dialog while the search still runs: either
        // it is still shown, or the search has already stopped.
        Dialog.reject();
        EXPECT_TRUE(Dialog.isVisible() || !Dialog.Running());
        ASSERT_TRUE(PumpUntil([&] { return !Dialog.Running(); }));
        EXPECT_EQ(Items(Dialog.lbDevices), (QStringList{"AB12", "CD34"}));
        Dialog.lbDevices->setCurrentRow(1);
        Dialog.btnConnectClick();
        // SelectedIndex is the row of the chosen entry, 1 for CD34, and the dialog closes as
        // accepted.
        EXPECT_EQ(Dialog.SelectedIndex, 1);
        EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    }
    // The dialog stored the found ids on its way out; the stored count covers only two, so the old
    // third key is left in the file, as the next check shows.
    EXPECT_EQ(ReadStoredRecorderIds(Comm->SettingsFileName), (QStringList{"AB12", "CD34"}));
    const TMyIniFile Ini(Comm->SettingsFileName);
    EXPECT_EQ(Ini.ReadString("Devices", "Device3", ""), "OLD3");  // keys beyond the count stay
}

TEST_F(RadioDialogsTest, SearchDialogListFillsItAndStaysPutWhenASearchStartsAndEnds)
{
    AttachDongle({Peer("AB12", 100000)});
    TfrmBroadCast Dialog(*Comm);
    Dialog.show();
    // The layout is activated by hand before each geometry reading, so pending changes are applied
    // and the readings compare like with like.
    Dialog.layout()->activate();
    const QRect List = Dialog.lbDevices->geometry();
    const QRect Button = Dialog.btnStartStop->geometry();
    EXPECT_GE(List.height(), Dialog.height() / 2);
    EXPECT_LE(List.top(), Dialog.height() / 6);  // right under its caption, not in the bottom third
    Dialog.btnStartStopClick();
    Dialog.layout()->activate();
    // Showing the seconds bar during a search must not move or resize the list or the button.
    EXPECT_TRUE(Dialog.SecondsBar->isVisible());
    EXPECT_EQ(Dialog.lbDevices->geometry(), List);
    EXPECT_EQ(Dialog.btnStartStop->geometry(), Button);
    // The second click stops the search; the list keeps its place once the search has ended.
    Dialog.btnStartStopClick();
    ASSERT_TRUE(PumpUntil([&] { return !Dialog.Running(); }));
    Dialog.layout()->activate();
    EXPECT_EQ(Dialog.lbDevices->geometry(), List);
}

// A list that gets the keyboard focus makes its first row current without selecting it.
void MakeFirstRowCurrentUnselected(QListWidget* List)
{
    // NoUpdate moves the current row without touching the selection, which the asserts below
    // confirm.
    List->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    ASSERT_EQ(List->currentRow(), 0);
    ASSERT_TRUE(List->selectedItems().isEmpty());
}

TEST_F(RadioDialogsTest, SearchDialogConnectsOnlyToTheSelectedEntry)
{
    AttachDongle();
    WriteStoredRecorderIds(Comm->SettingsFileName, {"AB12", "CD34"});
    TfrmBroadCast Dialog(*Comm);
    Dialog.show();
    // A current but unselected row must not enable Connect, and a click on the button then picks
    // nothing and leaves the dialog open.
    MakeFirstRowCurrentUnselected(Dialog.lbDevices);
    Dialog.UpdateControls();
    EXPECT_FALSE(Dialog.btnConnect->isEnabled());
    Dialog.btnConnectClick();
    EXPECT_EQ(Dialog.SelectedIndex, -1);
    EXPECT_TRUE(Dialog.isVisible());
    Dialog.lbDevices->item(1)->setSelected(true);
    Dialog.UpdateControls();
    EXPECT_TRUE(Dialog.btnConnect->isEnabled());
    Dialog.btnConnectClick();
    EXPECT_EQ(Dialog.SelectedIndex, 1);  // the selected entry, not the current row 0
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
}

// Return in the list with nothing selected is no click of the button used last (here "Start
// searching", which would clear the list and search again).
TEST_F(RadioDialogsTest, SearchDialogReturnInTheListPressesNoButton)
{
    AttachDongle({Peer("AB12", 100000)});
    TfrmBroadCast Dialog(*Comm);
    Dialog.show();
    // The dialog is made active so that the mouse and key events reach it.
    QApplication::setActiveWindow(&Dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    Dialog.UpdateControls();
    // A real mouse click makes Start/Stop the last button pressed, the one that Return could
    // trigger.
    QTest::mouseClick(Dialog.btnStartStop, Qt::LeftButton);
    ASSERT_TRUE(Dialog.Running());
    ASSERT_TRUE(PumpUntil([&] { return !Dialog.Running(); }));
    ASSERT_EQ(Items(Dialog.lbDevices), QStringList{"AB12"});
    Dialog.UpdateControls();
    Dialog.lbDevices->setFocus();
    MakeFirstRowCurrentUnselected(Dialog.lbDevices);
    // Return in the list after the search must not restart the search (the list stays as found) or
    // connect (SelectedIndex stays -1).
    QTest::keyClick(Dialog.lbDevices, Qt::Key_Return);
    EXPECT_FALSE(Dialog.Running());
    EXPECT_EQ(Items(Dialog.lbDevices), QStringList{"AB12"});
    EXPECT_TRUE(Dialog.isVisible());
    EXPECT_EQ(Dialog.SelectedIndex, -1);
}

// The bars count the seconds of the run; a percentage of the 180 s limit would read as progress of
// the search itself.
TEST_F(RadioDialogsTest, SearchAndConnectBarsShowSeconds)
{
    AttachDongle();
    TfrmBroadCast Search(*Comm);
    TfrmConnect Connect(*Comm, "AB12");
    // Both dialogs set up their bars the same way: a value of 37 reads as "37 s", and the bar ends
    // at 180.
    for (QProgressBar* Bar : {Search.SecondsBar, Connect.SecondsBar}) {
        Bar->setValue(37);
        EXPECT_EQ(Bar->text(), "37 s");
        EXPECT_EQ(Bar->maximum(), 180);
    }
}

TEST_F(RadioDialogsTest, RadioWindowConnectsOnlyToTheSelectedEntry)
{
    AttachDongle({Peer("AB12"), Peer("CD34")});
    WriteStoredRecorderIds(Comm->SettingsFileName, {"AB12", "CD34"});
    TRadioWindow Window(*Comm);
    Window.InfoBox = [](const QString&) {};
    Window.WarningBox = [](const QString&) {};
    Window.show();
    Window.cbCloseAfterConnect->setChecked(false);
    // Same rule as in the search dialog: a current but unselected row connects to nothing.
    MakeFirstRowCurrentUnselected(Window.lbDevices);
    Window.UpdateButtons();
    EXPECT_FALSE(Window.btnConnect->isEnabled());
    Window.btnConnectClick();
    EXPECT_EQ(Dongle->ConnectedId(), "");
    EXPECT_FALSE(Comm->Linked());
    Window.lbDevices->item(1)->setSelected(true);
    Window.UpdateButtons();
    EXPECT_TRUE(Window.btnConnect->isEnabled());
    // Row 1 is selected while row 0 is current, and the dongle ends connected to CD34, the
    // selected entry.
    Window.btnConnectClick();
    EXPECT_EQ(Dongle->ConnectedId(), "CD34");
    Window.btnDisconnectClick();
    Window.accept();
}

TEST_F(RadioDialogsTest, ConnectDialogClosesWithOkWhenTheRecorderAnswered)
{
    AttachDongle({Peer("AB12")});
    TfrmConnect Dialog(*Comm, "AB12");
    Dialog.show();
    // The dialog closes by itself once the recorder has answered, accepted and with result code 0.
    ASSERT_TRUE(PumpUntil([&] { return !Dialog.isVisible(); }));
    EXPECT_EQ(Dialog.ResultCode, 0);
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Dialog.lblStatus->text(), "Successfully connected");
}

TEST_F(RadioDialogsTest, ConnectDialogCancelGivesNinetyNineAtOnceAndTheThreadEndsLater)
{
    TSimRadioPeer Target = Peer("AB12");
    // 1 << 30 refusals keep the connect thread retrying for as long as the test runs, so only
    // Cancel can end the dialog.
    Target.Nacks = 1 << 30;
    AttachDongle({Target});
    {
        TfrmConnect Dialog(*Comm, "AB12");
        Dialog.show();
        Dialog.reject();  // Escape and the title bar do nothing
        Dialog.close();
        EXPECT_TRUE(Dialog.isVisible());
        // Cancel hides the dialog at once, with code 99, while the connect thread is still
        // running.
        Dialog.btnCancelClick();
        EXPECT_FALSE(Dialog.isVisible());
        EXPECT_EQ(Dialog.ResultCode, 99);
    }
    // The form keeps the thread until it ends; destroying the form joins it.
    Comm.reset();
    // The last line the dongle got, written after the form was gone, leaves configuration mode.
    EXPECT_EQ(Dongle->Lines().back(), "<\\CONFIG_MODE>");
}

TEST_F(RadioDialogsTest, WaitBoxClosesOnlyOnTheKeepAliveReports)
{
    // Each case sends one report through the link and states whether the wait box must close, and
    // with what result.
    struct TCase {
        const char* Name;
        std::function<void(TfrmComm&)> Report;
        bool Closed;
        int Result;
    };
    const TCase Cases[] = {
        {"done", [](TfrmComm& C) { emit C.WaitDone(); }, true, QDialog::Accepted},
        {"ended while counting", [](TfrmComm& C) { emit C.PingEnded(true); }, true, QDialog::Rejected},
        {"ended after counting", [](TfrmComm& C) { emit C.PingEnded(false); }, false, 0},
        // A failed poll is counted by the form only: one just before the box opens must not end
        // the wait while the recorder measures.
        {"poll failed", [](TfrmComm& C) { emit C.PingError(2); }, false, 0},
        {"user", [](TfrmComm&) {}, false, 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TfrmWaitDlg Dialog(*Comm);
        Dialog.show();
        // Reject and close are tried first in every case; on their own they must leave the box
        // open.
        Dialog.reject();
        Dialog.close();
        Case.Report(*Comm);
        // Only WaitDone (accepted) and PingEnded(true) (rejected) close the box; PingEnded(false),
        // a failed poll and no report all leave it open.
        EXPECT_EQ(!Dialog.isVisible(), Case.Closed);
        if (Case.Closed) {
            EXPECT_EQ(Dialog.result(), Case.Result);
        }
    }
}

TEST_F(RadioDialogsTest, RadioSetupDialogReadsOnShowAndSendsWhatIsEntered)
{
    AttachDongle({Peer("AB12")});
    std::string Reply;
    // The dongle is first linked to AB12 by the same three calls that LinkTo makes in the dialogue
    // tests.
    Comm->StartRadioConnect(Reply);
    Comm->DoRadioConnect("AB12", Reply);
    Comm->EndRadioConnect(Reply);
    // Baud code 4 appears in the combo box as 921600.
    Dongle->Peer("AB12")->Module.BaudCode = 4;
    TfrmEditRadioSetup Dialog(*Comm);
    std::vector<int> Results;
    QStringList Errors;
    Dialog.ShowResultMessage = [&](int R) { Results.push_back(R); };
    Dialog.ErrorBox = [&](const QString& T) { Errors.push_back(T); };
    Dialog.show();
    EXPECT_EQ(Dialog.edRadioId->text(), "RID00042");
    EXPECT_EQ(Dialog.lblRadioInfo->text(), "ZANTU KD-300 MSP430F149 SW V2.14");
    EXPECT_EQ(Dialog.cbBaudRate->currentText(), "921600");
    // With no baud rate chosen, the dialog sends "#V960", the same write the dialogue test gets
    // for code 0.
    Dialog.cbBaudRate->setCurrentIndex(-1);
    Dialog.edRadioId->setText("NEW0001");
    // Writes() drains the log, so the check below sees only the setup's writes.
    Writes();
    Dialog.SendRadioSetup();
    EXPECT_EQ(Writes(), (TStrings{"<KD-300_config>\r\n", "#V960\r\n", "#V99NEW0001\r\n"}));
    // An unreadable baud rate is a clear error, the fields stay as they were.
    Dongle->Peer("AB12")->Module.BaudReply = "fast\n";
    Dialog.edRadioId->setText("KEPT");
    // A reading that gets an unreadable baud reply reports the error, keeps the entered radio id
    // and shows no result message.
    Dialog.ReadRadioSetup();
    EXPECT_EQ(Errors, QStringList{"'fast' is not a valid integer value"});
    EXPECT_EQ(Dialog.edRadioId->text(), "KEPT");
    EXPECT_TRUE(Results.empty());
}

// No fixture is needed: the files are made in a temporary folder, and one rotation must shift each
// ORMALIX.N to N+1 and drop the oldest.
TEST(RadioTraceRotation, ThirtyOlderGenerationsMoveUpAndTheOldestGoes)
{
    QTemporaryDir Folder;
    const QDir Dir(Folder.path());
    const auto Write = [&](const QString& Name, const QByteArray& Text) {
        QFile F(Dir.filePath(Name));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Text);
    };
    const auto Read = [&](const QString& Name) {
        QFile F(Dir.filePath(Name));
        // A missing file reads as "missing", so a comparison fails visibly instead of reading as
        // empty.
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("missing");
    };
    Write("ORMALIX.trc", "run");
    // Generation N holds the text N, so after the shift generation N must hold N - 1; generation
    // 30 then holds 29, and the old 30 is gone.
    for (int N = 1; N <= 30; ++N)
        Write(QStringLiteral("ORMALIX.%1.trc").arg(N), QByteArray::number(N));
    auto Bus = TSimBus::Virtual();
    TfrmComm Comm(nullptr, Bus);
    Comm.RotateTraceFiles(Folder.path());
    EXPECT_FALSE(QFile::exists(Dir.filePath("ORMALIX.trc")));
    EXPECT_EQ(Read("ORMALIX.1.trc"), "run");
    for (int N = 2; N <= 30; ++N)
        EXPECT_EQ(Read(QStringLiteral("ORMALIX.%1.trc").arg(N)), QByteArray::number(N - 1)) << N;
    EXPECT_FALSE(QFile::exists(Dir.filePath("ORMALIX.31.trc")));
    // After rotating, the converter's trace name points at the fresh ORMALIX.trc in that folder.
    EXPECT_EQ(Comm.Converter.TraceName, Dir.filePath("ORMALIX.trc").toStdString());
    // A rotation with gaps moves what exists and leaves the rest.
    Write("ORMALIX.trc", "next");
    QFile::remove(Dir.filePath("ORMALIX.5.trc"));
    // With generation 5 removed, nothing moves into 6, so 6 stays absent; 4 still moves to 5, and
    // 29 (holding 28) moves to 30.
    Comm.RotateTraceFiles(Folder.path());
    EXPECT_EQ(Read("ORMALIX.1.trc"), "next");
    EXPECT_EQ(Read("ORMALIX.2.trc"), "run");
    EXPECT_FALSE(QFile::exists(Dir.filePath("ORMALIX.6.trc")));
    EXPECT_EQ(Read("ORMALIX.30.trc"), "28");
}

}  // namespace
