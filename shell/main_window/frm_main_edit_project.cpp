// The main window's "Edit..." command.
#include "project/charts/frm_child_2d_graphs.h"
#include "shell/editor/frm_edit_project.h"
#include "shell/main_window/frm_main.h"

#include <QMdiArea>
#include <QMdiSubWindow>

void TfrmMain::FileEditClick(TDM& DM)
{
    // The editor has its own idle handler; the window's comes back however the editor ends.
    struct TIdleBack {
        TfrmMain& Main;
        ~TIdleBack() { Main.InstallIdleHandler(); }
    } idleBack{*this};
    TfrmEditProject editor(DM, Prompts(), this);
    editor.exec();
    RefreshMatrixCharts();
}

void TfrmMain::RefreshMatrixCharts()
{
    // Each window converts or evaluates with its own recorder's row (its device ID), so a window
    // never shows its matrix with another recorder's parameters.
    for (QMdiSubWindow* window : FMdiArea->subWindowList())
        if (auto* chart = qobject_cast<TfrmChild2DGraphs*>(window->widget()))
            Guarded([chart] { chart->RefreshView(); });
}
