// The main window's measurement commands: the wiring of TRecorderActions to the window's dialogs,
// chart windows and recorder link, and the matrix handlers.
#include "comm/frm_comm.h"
#include "project/charts/frm_child_slow_time_hist.h"
#include "project/charts/frm_child_time_hist.h"
#include "project/dialogs/frm_description_dialogs.h"
#include "shell/recorder/frm_sel_time_hist.h"
#include "project/dialogs/frm_select_matrix.h"
#include "project/dialogs/frm_select_slow_time_hist.h"
#include "project/dialogs/frm_select_time_hist.h"
#include "shell/main_window/frm_main.h"
#include "shell/recorder/main_link.h"
#include "shell/recorder/recorder_actions.h"
#include "shell/widgets/date_time_edits.h"
#include "variant/ql2_import.h"

#include <QPushButton>

namespace {

// The selection dialog, retitled for deleting ("Delete" and "Close") when asked; true for OK.
template <typename TDialog>
bool RunSelection(TDM& DM, QWidget* Parent, bool Delete, const char* DeleteCaption)
{
    // The dialog is built on DM with Parent as owner. When Delete is set, its title becomes
    // DeleteCaption and its buttons read Delete and Close. The result is true only when the dialog
    // is accepted.
    TDialog dialog(DM, Parent);
    if (Delete) {
        dialog.setWindowTitle(QString::fromLatin1(DeleteCaption));
        dialog.OKButton->setText(QStringLiteral("Delete"));
        dialog.CancelButton->setText(QStringLiteral("Close"));
    }
    return dialog.exec() == QDialog::Accepted;
}

template <typename TDialog, typename... TArgs>
bool RunDescription(QWidget* Parent, TArgs&... Args)
{
    // The arguments come before the parent: RunDescription<TfrmEditRecDesc>(this, DM, Prompts())
    // builds TfrmEditRecDesc(DM, Prompts(), this).
    TDialog dialog(Args..., Parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

// Every callback captures this, and DM or Comm by reference. The window, DM and Comm must
// therefore outlive the returned set and the TRecorderActions that holds it.
TActionDialogs TfrmMain::MakeActionDialogs(TDM& DM, TfrmComm& Comm)
{
    TActionDialogs d;
    d.ShowResultMessage = [this](std::uint16_t Code) { ShowResultMessage(Code); };
    d.EditRecDesc = [this, &DM] { return RunDescription<TfrmEditRecDesc>(this, DM, Prompts()); };
    d.EditMeasDesc = [this, &DM] { return RunDescription<TfrmEditMeasDesc>(this, DM); };
    d.EditTimeHistDesc = [this, &DM] { return RunDescription<TfrmEditTimeHistDesc>(this, DM); };
    d.EditSlowTimeHistDesc = [this, &DM] { return RunDescription<TfrmEditSlowTimeHistDesc>(this, DM); };
    d.SelectMatrix = [this, &DM](bool Delete) {
        return RunSelection<TfrmSelectMatrix>(DM, this, Delete, "Delete measurement result");
    };
    d.SelectTimeHist = [this, &DM](bool Delete) {
        return RunSelection<TfrmSelectTimeHist>(DM, this, Delete, "Delete vibration");
    };
    d.SelectSlowTimeHist = [this, &DM](bool Delete) {
        return RunSelection<TfrmSelectSlowTimeHist>(DM, this, Delete, "Delete Wind/Temperature");
    };
    d.SelectRecorderTimeHist = [this, &Comm](TTimeHistStats& Stats, const TRecorderSetup& Setup) {
        // The index is set first. A nonzero code from that step is returned without reading the
        // history; otherwise the result is GetTimeHistory's code.
        const auto fetch = [&Comm](std::uint16_t Number, TTimeHistData& Data) {
            const int code = Comm.SetTimeHistIndex(Number);
            return code != 0 ? code : Comm.GetTimeHistory(Data);
        };
        TfrmSelTimeHist dialog(Stats, Setup, SettingsFile(), fetch, this);
        // -1 means the selection was cancelled; any other value is the dialog's selected index.
        return dialog.exec() == QDialog::Accepted ? dialog.SelectedIndex() : -1;
    };
    d.OpenMatrixChart = [this](const TRecorderSetup& Setup, const TMatrixData& Matrix, const std::string& SerialNo,
                               TRowId DeviceID, TRowId MatrixID) {
        // ConnectProjectCommands fills CreateMatrixChart; while it is empty, a loaded matrix opens
        // no window.
        if (CreateMatrixChart)
            CreateMatrixChart(Setup, Matrix, SerialNo, DeviceID, MatrixID);
    };
    d.OpenTimeHistChart = [this](const TRecorderSetup& Setup, const TTimeHistData& Data, TRowId MeasNo) {
        ShowChartWindow(new TfrmChildTimeHist(Setup, Data, MeasNo));
    };
    d.OpenSlowTimeHistChart = [this](const TRecorderSetup& Setup, const TSlowTimeHists& Entries, TRowId MeasNo) {
        ShowChartWindow(new TfrmChildSlowTimeHist(Setup, Entries, MeasNo));
    };
    // Now is the plain NowDays function, not a call on the window.
    d.Now = NowDays;
    d.ImportOldDataFile = [this](const std::string& FileName, TRecorderSetup& Setup, TMatrixData& Matrix) {
        ImportOldDataFileOf(Variant, FileName, Setup, Matrix);
    };
    return d;
}

void TfrmMain::ConnectRecorderActions(TDM& DM, TfrmComm& Comm)
{
    // The form is kept for the firmware upload, which talks to it directly instead of going
    // through FRecorderLink.
    FActionComm = &Comm;
    FRecorderActions = std::make_shared<TRecorderActions>(DM, Prompts(), MakeActionDialogs(DM, Comm));
    // The link wakes the recorder through the window's WakeRecorder and passes on whether any
    // recorder type is accepted.
    FRecorderLink = std::make_shared<TCommRecorderLink>(Comm, [this](bool AllowAnyType) { return WakeRecorder(AllowAnyType); });
    // Each command name is bound to its handler. The load and firmware handlers wrap their work in
    // TBusy; the open, delete and import handlers do not.
    OnCommand(QStringLiteral("MatrixLoadClick"), [this] { MatrixLoadClick(); });
    OnCommand(QStringLiteral("MatrixOpenClick"), [this] { MatrixOpenClick(); });
    OnCommand(QStringLiteral("MatrixDeleteClick"), [this] { MatrixDeleteClick(); });
    OnCommand(QStringLiteral("ImportClick"), [this] { ImportClick(); });
    OnCommand(QStringLiteral("TimehistoryOpenClick"), [this] { TimehistoryOpenClick(); });
    OnCommand(QStringLiteral("TimehistoryDeleteClick"), [this] { TimehistoryDeleteClick(); });
    OnCommand(QStringLiteral("OpenSlowTimehistoryClick"), [this] { OpenSlowTimehistoryClick(); });
    OnCommand(QStringLiteral("DeleteSlowTimehistoryClick"), [this] { DeleteSlowTimehistoryClick(); });
    OnCommand(QStringLiteral("LoadTimeHistoryClick"), [this] { LoadTimeHistoryClick(); });
    OnCommand(QStringLiteral("LoadAllTimeHistsClick"), [this] { LoadAllTimeHistsClick(); });
    OnCommand(QStringLiteral("LoadSlowTimehistoryClick"), [this] { LoadSlowTimehistoryClick(); });
    OnCommand(QStringLiteral("FirmwareUpgradeClick"), [this] { FirmwareUpgradeClick(); });
    // A connect or disconnect may bring another recorder: its time-history list is read afresh.
    connect(this, &TfrmMain::MainActionsUpdated, this, [this] {
        // The list is reset only when the linked state flips. An update that finds the link still
        // up, or still down, keeps the list, while a connect after a disconnect, or the reverse,
        // reads it afresh.
        const bool linked = Link() && Link()->Linked();
        if (linked != FActionsLinked)
            FRecorderActions->ResetTimeHistList();
        FActionsLinked = linked;
    });
}

void TfrmMain::MatrixLoadClick()
{
    // The load talks to the recorder, so TBusy holds any close asked for meanwhile until the load
    // returns.
    TBusy busy(*this);
    FRecorderActions->MatrixLoad(*FRecorderLink);
}

void TfrmMain::MatrixOpenClick()
{
    FRecorderActions->MatrixOpen();
}

void TfrmMain::MatrixDeleteClick()
{
    FRecorderActions->MatrixDelete();
}

void TfrmMain::ImportClick()
{
    FRecorderActions->MatrixImport(DocumentsFolder);
}
