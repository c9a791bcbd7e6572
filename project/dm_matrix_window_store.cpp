#include "project/dm_matrix_window_store.h"

#include "project/dm.h"

#include <algorithm>

namespace {

double NumberOf(const TValue& Value)
{
    if (const auto* d = std::get_if<double>(&Value))
        return *d;
    if (const auto* i = std::get_if<std::int64_t>(&Value))
        return static_cast<double>(*i);
    return 0;
}

int ColumnOf(const TDataSet& Set, const std::string& Field)
{
    const std::vector<std::string> names = Set.FieldNames();
    const auto it = std::find(names.begin(), names.end(), Field);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

}  // namespace

TLayerRows LayerRowsOf(const TDataSet& Layers)
{
    const int n = ColumnOf(Layers, "N"), d = ColumnOf(Layers, "D"), e = ColumnOf(Layers, "E");
    TLayerRows rows;
    for (int r = 0; r < Layers.RecordCount(); ++r) {
        const TValue modulus = Layers.RowValue(r, e);
        rows.push_back({static_cast<int>(std::clamp(NumberOf(Layers.RowValue(r, n)), 0.0, 255.0)),
                        NumberOf(Layers.RowValue(r, d)), IsNull(modulus) ? NoMaterialModulus : NumberOf(modulus)});
    }
    return rows;
}

bool TDMMatrixWindowStore::LocateDevice(TRowId DeviceID)
{
    return DM.nxTDevices.Active() && DM.nxTDevices.Locate("ID", DeviceID);
}

std::optional<TDeviceParams> TDMMatrixWindowStore::ReadDeviceParams(TRowId DeviceID)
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

std::optional<TBundleParams> TDMMatrixWindowStore::ReadBundleParams(TRowId DeviceID)
{
    if (!LocateDevice(DeviceID))
        return std::nullopt;
    const TDataSet& d = DM.nxTDevices;
    return TBundleParams{d.AsFloat("FORCE"), d.AsFloat("WEIGHT"), d.AsFloat("DIST"), d.AsFloat("SUBSPAN")};
}

TLayerRows TDMMatrixWindowStore::ReadDeviceLayers(TRowId DeviceID)
{
    if (!LocateDevice(DeviceID) || !DM.nxTLayers.Active())
        return {};
    return LayerRowsOf(DM.nxTLayers);
}

bool TDMMatrixWindowStore::MatrixBelongsToDevice(TRowId MatrixID, TRowId DeviceID, const TMatrixData& Loaded)
{
    if (!LocateDevice(DeviceID) || !DM.nxTMatrices.Active() ||
        !DM.nxTMatrices.Locate("ID", MatrixID))
        return false;
    TRecorderSetup setup;
    TMatrixData stored;
    const TBlobRead read = DM.ReadMatrixData(DM.nxTMatrices, setup, stored);
    if (!read.Whole())
        throw EDamagedMeasurement(read);
    return stored.FirstMeas == Loaded.FirstMeas && stored.LastMeas == Loaded.LastMeas &&
           stored.NoOfMess == Loaded.NoOfMess;
}

void TDMMatrixWindowStore::WriteMatrix(TRowId MatrixID, const TRecorderSetup& Setup, const TMatrixData& Matrix)
{
    TDataSet& matrices = DM.nxTMatrices;
    if (!matrices.Locate("ID", MatrixID))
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
