#include "project/dm_matrix_window_store.h"

#include "project/dm.h"

#include <algorithm>

bool TDMMatrixWindowStore::LocateDevice(int DeviceID)
{
    return DM.nxTDevices.Active() && DM.nxTDevices.Locate("ID", static_cast<std::int64_t>(DeviceID));
}

std::optional<TDeviceParams> TDMMatrixWindowStore::ReadDeviceParams(int DeviceID)
{
    if (!LocateDevice(DeviceID))
        return std::nullopt;
    const TDataSet& d = DM.nxTDevices;
    TDeviceParams p;
    p.USE = static_cast<int>(d.AsInteger("USE"));
    p.MAXAMP = d.AsFloat("MAXAMP");
    p.DIST = d.AsFloat("DIST");
    p.A = d.AsFloat("A");
    p.B = d.AsFloat("B");
    p.Y = d.AsFloat("Y");
    p.Z = d.AsFloat("Z");
    p.M = d.AsFloat("M");
    p.EOut = d.AsFloat("EOut");
    p.MAXBEND = d.AsFloat("MAXBEND");
    p.FACTOR = d.AsFloat("FACTOR");
    p.STRESS = d.AsFloat("STRESS");
    p.TEMP = d.AsFloat("TEMP");
    p.DOUT = d.AsFloat("DOUT");
    p.AREA = d.AsFloat("AREA");
    p.EI = d.AsFloat("EI");
    return p;
}

std::optional<TBundleParams> TDMMatrixWindowStore::ReadBundleParams(int DeviceID)
{
    if (!LocateDevice(DeviceID))
        return std::nullopt;
    const TDataSet& d = DM.nxTDevices;
    return TBundleParams{d.AsFloat("FORCE"), d.AsFloat("WEIGHT"), d.AsFloat("DIST"), d.AsFloat("SUBSPAN")};
}

TLayerRows TDMMatrixWindowStore::ReadDeviceLayers(int DeviceID)
{
    TLayerRows rows;
    if (!LocateDevice(DeviceID) || !DM.nxTLayers.Active())
        return rows;
    TDataSet& layers = DM.nxTLayers;
    for (layers.First(); !layers.Eof(); layers.Next())
        rows.push_back({static_cast<int>(std::clamp<std::int64_t>(layers.AsInteger("N"), 0, 255)),
                        layers.AsFloat("D"), layers.AsFloat("E")});
    return rows;
}

bool TDMMatrixWindowStore::MatrixBelongsToDevice(int MatrixID, int DeviceID)
{
    return LocateDevice(DeviceID) && DM.nxTMatrices.Active() &&
           DM.nxTMatrices.Locate("ID", static_cast<std::int64_t>(MatrixID));
}

void TDMMatrixWindowStore::WriteMatrix(int MatrixID, const TRecorderSetup& Setup, const TMatrixData& Matrix)
{
    TDataSet& matrices = DM.nxTMatrices;
    if (!matrices.Locate("ID", static_cast<std::int64_t>(MatrixID)))
        throw EDatabaseError("Measurement not found");
    if (!matrices.Editing())
        matrices.Edit();
    try {
        DM.WriteMatrixData(matrices, Setup, Matrix);
        matrices.Post();
    } catch (...) {
        matrices.Cancel();
        throw;
    }
}
