/*
 * Opens the stored-selection dialog on the project's matrix table, with ID, first and last
 * measurement read-only and the description as the only editable column.
 */
#include "project/dialogs/frm_select_matrix.h"

#include "project/dm.h"

TfrmSelectMatrix::TfrmSelectMatrix(TDM& DM, QWidget* Parent)
    : TStoredSelectionDialog(DM, DM.nxTMatrices, "Select measurement", "Select a measurement:",
                             {{"ID", "Meas. no.", false},
                              {"BEGIN", "First meas.", false},
                              {"END", "Last meas.", false},
                              {"DESC", "Description", true}},
                             Parent)
{
    setMinimumSize(800, 401);
}
