/*
 * Runs the main window's measurement actions against a recorder link, the project data module and
 * dialog callbacks. Each load first checks that the project can be written, then wakes the
 * recorder and reads under a wait cursor. A nonzero result code becomes a result message;
 * otherwise the records go to Store, which appends rows, asks for descriptions and writes the
 * blob, or takes the rows back on failure. Open actions read a stored blob into the same working
 * records that loads fill and pass them to a chart callback. Deletes share one select-and-confirm
 * loop, and the recorder's time-history list is cached across loads until ResetTimeHistList clears
 * it.
 */
#include "shell/recorder/recorder_actions.h"

#include "comm/frm_comm.h"
#include "platform/screen/wait_cursor.h"
#include "records/code_page_text.h"
#include "records/shown_text.h"

#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

// Any answer other than Yes counts as no.
bool Ask(TUserPrompts& Prompts, const QString& Text)
{
    return Prompts.Question(Text, false) == TPromptAnswer::Yes;
}

}  // namespace

// Each link method forwards to the communication form and returns its result code; every caller
// here treats zero as success.
int TCommRecorderLink::GetSetup(TRecorderSetup& Setup) { return Comm.GetSetup(Setup); }
int TCommRecorderLink::GetDaten(TMatrixData& Matrix) { return Comm.GetDaten(Matrix); }
int TCommRecorderLink::GetTimeHistStat(std::uint16_t& Top, std::uint16_t& Bottom, std::uint32_t& Counter)
{
    return Comm.GetTimeHistStat(Top, Bottom, Counter);
}
int TCommRecorderLink::GetTimeHistList(std::uint16_t Top, std::uint16_t Bottom, std::uint16_t Capacity,
                                       TTimeHistStats& List)
{
    return Comm.GetTimeHistList(Top, Bottom, Capacity, List);
}
int TCommRecorderLink::SetTimeHistIndex(int Number) { return Comm.SetTimeHistIndex(Number); }
int TCommRecorderLink::GetTimeHistory(TTimeHistData& Data) { return Comm.GetTimeHistory(Data); }
int TCommRecorderLink::GetSlowTimeHistStat(std::uint16_t& Top, std::uint16_t& Bottom)
{
    return Comm.GetSlowTimeHistStat(Top, Bottom);
}
int TCommRecorderLink::GetSlowTimeHist(std::uint16_t Top, std::uint16_t Bottom, TSlowTimeHists& List,
                                       TDateTime& First, TDateTime& Last)
{
    return Comm.GetSlowTimeHist(Top, Bottom, List, First, Last);
}
// The retry statistic is the form's first error counter, read afresh on each call so progress text
// can follow it during a transfer.
int TCommRecorderLink::RetryCount() const { return Comm.ErrorCounters[0]; }

// The code is narrowed to 16 bits and passed on only when a result-message callback is set;
// without one nothing is shown.
void TRecorderActions::Show(int Code)
{
    if (Dialogs.ShowResultMessage)
        Dialogs.ShowResultMessage(static_cast<std::uint16_t>(Code));
}

bool TRecorderActions::ProjectTakesDownloads()
{
    // Asked before any traffic: a measurement read off the recorder must have a file to go to.
    if (DM.ProjectNotWritable().empty())
        return true;
    Prompts.Warning(QStringLiteral("Nothing was downloaded: this project cannot be saved.\r") +
                    QString::fromLocal8Bit(DM.ProjectNotWritable().c_str()) +
                    QStringLiteral(".\r\rSave the project under another name (\"Save as\") first."));
    return false;
}

// The exception text is converted from the local 8-bit encoding and shown after a fixed heading.
void TRecorderActions::StoreFailed(const std::exception& Error)
{
    Prompts.Error(QStringLiteral("The measurement could not be stored:\r") + QString::fromLocal8Bit(Error.what()));
}

// The damage text appears only when the read was not whole, and the same test gives the result, so
// callers simply stop on false.
bool TRecorderActions::OpenedWhole(const TBlobRead& Read)
{
    if (!Read.Whole())
        Prompts.Error(QString::fromStdString(DamagedMeasurementText(Read)));
    return Read.Whole();
}

void TRecorderActions::DescribeNewRecorder(const TStoredRows& Rows)
{
    ::DescribeNewRecorder(DM, Rows, {&Prompts, Dialogs.EditRecDesc, {}});
}

// Failures fall into two stages. If Add throws, no rows exist yet and nothing is taken back. Once
// Add has returned, a throw while describing the recorder, describing the measurement or writing
// the blob takes back the rows in Rows. A recorder new to the project is described even when the
// measurement already existed; then neither the description dialog nor the write runs, and the
// result is still true.
bool TRecorderActions::Store(TDataSet& Table, const std::function<TStoredRows()>& Add,
                             const std::function<bool()>& EditDescription,
                             const std::function<void(const TStoredRows&)>& Write, TStoredRows& Rows)
{
    try {
        Rows = Add();
    } catch (const std::exception& e) {
        StoreFailed(e);
        return false;
    }
    try {
        if (Rows.NewDevice)
            DescribeNewRecorder(Rows);
        if (!Rows.Exists) {
            DescribeMeasurement(DM, Table, Rows, {&Prompts, {}, EditDescription});
            Write(Rows);
        }
    } catch (const std::exception& e) {
        TakeBackStoredRows(DM, Table, Rows);
        StoreFailed(e);
        return false;
    }
    return true;
}

// Invalidates the cache key that PrepareTimeHistList checks, so its next call reads the list from
// the recorder again.
void TRecorderActions::ResetTimeHistList()
{
    TimeHistListValid = false;
    TimeHistListCount = 0;
    TimeHistListSerial.clear();
}

// ---- count matrices -----------------------------------------------------------------------------

void TRecorderActions::MatrixLoad(TMatrixLink& Link)
{
    if (!ProjectTakesDownloads())
        return;
    // The wait cursor is held in an optional so it can end before any message or chart appears,
    // not only at scope exit.
    std::optional<TWaitCursor> hourglass(std::in_place);
    int code = Link.WakeRecorder(false);
    if (code == 0) {
        // Each record is cleared just before its read, so fields the reply leaves alone keep
        // nothing from an earlier load or open. A failed wake or setup read skips the later reads.
        ClearSetupRecord(RecorderSetup);
        code = Link.GetSetup(RecorderSetup);
    }
    if (code == 0) {
        ClearMatrixRecord(MatrixData);
        code = Link.GetDaten(MatrixData);
    }
    hourglass.reset();
    if (code != 0) {
        Show(code);
        return;
    }
    // Only a complete read is stored; false tells AddMatrixRows that the data came from the
    // recorder, not from a file.
    StoreMatrix(false);
}

void TRecorderActions::MatrixImport(const QString& DocumentsFolder)
{
    // The documents folder is used only while ImportFolder is empty, so a folder set earlier is
    // kept.
    if (ImportFolder.isEmpty())
        ImportFolder = DocumentsFolder;
    const QString file = Prompts.OpenFileName(
        {QStringLiteral("Open"), QStringLiteral("TARVEN data file (*.vdt)"), QStringLiteral("vdt"), ImportFolder, {}});
    // A cancelled dialog gives an empty name, and nothing is imported.
    if (file.isEmpty())
        return;
    ClearSetupRecord(RecorderSetup);
    ClearMatrixRecord(MatrixData);
    // The callback fills both cleared records from the chosen file, whose name is passed in the
    // local 8-bit encoding.
    Dialogs.ImportOldDataFile(file.toLocal8Bit().toStdString(), RecorderSetup, MatrixData);
    StoreMatrix(true);
}

void TRecorderActions::StoreMatrix(bool Imported)
{
    TStoredRows rows;
    // The chart opens only after a successful store, with the serial number, device id and row id
    // that the store produced.
    if (!Store(
            DM.nxTMatrices, [&] { return AddMatrixRows(DM, RecorderSetup, MatrixData, Imported); }, Dialogs.EditMeasDesc,
            [&](const TStoredRows& Rows) { WriteMatrixBlob(DM, Rows, RecorderSetup, MatrixData); }, rows))
        return;
    if (Dialogs.OpenMatrixChart)
        Dialogs.OpenMatrixChart(RecorderSetup, MatrixData, rows.SerialNo, rows.DeviceID, rows.RowID);
}

void TRecorderActions::MatrixOpen()
{
    // After OK, the current rows of the device and matrix tables name the measurement that is read
    // and charted.
    if (!Dialogs.SelectMatrix(false))
        return;
    // A project without matrices has no row to open.
    if (DM.nxTMatrices.IsEmpty())
        return;
    ClearMatrixRecord(MatrixData);
    ClearSetupRecord(RecorderSetup);
    // A damaged blob shows its damage text and opens no chart.
    if (!OpenedWhole(DM.ReadMatrixData(DM.nxTMatrices, RecorderSetup, MatrixData)))
        return;
    if (Dialogs.OpenMatrixChart)
        Dialogs.OpenMatrixChart(RecorderSetup, MatrixData, DM.nxTDevices.AsString("SERIALNO"),
                                DM.nxTDevices.CurrentId(),
                                DM.nxTMatrices.CurrentId());
}

// The selection dialog reopens in delete mode after every deletion or refusal, until it returns
// false. With no device row at all, the dialog is simply asked again.
void TRecorderActions::DeleteLoop(TDataSet& Table, const std::function<bool(bool)>& Select, bool AllowDevice,
                                  const std::string& What)
{
    while (Select(true)) {
        try {
            if (DM.nxTDevices.IsEmpty())
                continue;
            const QString serial = ShownText(FromCodePage(DM.nxTDevices.AsString("SERIALNO")));
            // When the chosen recorder has no rows in Table, only a caller passing AllowDevice
            // offers to delete the recorder itself; the time-history deletes never do.
            if (Table.IsEmpty()) {
                if (AllowDevice && Ask(Prompts, "Delete recorder no. " + serial))
                    DM.nxTDevices.Delete();
                continue;
            }
            // The prompt names the row and the recorder, e.g. "Delete measurement no. 12 of
            // recorder no. " followed by the shown serial.
            if (Ask(Prompts, QString::fromStdString("Delete " + What + " no. " + std::to_string(Table.CurrentId()) +
                                                    " of recorder no. ") + serial))
                Table.Delete();
        } catch (const std::exception& e) {
            // An exception in one round is shown, and the loop goes on with the next selection.
            Prompts.Error(QString::fromLocal8Bit(e.what()));
        }
    }
}

void TRecorderActions::MatrixDelete()
{
    DeleteLoop(DM.nxTMatrices, Dialogs.SelectMatrix, true, "measurement");
}

// ---- time histories -----------------------------------------------------------------------------

bool TRecorderActions::PrepareTimeHistList(THistoryLink& Link)
{
    // The setup is read without being cleared first. Its serial number keys the cache, and its
    // NumOfTimeHists sizes the list read.
    std::optional<TWaitCursor> hourglass(std::in_place);
    std::uint16_t top = 0, bottom = 0;
    std::uint32_t counter = 0;
    int code = Link.WakeRecorder(false);
    if (code == 0)
        code = Link.GetSetup(RecorderSetup);
    if (code == 0)
        code = Link.GetTimeHistStat(top, bottom, counter);
    hourglass.reset();
    if (code != 0) {
        Show(code);
        return false;
    }
    // Top and bottom both zero stop the action with code 101, before any list is read.
    if (top == 0 && bottom == 0) {
        Show(101);
        return false;
    }
    const std::string serial = RecorderSetup.SerialNumber.str();
    // The cached list is reused only while it is valid and both the recorder's counter and serial
    // number match the values stored with it. A different recorder or a changed counter forces a
    // fresh read. A failed read leaves the old list and key untouched.
    if (!TimeHistListValid || counter != TimeHistListCount || serial != TimeHistListSerial) {
        hourglass.emplace();
        TTimeHistStats list;
        code = Link.GetTimeHistList(top, bottom, RecorderSetup.NumOfTimeHists, list);
        hourglass.reset();
        if (code != 0) {
            Show(code);
            return false;
        }
        TimeHistStats = std::move(list);
        TimeHistListCount = counter;
        TimeHistListSerial = serial;
        TimeHistListValid = true;
    }
    return true;
}

void TRecorderActions::LoadTimeHistory(THistoryLink& Link)
{
    if (!ProjectTakesDownloads() || !PrepareTimeHistList(Link))
        return;
    // The index is checked against the cached list, so -1 from Cancel or any out-of-range answer
    // ends the action.
    const int k = Dialogs.SelectRecorderTimeHist(TimeHistStats, RecorderSetup);
    if (k < 0 || k >= static_cast<int>(TimeHistStats.size()))
        return;
    // The chosen entry's date and maximum difference go into the record before the recorder read,
    // and its Number selects that history on the recorder.
    const TTimeHistStat entry = TimeHistStats[static_cast<std::size_t>(k)];
    TimeHistData.DateTime = entry.DateTime;
    TimeHistData.MaxDiff = entry.MaxDiff;

    std::optional<TWaitCursor> hourglass(std::in_place);
    // The recorder is woken again before the index is set. A failed index selection skips the
    // history read.
    int code = Link.WakeRecorder(false);
    if (code == 0)
        code = Link.SetTimeHistIndex(entry.Number);
    if (code == 0)
        code = Link.GetTimeHistory(TimeHistData);
    hourglass.reset();
    if (code != 0) {
        Show(code);
        return;
    }
    TStoredRows rows;
    // The chart receives only the new row id of the time-history table.
    if (!Store(
            DM.nxTTimeHist, [&] { return AddTimeHistRows(DM, RecorderSetup, TimeHistData); }, Dialogs.EditTimeHistDesc,
            [&](const TStoredRows& Rows) { WriteTimeHistBlob(DM, Rows, RecorderSetup, TimeHistData); }, rows))
        return;
    if (Dialogs.OpenTimeHistChart)
        Dialogs.OpenTimeHistChart(RecorderSetup, TimeHistData, rows.RowID);
}

void TRecorderActions::LoadAllTimeHists(THistoryLink& Link, TActionProgress& Progress)
{
    // Unlike single loads, each entry is stored without description dialogs. Only the first row
    // set that added a new recorder is kept in added, and that recorder is described once, after
    // the progress box has closed.
    if (!ProjectTakesDownloads() || !PrepareTimeHistList(Link))
        return;
    std::optional<TWaitCursor> hourglass(std::in_place);
    int code = Link.WakeRecorder(false);
    if (code != 0) {
        hourglass.reset();
        Show(code);
        return;
    }
    // The text is rebuilt on every use, so the status line shows the link's current retry count.
    const auto retries = [&] { return "Retries: " + std::to_string(Link.RetryCount()); };
    TStoredRows added;
    std::optional<std::runtime_error> failure;
    {
        // Closes the progress box when the block ends, whether the loop finishes, breaks or is
        // left by an exception.
        struct TCloser {
            TActionProgress& Box;
            ~TCloser() { Box.Close(); }
        } closer{Progress};
        Progress.Open("Load all time histories", retries(), "0%");
        const std::size_t n = TimeHistStats.size();
        // Messages are pumped inside the loop: it walks its own copy of the list.
        const TTimeHistStats list = TimeHistStats;
        for (std::size_t i = 0; i < n; ++i) {
            if (Progress.Cancelled())
                break;
            // The percent counts the entry about to be read: with n = 3 the loop shows 33%, 67%
            // and 100%. An empty list never enters the loop, so n is never zero in the division.
            const int percent = static_cast<int>(std::nearbyint(static_cast<double>(i + 1) / n * 100.0));
            Progress.SetDetail(std::to_string(percent) + "%");
            TimeHistData.DateTime = list[i].DateTime;
            TimeHistData.MaxDiff = list[i].MaxDiff;
            code = Link.SetTimeHistIndex(list[i].Number);
            Progress.SetStatus(retries());
            if (code == 0) {
                code = Link.GetTimeHistory(TimeHistData);
                Progress.SetStatus(retries());
            }
            // A link failure stops the whole run. Histories already stored stay stored, and the
            // code is shown after the box closes.
            if (code != 0)
                break;
            TStoredRows rows;
            try {
                rows = AddTimeHistRows(DM, RecorderSetup, TimeHistData);
                if (!rows.Exists)
                    WriteTimeHistBlob(DM, rows, RecorderSetup, TimeHistData);
            } catch (const std::exception& e) {
                // Rows are taken back only if AddTimeHistRows returned some (a nonzero RowID). The
                // message is kept in failure and code is zeroed, so only the store failure is
                // reported.
                if (rows.RowID != 0)
                    TakeBackStoredRows(DM, DM.nxTTimeHist, rows);
                failure.emplace(e.what());
                code = 0;
                break;
            }
            if (rows.NewDevice && !added.NewDevice)
                added = rows;
        }
    }
    hourglass.reset();
    if (failure)
        StoreFailed(*failure);
    if (code != 0)
        Show(code);
    if (added.NewDevice)
        DescribeNewRecorder(added);
}

void TRecorderActions::LoadSlowTimeHistory(THistoryLink& Link)
{
    if (!ProjectTakesDownloads())
        return;
    // A failed wake, setup read or status read skips the later steps; top and bottom both zero
    // become code 101.
    std::optional<TWaitCursor> hourglass(std::in_place);
    std::uint16_t top = 0, bottom = 0;
    int code = Link.WakeRecorder(false);
    if (code == 0) {
        ClearSetupRecord(RecorderSetup);
        code = Link.GetSetup(RecorderSetup);
    }
    if (code == 0)
        code = Link.GetSlowTimeHistStat(top, bottom);
    if (code == 0 && top == 0 && bottom == 0)
        code = 101;
    TDateTime first = 0, last = 0;
    if (code == 0) {
        SlowTimeHists.clear();
        // The link fills the emptied list and the first and last times. Cancel in the link's own
        // progress box comes back as a nonzero code and is shown like any other failure.
        code = Link.GetSlowTimeHist(top, bottom, SlowTimeHists, first, last);
    }
    hourglass.reset();
    if (code != 0) {
        Show(code);
        return;
    }
    TStoredRows rows;
    // The rows are stamped with Dialogs.Now() and with the first and last times the read returned.
    if (!Store(
            DM.nxTSlowTimeHist, [&] { return AddSlowTimeHistRows(DM, RecorderSetup, Dialogs.Now(), first, last); },
            Dialogs.EditSlowTimeHistDesc,
            [&](const TStoredRows& Rows) { WriteSlowTimeHistBlob(DM, Rows, RecorderSetup, SlowTimeHists); }, rows))
        return;
    if (Dialogs.OpenSlowTimeHistChart)
        Dialogs.OpenSlowTimeHistChart(RecorderSetup, SlowTimeHists, rows.RowID);
}

void TRecorderActions::TimeHistoryOpen()
{
    // Cancel, or an empty time-history table, ends the action before any record is cleared.
    if (!Dialogs.SelectTimeHist(false) || DM.nxTTimeHist.IsEmpty())
        return;
    ClearTimeHistRecord(TimeHistData);
    ClearSetupRecord(RecorderSetup);
    if (!OpenedWhole(DM.ReadTimeHistData(DM.nxTTimeHist, RecorderSetup, TimeHistData)))
        return;
    if (Dialogs.OpenTimeHistChart)
        Dialogs.OpenTimeHistChart(RecorderSetup, TimeHistData, DM.nxTTimeHist.CurrentId());
}

void TRecorderActions::SlowTimeHistoryOpen()
{
    if (!Dialogs.SelectSlowTimeHist(false) || DM.nxTSlowTimeHist.IsEmpty())
        return;
    ClearSetupRecord(RecorderSetup);
    SlowTimeHists.clear();
    if (!OpenedWhole(DM.ReadSlowTimeHistData(DM.nxTSlowTimeHist, RecorderSetup, SlowTimeHists)))
        return;
    if (Dialogs.OpenSlowTimeHistChart)
        Dialogs.OpenSlowTimeHistChart(RecorderSetup, SlowTimeHists, DM.nxTSlowTimeHist.CurrentId());
}

void TRecorderActions::TimeHistoryDelete()
{
    // The last argument names the kind of measurement in the delete prompt; false keeps the
    // recorder itself from being offered for deletion.
    DeleteLoop(DM.nxTTimeHist, Dialogs.SelectTimeHist, false, "vibration");
}

void TRecorderActions::SlowTimeHistoryDelete()
{
    DeleteLoop(DM.nxTSlowTimeHist, Dialogs.SelectSlowTimeHist, false, "Wind/Temperature");
}
