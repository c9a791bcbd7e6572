#include "project/dialogs/frm_select_slow_time_hist.h"

#include "project/dm.h"

// FIRST and LAST take their captions from the fields' display labels (the bundle program has none).
TfrmSelectSlowTimeHist::TfrmSelectSlowTimeHist(TDM& DM, QWidget* Parent)
    : TStoredSelectionDialog(DM, DM.nxTSlowTimeHist, "Select wind/temperature", "Select wind/temperature:",
                             {{"ID", "Meas. no.", false},
                              {"FIRST", {}, false},
                              {"LAST", {}, false},
                              {"DESC", "Description", true}},
                             Parent)
{
    setMinimumSize(695, 405);
    setSizeGripEnabled(true);
}
