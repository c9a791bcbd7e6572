#pragma once
// Real chart windows of each kind on empty records, for tests of the main window that only need it
// to tell the kinds apart. The matrix window reads no project: its recorder's rows are gone.
#include "project/charts/frm_child_2d_graphs.h"
#include "project/charts/frm_child_slow_time_hist.h"
#include "project/charts/frm_child_time_hist.h"
#include "project/matrix_window_store.h"
#include "shell_fixtures.h"

class TNoRowsStore : public TMatrixWindowStore {
public:
    std::optional<TDeviceParams> ReadDeviceParams(TRowId) override { return std::nullopt; }
    std::optional<TBundleParams> ReadBundleParams(TRowId) override { return std::nullopt; }
    TLayerRows ReadDeviceLayers(TRowId) override { return {}; }
    bool MatrixBelongsToDevice(TRowId, TRowId, const TMatrixData&) override { return false; }
    void WriteMatrix(TRowId, const TRecorderSetup&, const TMatrixData&) override {}
};

inline QWidget* NewMatrixChart()
{
    static TNoRowsStore store;
    static TFakePrompts prompts;
    return new TfrmChild2DGraphs(TRecorderSetup{}, TMatrixData{}, "", 1, 1, store, prompts, false);
}

inline QWidget* NewTimeHistChart()
{
    return new TfrmChildTimeHist(TRecorderSetup{}, TTimeHistData{}, 1);
}

inline QWidget* NewSlowTimeHistChart()
{
    return new TfrmChildSlowTimeHist(TRecorderSetup{}, TSlowTimeHists{}, 1);
}
