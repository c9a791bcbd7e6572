#pragma once
// The matrix chart window's access to the open project through the data module's tables.
#include "project/matrix_window_store.h"

class TDataSet;
class TDM;

// The rows the layers table shows (the current recorder's), innermost first, with the modulus of
// each row's material (NoMaterialModulus when the row has none), without moving the table.
TLayerRows LayerRowsOf(const TDataSet& Layers);

class TDMMatrixWindowStore : public TMatrixWindowStore {
public:
    explicit TDMMatrixWindowStore(TDM& DM) : DM(DM) {}

    // Each locates the devices row by its ID, which also moves the devices table there.
    std::optional<TDeviceParams> ReadDeviceParams(TRowId DeviceID) override;
    std::optional<TBundleParams> ReadBundleParams(TRowId DeviceID) override;
    TLayerRows ReadDeviceLayers(TRowId DeviceID) override;
    bool MatrixBelongsToDevice(TRowId MatrixID, TRowId DeviceID, const TMatrixData& Loaded) override;
    void WriteMatrix(TRowId MatrixID, const TRecorderSetup& Setup, const TMatrixData& Matrix) override;

private:
    bool LocateDevice(TRowId DeviceID);

    TDM& DM;
};
