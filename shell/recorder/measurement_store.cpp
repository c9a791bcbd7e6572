/*
 * Stores a measurement in the project's tables. FindOrAddDevice finds or appends the recorder's
 * devices row, and AddMeasurementRow appends the measurement row under it. Each Add function
 * returns a TStoredRows whose IDs let later calls find exactly those rows again. PositionStoredRow
 * moves the devices table and then the measurement table back to those IDs before every
 * description dialog and blob write, and it throws when a row is gone. A failed append takes back
 * what this store had added and rethrows the original error; TakeBackStoredRows does the same for
 * a step that fails later.
 */
#include "shell/recorder/measurement_store.h"

#include "project/charts/time_hist_calc.h"
#include "records/code_page.h"
#include "records/code_page_text.h"
#include "records/shown_text.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Scans from the first row and stops on the first match, leaving the table on that row; without a
// match the table is left at Eof.
bool LocateBy(TDataSet& Table, const std::function<bool(TDataSet&)>& Match)
{
    Table.First();
    while (!Table.Eof()) {
        if (Match(Table))
            return true;
        Table.Next();
    }
    return false;
}

// Best effort: removes a row this store appended; the error that led here is the one to report.
void TakeBack(TDataSet& Table, std::int64_t Id)
{
    try {
        // An edit left open by the failure is cancelled before the row is looked up by ID. Id 0
        // means no row was appended, so only that cancel happens. Exceptions are swallowed so that
        // the caller's rethrow reports the first error.
        if (Table.Editing())
            Table.Cancel();
        if (Id != 0 && Table.Locate("ID", Id))
            Table.Delete();
    } catch (const std::exception&) {
    }
}

// Appends a row (posted at once with its new-record values), then sets its fields and posts again.
// Returns its ID; on a failure the row is taken back and the error thrown.
std::int64_t AppendRow(TDataSet& Table, const std::function<void(TDataSet&)>& SetFields)
{
    std::int64_t id = 0;
    try {
        Table.Append();
        // Append is expected to post the row at once; a table still editing means the new row was
        // not stored, so no ID is read from it.
        if (Table.Editing())
            throw EDatabaseError("The new row of " + Table.TableName + " was not stored");
        // The ID is taken before Edit so that a failure in SetFields or Post can still find and
        // delete the row.
        id = Table.CurrentId();
        Table.Edit();
        SetFields(Table);
        Table.Post();
        return id;
    } catch (...) {
        TakeBack(Table, id);
        throw;
    }
}

TStoredRows FindOrAddDevice(TDM& DM, const TRecorderSetup& Setup, bool Imported)
{
    TStoredRows rows;
    rows.SerialNo = Setup.SerialNumber.str();
    // A known serial number reuses its row; NewDevice stays false, so no take-back removes a
    // recorder the project already had.
    if (LocateDevice(DM, rows.SerialNo)) {
        rows.DeviceID = DM.nxTDevices.CurrentId();
        return rows;
    }
    const std::string model = RecorderModel(Setup, Imported);
    rows.DeviceID = AppendRow(DM.nxTDevices, [&](TDataSet& t) {
        t.SetValue("MODEL", model);
        t.SetValue("SERIALNO", rows.SerialNo);
    });
    rows.NewDevice = true;
    return rows;
}

// Appends the measurement row under the recorder; a new recorder goes again when that fails.
void AddMeasurementRow(TDM& DM, TDataSet& Table, TStoredRows& Rows, const std::function<void(TDataSet&)>& SetFields)
{
    try {
        // RowID 0 makes PositionStoredRow move only the devices table to this recorder, because
        // the measurement row does not exist yet.
        PositionStoredRow(DM, Table, {Rows.NewDevice, false, Rows.DeviceID, 0, Rows.SerialNo});
        Rows.RowID = AppendRow(Table, SetFields);
    } catch (...) {
        if (Rows.NewDevice)
            TakeBack(DM.nxTDevices, Rows.DeviceID);
        throw;
    }
}

// OK posts the row if it is being edited; anything else cancels that edit.
void FinishEdit(TDataSet& Table, bool Ok)
{
    // Nothing to post or cancel when the row is not in edit.
    if (!Table.Editing())
        return;
    if (Ok)
        Table.Post();
    else
        Table.Cancel();
}

}  // namespace

bool LocateDevice(TDM& DM, const std::string& Serial)
{
    return LocateBy(DM.nxTDevices, [&](TDataSet& t) { return t.AsString("SERIALNO") == Serial; });
}

bool TimeHistExists(TDM& DM, std::int64_t DeviceID, TDateTime Date)
{
    return LocateBy(DM.nxTTimeHist, [&](TDataSet& t) {
        // DATE is compared exactly, so a date that differs by any fraction of a day counts as
        // another time history.
        return t.AsInteger("DEVICEID") == DeviceID && !t.IsNull("DATE") && t.AsFloat("DATE") == Date;
    });
}

std::string RecorderModel(const TRecorderSetup& Setup, bool Imported)
{
    if (Imported)
        return "KD200";
    const std::string product = Setup.ProductCode.str();
    return product.empty() ? "KD300" : "KD300-" + product;
}

std::optional<std::uint16_t> StoredMaxDiff(const TRecorderSetup& Setup, std::uint16_t MaxDiff)
{
    // Default scale: 2000/832 per raw step, so a raw 416 gives 1000.
    double value = MaxDiff * 2000.0 / 832.0;
    // FastChannel 4 uses the slope between calibration points 0 and 2 instead. For example, values
    // 0 and 100 at bits 0 and 50 give 2 per step, so a raw 10 gives 20; fabs drops the slope's
    // sign.
    if (Setup.FastChannel == 4) {
        const double bits = static_cast<double>(Setup.BridgeKalibBits[2]) - Setup.BridgeKalibBits[0];
        if (bits == 0)
            return std::nullopt;
        value = std::fabs((static_cast<double>(Setup.BridgeKalibValue[2]) - Setup.BridgeKalibValue[0]) / bits) * MaxDiff;
    }
    // Converting NaN to an integer is undefined behaviour, so it is stored as nothing, like a
    // missing slope.
    if (std::isnan(value))
        return std::nullopt;
    // Rounds halves to even under the default rounding mode, then clamps, so 70000.4 stores 65535
    // and a negative value stores 0.
    value = std::nearbyint(value);
    return static_cast<std::uint16_t>(std::clamp(value, 0.0, 65535.0));
}

double StoredWind(const TRecorderSetup& Setup, std::uint16_t WindRaw)
{
    double wind = 0;
    return WindSpeed(Setup, WindRaw, wind) ? wind : 0.0;
}

TStoredRows AddMatrixRows(TDM& DM, const TRecorderSetup& Setup, const TMatrixData& Matrix, bool Imported)
{
    TStoredRows rows = FindOrAddDevice(DM, Setup, Imported);
    AddMeasurementRow(DM, DM.nxTMatrices, rows, [&](TDataSet& t) {
        t.SetValue("BEGIN", Matrix.FirstMeas);
        t.SetValue("END", Matrix.LastMeas);
    });
    return rows;
}

TStoredRows AddTimeHistRows(TDM& DM, const TRecorderSetup& Setup, const TTimeHistData& Data)
{
    TStoredRows rows = FindOrAddDevice(DM, Setup, false);
    // A new recorder cannot have a time history yet, so the lookup is skipped. A found row stays
    // current and its ID is returned with nothing appended; Exists makes TakeBackStoredRows leave
    // that row alone.
    if (!rows.NewDevice && TimeHistExists(DM, rows.DeviceID, Data.DateTime)) {
        rows.Exists = true;
        rows.RowID = DM.nxTTimeHist.CurrentId();
        return rows;
    }
    const std::optional<std::uint16_t> maxDiff = StoredMaxDiff(Setup, Data.MaxDiff);
    AddMeasurementRow(DM, DM.nxTTimeHist, rows, [&](TDataSet& t) {
        t.SetValue("DATE", Data.DateTime);
        t.SetValue("MAXDIFF", maxDiff ? TValue{std::int64_t{*maxDiff}} : TValue{});
        t.SetValue("WIND", StoredWind(Setup, Data.WindRaw));
        t.SetValue("TEMP", static_cast<double>(Data.Temperature));
    });
    // Positioning makes the devices table current on this new recorder before its DESC is set.
    if (rows.NewDevice) {
        try {
            PositionStoredRow(DM, DM.nxTTimeHist, rows);
            DM.nxTDevices.Edit();
            DM.nxTDevices.SetValue("DESC", "Recorder No. " + rows.SerialNo);
            DM.nxTDevices.Post();
        } catch (...) {
            // Cancels an open devices edit, then deletes the time history row before the recorder
            // row it belongs to.
            TakeBack(DM.nxTDevices, 0);
            TakeBack(DM.nxTTimeHist, rows.RowID);
            TakeBack(DM.nxTDevices, rows.DeviceID);
            throw;
        }
    }
    return rows;
}

TStoredRows AddSlowTimeHistRows(TDM& DM, const TRecorderSetup& Setup, TDateTime Now, TDateTime First,
                                TDateTime Last)
{
    TStoredRows rows = FindOrAddDevice(DM, Setup, false);
    // Unlike AddTimeHistRows, no existing row is looked for; every call appends.
    AddMeasurementRow(DM, DM.nxTSlowTimeHist, rows, [&](TDataSet& t) {
        t.SetValue("DATE", Now);
        t.SetValue("FIRST", First);
        t.SetValue("LAST", Last);
    });
    return rows;
}

void PositionStoredRow(TDM& DM, TDataSet& Table, const TStoredRows& Rows)
{
    // The recorder is made current first because the measurement table holds the current
    // recorder's rows. The CurrentId checks avoid a search when the row is already current.
    if (DM.nxTDevices.CurrentId() != Rows.DeviceID && !DM.nxTDevices.Locate("ID", Rows.DeviceID))
        throw EDatabaseError("Recorder no. " + ShownBytes(CodePageToUtf8(Rows.SerialNo), MaxShownValue) +
                             " is no longer in the project");
    if (Rows.RowID != 0 && Table.CurrentId() != Rows.RowID && !Table.Locate("ID", Rows.RowID))
        throw EDatabaseError("Measurement no. " + std::to_string(Rows.RowID) + " is no longer in the project");
}

void TakeBackStoredRows(TDM& DM, TDataSet& Table, const TStoredRows& Rows)
{
    // A row found rather than appended predates this store and is kept.
    if (Rows.Exists)
        return;
    TakeBack(DM.nxTDevices, 0);
    try {
        // Once the recorder is gone, nothing under it can be reached, so the take-back stops.
        PositionStoredRow(DM, Table, {Rows.NewDevice, false, Rows.DeviceID, 0, Rows.SerialNo});
    } catch (const std::exception&) {
        return;
    }
    TakeBack(Table, Rows.RowID);
    if (Rows.NewDevice)
        TakeBack(DM.nxTDevices, Rows.DeviceID);
}

void DescribeNewRecorder(TDM& DM, const TStoredRows& Rows, const TDescribeDialogs& Dialogs)
{
    // Prompts may be null, which skips the box.
    if (Dialogs.Prompts)
        Dialogs.Prompts->Information(QStringLiteral("Recorder No. ") + ShownText(FromCodePage(Rows.SerialNo)) +
                                     QStringLiteral(" was added to the database"));
    PositionStoredRow(DM, DM.nxTDevices, {Rows.NewDevice, false, Rows.DeviceID, 0, Rows.SerialNo});
    // A missing dialog counts as Cancel. FinishEdit acts only if the dialog left the row in edit.
    const bool ok = Dialogs.EditRecorderDescription ? Dialogs.EditRecorderDescription() : false;
    FinishEdit(DM.nxTDevices, ok);
}

void DescribeMeasurement(TDM& DM, TDataSet& Table, const TStoredRows& Rows, const TDescribeDialogs& Dialogs)
{
    PositionStoredRow(DM, Table, Rows);
    const bool ok = Dialogs.EditMeasurementDescription ? Dialogs.EditMeasurementDescription() : false;
    FinishEdit(Table, ok);
}

namespace {

void WriteBlob(TDM& DM, TDataSet& Table, const TStoredRows& Rows, const std::function<void()>& Write)
{
    PositionStoredRow(DM, Table, Rows);
    // Edit stays outside the try: if Edit itself throws, there is no edit to cancel. A failed
    // write cancels the edit, so no half-written blob is posted.
    Table.Edit();
    try {
        Write();
        Table.Post();
    } catch (...) {
        Table.Cancel();
        throw;
    }
}

}  // namespace

void WriteMatrixBlob(TDM& DM, const TStoredRows& Rows, const TRecorderSetup& Setup, const TMatrixData& Matrix)
{
    WriteBlob(DM, DM.nxTMatrices, Rows, [&] { DM.WriteMatrixData(DM.nxTMatrices, Setup, Matrix); });
}

void WriteTimeHistBlob(TDM& DM, const TStoredRows& Rows, const TRecorderSetup& Setup, const TTimeHistData& Data)
{
    WriteBlob(DM, DM.nxTTimeHist, Rows, [&] { DM.WriteTimeHistData(DM.nxTTimeHist, Setup, Data); });
}

void WriteSlowTimeHistBlob(TDM& DM, const TStoredRows& Rows, const TRecorderSetup& Setup,
                           const TSlowTimeHists& Entries)
{
    WriteBlob(DM, DM.nxTSlowTimeHist, Rows, [&] { DM.WriteSlowTimeHistData(DM.nxTSlowTimeHist, Setup, Entries); });
}
