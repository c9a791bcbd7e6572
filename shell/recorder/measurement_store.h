#pragma once
// Storing a downloaded or imported measurement in the open project: its recorder looked up by serial
// number and added when new, the measurement's row appended under it, the description dialogs, the
// DATA blob. Every change is one of the project's unsaved edits. A row that cannot be appended
// ends the store with its error and takes back the rows this store had added, so that no blob is
// ever written into some other row that happens to be current.
#include "project/dm.h"
#include "project/user_prompts.h"
#include "records/kddata.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Moves the devices table to the row with this serial number (exact, case-sensitive); false with the
// table at its end.
bool LocateDevice(TDM& DM, const std::string& Serial);
// Moves the timehist table (the current recorder's rows) to the row of this device and date.
bool TimeHistExists(TDM& DM, std::int64_t DeviceID, TDateTime Date);

// MODEL of a recorder new to the project.
std::string RecorderModel(const TRecorderSetup& Setup, bool Imported);
// MAXDIFF of a timehist row: µm, or the calibrated unit on a bridge amplifier, rounded and held to
// 16 bits; nothing when equal calibration points give no slope.
std::optional<std::uint16_t> StoredMaxDiff(const TRecorderSetup& Setup, std::uint16_t MaxDiff);
// WIND of a timehist row in m/s; 0 without a wind sensor.
double StoredWind(const TRecorderSetup& Setup, std::uint16_t WindRaw);

// The rows a store wrote or found.
struct TStoredRows {
    bool NewDevice = false;
    bool Exists = false;  // a time history of this recorder and date was already stored
    std::int64_t DeviceID = 0;
    std::int64_t RowID = 0;  // the measurement's row
    std::string SerialNo;
};

// Each appends (and posts) the recorder's devices row when it is new and the measurement's row; on a
// failure the rows appended here are taken back and the error is thrown.
TStoredRows AddMatrixRows(TDM& DM, const TRecorderSetup& Setup, const TMatrixData& Matrix, bool Imported);
// A time history already stored for this recorder and date is found (Exists), not stored again.
TStoredRows AddTimeHistRows(TDM& DM, const TRecorderSetup& Setup, const TTimeHistData& Data);
TStoredRows AddSlowTimeHistRows(TDM& DM, const TRecorderSetup& Setup, TDateTime Now, TDateTime First,
                                TDateTime Last);

// Answers of the dialogs that describe what was stored; true for OK.
struct TDescribeDialogs {
    TUserPrompts* Prompts = nullptr;                  // the "was added" box
    std::function<bool()> EditRecorderDescription;    // on the current devices row
    std::function<bool()> EditMeasurementDescription; // on the current measurement row
};

// The "was added" box and the recorder description dialog on the recorder's row: OK posts the row,
// anything else cancels its edit.
void DescribeNewRecorder(TDM& DM, const TStoredRows& Rows, const TDescribeDialogs& Dialogs);
// The measurement description dialog on the measurement's row of Table, with the same OK rule.
void DescribeMeasurement(TDM& DM, TDataSet& Table, const TStoredRows& Rows, const TDescribeDialogs& Dialogs);

// Writes the records into the DATA blob of exactly the stored row and posts it; throws when that row
// is gone.
void WriteMatrixBlob(TDM& DM, const TStoredRows& Rows, const TRecorderSetup& Setup, const TMatrixData& Matrix);
void WriteTimeHistBlob(TDM& DM, const TStoredRows& Rows, const TRecorderSetup& Setup, const TTimeHistData& Data);
void WriteSlowTimeHistBlob(TDM& DM, const TStoredRows& Rows, const TRecorderSetup& Setup,
                           const TSlowTimeHists& Entries);

// Takes back the measurement row and, when this store added it, the recorder's row; best effort, for
// a store that failed after its rows were appended.
void TakeBackStoredRows(TDM& DM, TDataSet& Table, const TStoredRows& Rows);

// Makes the measurement row of Table current: the recorder by DeviceID, then the row by RowID.
// Throws when either is gone.
void PositionStoredRow(TDM& DM, TDataSet& Table, const TStoredRows& Rows);
