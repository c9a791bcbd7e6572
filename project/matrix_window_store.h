#pragma once
// What the matrix chart window needs of the open project: its own recorder's parameters, located by
// the window's device ID (never whatever devices row happens to be current), and the write-back of
// an edited matrix into its own row.
#include "project/lifetime_driver.h"
#include "project/database/row_id.h"
#include "records/kddata.h"

#include <optional>

// The bundle values of a devices row of the bundle program (empty fields read as 0).
struct TBundleParams {
    double FORCE = 0, WEIGHT = 0, DIST = 0, SUBSPAN = 0;
};

class TMatrixWindowStore {
public:
    virtual ~TMatrixWindowStore() = default;

    // The devices row with this ID, or nothing when it is gone. Database failures throw.
    virtual std::optional<TDeviceParams> ReadDeviceParams(TRowId DeviceID) = 0;
    virtual std::optional<TBundleParams> ReadBundleParams(TRowId DeviceID) = 0;
    // The layers rows of the device, innermost first, with the modulus of each row's material.
    virtual TLayerRows ReadDeviceLayers(TRowId DeviceID) = 0;
    // True when both rows exist, the matrices row belongs to the devices row and still holds the
    // measurement the window was opened with (same first and last measurement and count of
    // measurements), so that IDs handed out again after a discard are not taken for the old rows.
    // Throws EDamagedMeasurement when the stored row is damaged.
    virtual bool MatrixBelongsToDevice(TRowId MatrixID, TRowId DeviceID, const TMatrixData& Loaded) = 0;
    // Puts the matrices row into edit state (unless it is already editing), writes the two records
    // into its DATA blob and posts it, among the project's unsaved edits. Throws on failure.
    virtual void WriteMatrix(TRowId MatrixID, const TRecorderSetup& Setup, const TMatrixData& Matrix) = 0;
};
