/*
 * Runs the radio control dialog on the GUI thread: searching the air for recorder ids through the
 * dongle, connecting to a chosen one, disconnecting, and showing dongle and recorder-radio replies
 * in the memo. Every exchange goes through TfrmComm's locked dialogue methods. The broadcast and
 * connect loops call them round after round and call processEvents between rounds, so the cancel
 * buttons can set BroadcastCancelled or ConnectCancelled in TfrmComm. BroadcastBusy and
 * ConnectBusy, also held in TfrmComm, make Busy true, which stops done and closeEvent from closing
 * the window and stops UpdateButtons from touching the loop's buttons. TfrmComm::ShowRadioWindow
 * creates the window once and reparents it around each modal exec; each show reloads the stored
 * ids and the close-after-connect setting, and done writes both back.
 */
#include "comm/frm_comm_radio_window.h"

#include "comm/dongle_dialogue.h"
#include "comm/frm_comm.h"
#include "platform/screen/plain_text.h"
#include "platform/screen/wait_cursor.h"
#include "comm/frm_search_dlg.h"
#include "comm/result_codes.h"
#include "records/code_page_text.h"
#include "records/my_ini_file.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Both loops stop after the first round that ends at least this many seconds after their start, so
// a slow round can run past it.
constexpr int LoopSeconds = 180;

}  // namespace

TRadioWindow::TRadioWindow(TfrmComm& Comm, QWidget* Parent) : QDialog(Parent), FComm(Comm)
{
    // The plug detection names the device in the form's caption, which is this window's.
    setWindowTitle(Comm.Caption().isEmpty() ? QStringLiteral("Radio control") : Comm.Caption());
    connect(&Comm, &TfrmComm::CaptionChanged, this, &QWidget::setWindowTitle);
    // Client sizes: the window's smallest outer size less its frame is its designed client area.
    resize(513, 420);
    setMinimumSize(513, 420);
    // Both default to plain-text message boxes titled like the window. They are public and may be
    // replaced; the connect click checks them for emptiness before calling.
    InfoBox = [this](const QString& Text) { ExecPlainTextBox(this, QMessageBox::Information, windowTitle(), Text); };
    WarningBox = [this](const QString& Text) { ExecPlainTextBox(this, QMessageBox::Warning, windowTitle(), Text); };
    lbDevices = new QListWidget(this);
    memoInfo = new QPlainTextEdit(this);
    memoInfo->setReadOnly(true);
    QFont Courier(QStringLiteral("Courier"));
    Courier.setStyleHint(QFont::Monospace);
    Courier.setPixelSize(9);
    memoInfo->setFont(Courier);
    cbCloseAfterConnect = new QCheckBox(QStringLiteral("Close dialog after successfull connect"), this);
    btnStartBroadcast = new QPushButton(QStringLiteral("Start broadcast"), this);
    btnStopBroadcast = new QPushButton(QStringLiteral("Cancel broadcast"), this);
    // The cancel buttons start disabled. Each loop enables its own; EndOfLoop or the connect click
    // disables it again.
    btnStopBroadcast->setEnabled(false);
    btnConnect = new QPushButton(QStringLiteral("Connect"), this);
    btnStopConnect = new QPushButton(QStringLiteral("Cancel connect"), this);
    btnStopConnect->setEnabled(false);
    btnDisconnect = new QPushButton(QStringLiteral("Disconnect"), this);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnDongleInfo = new QPushButton(QStringLiteral("Dongle"), this);
    btnRecorderRadioInfo = new QPushButton(QStringLiteral("Recorder-Radio"), this);
    lblProgress = new QLabel(this);
    lblProgress->hide();
    auto* Layout = new QGridLayout(this);
    Layout->addWidget(new QLabel(QStringLiteral("Select a device:"), this), 0, 0);
    // The list spans rows 1 to 6 beside the six upper buttons. The checkbox and progress label sit
    // under it, beside the two info buttons.
    Layout->addWidget(lbDevices, 1, 0, 6, 1);
    Layout->addWidget(btnStartBroadcast, 1, 1);
    Layout->addWidget(btnStopBroadcast, 2, 1);
    Layout->addWidget(btnConnect, 3, 1);
    Layout->addWidget(btnStopConnect, 4, 1);
    Layout->addWidget(btnDisconnect, 5, 1);
    Layout->addWidget(btnClose, 6, 1);
    Layout->addWidget(btnDongleInfo, 7, 1);
    Layout->addWidget(btnRecorderRadioInfo, 8, 1);
    Layout->addWidget(cbCloseAfterConnect, 7, 0);
    Layout->addWidget(lblProgress, 8, 0);
    Layout->addWidget(memoInfo, 9, 0, 1, 2);
    connect(btnStartBroadcast, &QPushButton::clicked, this, &TRadioWindow::btnStartBroadcastClick);
    connect(btnStopBroadcast, &QPushButton::clicked, this, &TRadioWindow::btnStopBroadcastClick);
    connect(btnConnect, &QPushButton::clicked, this, &TRadioWindow::btnConnectClick);
    connect(btnStopConnect, &QPushButton::clicked, this, &TRadioWindow::btnStopConnectClick);
    connect(btnDisconnect, &QPushButton::clicked, this, &TRadioWindow::btnDisconnectClick);
    // Close goes through accept and therefore through done, which refuses while a loop runs.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnDongleInfo, &QPushButton::clicked, this, &TRadioWindow::ShowDongleInfo);
    connect(btnRecorderRadioInfo, &QPushButton::clicked, this, &TRadioWindow::ShowRecorderRadioInfo);
    // A double-click while a loop runs would start a connect inside it: ignored then.
    connect(lbDevices, &QListWidget::itemDoubleClicked, this, [this] {
        if (!Busy())
            btnConnectClick();
    });
    // The buttons follow the selection and the link when they change; nothing looks in between.
    connect(lbDevices, &QListWidget::itemSelectionChanged, this, &TRadioWindow::UpdateButtons);
    connect(&Comm, &TfrmComm::ConnectionChanged, this, &TRadioWindow::UpdateButtons);
}

// True while either loop runs. The flags live in TfrmComm, not in the window.
bool TRadioWindow::Busy() const { return FComm.BroadcastBusy || FComm.ConnectBusy; }

int TRadioWindow::ElapsedSeconds(std::int64_t StartUs) const
{
    // Returns whole seconds, truncated: 1 999 999 µs elapsed gives 1.
    return static_cast<int>((FComm.Converter.Clock().NowUs() - StartUs) / 1000000);
}

void TRadioWindow::AddText(const std::string& Text)
{
    std::string Shown = Text;
    // Trailing CR and LF are stripped because appendPlainText starts its own line. So "ACK\r\n" is
    // shown as the single line "ACK", with no empty line after it.
    while (!Shown.empty() && (Shown.back() == '\n' || Shown.back() == '\r'))
        Shown.pop_back();
    memoInfo->appendPlainText(FromCodePage(Shown));
}

void TRadioWindow::showEvent(QShowEvent* Event)
{
    // The list is rebuilt from the stored ids at each show. With no settings file the checkbox
    // defaults to checked, as it does when the key is missing.
    lbDevices->clear();
    if (!FComm.SettingsFileName.isEmpty()) {
        const TMyIniFile Ini(FComm.SettingsFileName);
        cbCloseAfterConnect->setChecked(Ini.ReadBool(QStringLiteral("Setup"), QStringLiteral("CloseAfterConnect"), true));
    } else {
        cbCloseAfterConnect->setChecked(true);
    }
    lbDevices->addItems(ReadStoredRecorderIds(FComm.SettingsFileName));
    UpdateButtons();
    QDialog::showEvent(Event);
}

void TRadioWindow::done(int Result)
{
    if (Busy())
        return;  // a loop runs: only its cancel button ends it
    // The setting is saved only when there is a settings file. The ids are written back as listed,
    // including any the last broadcast found.
    if (!FComm.SettingsFileName.isEmpty()) {
        TMyIniFile Ini(FComm.SettingsFileName);
        Ini.WriteBool(QStringLiteral("Setup"), QStringLiteral("CloseAfterConnect"), cbCloseAfterConnect->isChecked());
    }
    QStringList Ids;
    for (int i = 0; i < lbDevices->count(); ++i)
        Ids.push_back(lbDevices->item(i)->text());
    WriteStoredRecorderIds(FComm.SettingsFileName, Ids);
    QDialog::done(Result);
}

void TRadioWindow::closeEvent(QCloseEvent* Event)
{
    // Closing from the title bar is refused while a loop runs, just as done refuses.
    if (Busy())
        Event->ignore();
    else
        QDialog::closeEvent(Event);
}

void TRadioWindow::UpdateButtons()
{
    // Disconnect and Close are updated at any time. The broadcast and connect buttons are left as
    // a running loop set them, so a selection change cannot re-enable them mid-loop.
    btnDisconnect->setEnabled(FComm.Converter.Connected() && FComm.IsRadio() && FComm.Linked());
    if (!Busy()) {
        btnStartBroadcast->setEnabled(FComm.IsRadio() && !FComm.Linked());
        // Connect needs a dongle, a selected id and no current link.
        btnConnect->setEnabled(FComm.IsRadio() && lbDevices->count() > 0 && SelectedRow(*lbDevices) >= 0 &&
                               !FComm.Linked());
    }
    btnClose->setEnabled(!Busy());
}

void TRadioWindow::EndOfLoop()
{
    // Shared by both loops. It also clears BroadcastBusy after a connect, where that flag is
    // already false.
    btnStopBroadcast->setEnabled(false);
    lblProgress->hide();
    FComm.BroadcastBusy = false;
    UpdateButtons();
    FComm.Converter.Clock().SleepMs(10);
}

void TRadioWindow::btnStartBroadcastClick()
{
    // Busy is set before UpdateButtons so the call leaves the loop's own button states alone;
    // Close still gets disabled.
    FComm.BroadcastBusy = true;
    FComm.BroadcastCancelled = false;
    const std::int64_t StartUs = FComm.Converter.Clock().NowUs();
    btnStartBroadcast->setEnabled(false);
    btnStopBroadcast->setEnabled(true);
    btnConnect->setEnabled(false);
    UpdateButtons();
    int Round = 0;
    TWaitCursor Cursor;
    lblProgress->setText(QStringLiteral("Broadcast in progress, %1 seconds to go...").arg(LoopSeconds));
    lblProgress->show();
    // Ids from earlier searches are dropped, so only this broadcast's finds are listed.
    lbDevices->clear();
    memoInfo->clear();
    std::string Reply;
    const int Started = FComm.StartBroadCast(Reply);
    AddText(Reply);
    if (Started == rcOk) {
        // Ids persists over the rounds and is passed to ReadBroadcastReply each time. Only the ids
        // it returns are appended to the list.
        std::vector<std::string> Ids;
        for (;;) {
            ++Round;
            if (FComm.DoBroadCast(Reply) == rcTimeout) {
                // A round without a reply only changes the label; the loop carries on.
                lblProgress->setText(QStringLiteral("Timeout..."));
            } else {
                AddText(Reply);
                for (const std::string& Id : ReadBroadcastReply(Reply, Ids))
                    lbDevices->addItem(FromCodePage(Id));
            }
            const int Elapsed = ElapsedSeconds(StartUs);
            // Events run here, after Elapsed is taken, so a cancel click is seen by the check just
            // below. For example, 45 s into round 12 the label shows "135 seconds to go... (12)".
            QCoreApplication::processEvents();
            lblProgress->setText(QStringLiteral("Broadcast in progress, %1 seconds to go... (%2)")
                                     .arg(LoopSeconds - Elapsed)
                                     .arg(Round));
            if (FComm.BroadcastCancelled || Elapsed >= LoopSeconds)
                break;
        }
        // EndBroadCast is sent only when StartBroadCast succeeded; EndOfLoop runs either way.
        FComm.EndBroadCast(Reply);
        AddText(Reply);
    }
    EndOfLoop();
}

void TRadioWindow::btnStopBroadcastClick() { FComm.BroadcastCancelled = true; }

void TRadioWindow::btnConnectClick()
{
    // Any existing radio link is dropped and the status blanked before the selection is checked,
    // so a click with no selection still disconnects.
    FComm.DisconnectRadio(false);
    FComm.ShowConnectionStatus(std::string(), QString(), QString(), -1, rtRM);
    const int Row = SelectedRow(*lbDevices);
    if (Row < 0)
        return;
    // Text that cannot be converted gives an empty id, which is still sent.
    const std::string Id = ToCodePage(lbDevices->item(Row)->text()).value_or(std::string());
    FComm.ConnectBusy = true;
    FComm.ConnectCancelled = false;
    bool Connected = false;
    const std::int64_t StartUs = FComm.Converter.Clock().NowUs();
    btnConnect->setEnabled(false);
    btnStopConnect->setEnabled(true);
    btnStartBroadcast->setEnabled(false);
    UpdateButtons();
    {
        TWaitCursor Cursor;
        lblProgress->setText(QStringLiteral("Connect in progress, %1 seconds to go...").arg(LoopSeconds));
        lblProgress->show();
        memoInfo->clear();
        std::string Reply;
        const int Started = FComm.StartRadioConnect(Reply);
        AddText(Reply);
        if (Started == rcOk) {
            int Count = 0;
            for (;;) {
                ++Count;
                if (FComm.DoRadioConnect(Id, Reply) == rcTimeout) {
                    lblProgress->setText(QStringLiteral("Timeout..."));
                } else {
                    AddText(Reply);
                    // Both checks are needed because "NACK" contains "ACK"; a "NACK" reply keeps
                    // the loop going.
                    if (Reply.find("ACK") != std::string::npos && Reply.find("NACK") == std::string::npos) {
                        const int Ended = FComm.EndRadioConnect(Reply);
                        AddText(Reply);
                        if (Ended == rcOk) {
                            AddText("Radio connected, try to connect to recorder...");
                            int Result = rcTimeout;
                            // Up to five tries are made. Only a timeout pauses 5 ms; other
                            // failures retry at once. Count is reused here and capped afterwards,
                            // so five failures show 5 rather than 6.
                            for (Count = 1; Count <= 5; ++Count) {
                                Result = FComm.GetConnection();
                                if (Result == rcOk)
                                    break;
                                if (Result == rcTimeout)
                                    FComm.Converter.Clock().SleepMs(5);
                            }
                            Count = std::min(Count, 5);
                            Connected = Result == rcOk;
                            AddText(Connected ? "Successfully connected" : "No answer from recorder!");
                        }
                        if (!Connected) {
                            // After a failed recorder connect the dongle is put back into connect
                            // mode, and the loop goes on.
                            FComm.StartRadioConnect(Reply);
                            AddText(Reply);
                        }
                    }
                }
                const int Elapsed = ElapsedSeconds(StartUs);
                QCoreApplication::processEvents();
                lblProgress->setText(QStringLiteral("Connect in progress, %1 seconds to go... (%2)")
                                         .arg(LoopSeconds - Elapsed)
                                         .arg(Count));
                if (FComm.ConnectCancelled || Connected || Elapsed >= LoopSeconds)
                    break;
            }
            // A successful connect has already ended connect mode inside the loop.
            if (!Connected) {
                FComm.EndRadioConnect(Reply);
                AddText(Reply);
            }
        }
        lblProgress->hide();
        // ConnectBusy is cleared before UpdateButtons so the call can re-enable Connect and Start
        // broadcast.
        FComm.ConnectBusy = false;
        UpdateButtons();
    }
    EndOfLoop();
    btnStopConnect->setEnabled(false);
    if (FComm.ConnectCancelled)
        return;  // a cancelled connect shows nothing and links nothing
    // Polling starts with cleared counters before Linked is set. If an old thread is still ending,
    // StartPing only queues a restart.
    if (Connected) {
        FComm.StartPing(true);
        FComm.SetLinked(true);
        if (cbCloseAfterConnect->isChecked())
            accept();
        else if (InfoBox)
            InfoBox(QStringLiteral("Succesfully connected."));
    } else if (WarningBox) {
        WarningBox(QStringLiteral("Could not connect."));
    }
}

void TRadioWindow::btnStopConnectClick() { FComm.ConnectCancelled = true; }

void TRadioWindow::btnDisconnectClick()
{
    // Also ends the link with the recorder, then blanks the status line.
    FComm.DisconnectRadio(false);
    FComm.ShowConnectionStatus(std::string(), QString(), QString(), -1, rtRM);
}

void TRadioWindow::ShowDongleInfo()
{
    memoInfo->clear();
    std::string Text;
    // The result code is ignored; whatever the call left in Text is shown.
    FComm.GetDongleInfo(Text);
    AddText(Text);
}

void TRadioWindow::ShowRecorderRadioInfo()
{
    memoInfo->clear();
    std::string Text;
    FComm.GetRecorderRadioInfo(Text);
    AddText(Text);
}

void TfrmComm::ShowRadioWindow(QWidget* Over)
{
    // Created once without a parent and kept between shows.
    if (!FRadioWindow)
        FRadioWindow = std::make_unique<TRadioWindow>(*this, nullptr);
    // For the show the window belongs to the caller's (or this link's owner), so that it is centred
    // on it and stays in front of it; between shows only this link holds it, and keeps its list.
    const Qt::WindowFlags Flags = FRadioWindow->windowFlags();
    FRadioWindow->setParent(Over ? Over : FDialogOwner, Flags);
    FRadioWindow->setWindowModality(Qt::ApplicationModal);
    FRadioWindow->exec();
    // Detached again after exec returns, so the window is not deleted along with the caller's
    // widget.
    FRadioWindow->setParent(nullptr, Flags);
}
