// The main window's matrix chart windows on the open project.
#include "project/charts/frm_child_2d_graphs.h"
#include "project/dm_matrix_window_store.h"
#include "shell/main_window/frm_main.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

void TfrmMain::ConnectProjectCommands(TProjectFile& Project, TDM& DM)
{
    Project.QueryCharts = [this] { return QueryCharts(); };
    // The store lives as long as this provider; the windows only use it from their handlers.
    CreateMatrixChart = [this, Store = std::make_shared<TDMMatrixWindowStore>(DM)](
                            const TRecorderSetup& Setup, const TMatrixData& Matrix, const std::string& SerialNo,
                            TRowId DeviceID, TRowId MatrixID) {
        ShowChartWindow(new TfrmChild2DGraphs(Setup, Matrix, SerialNo, DeviceID, MatrixID, *Store, Prompts(),
                                              PapailiouMode));
    };
}

bool TfrmMain::QueryCharts()
{
    const auto windows = FMdiArea->subWindowList();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (auto* chart = qobject_cast<TfrmChild2DGraphs*>((*it)->widget()); chart && chart->Modified())
            if (!chart->CloseQuery())
                return false;
    return true;
}
