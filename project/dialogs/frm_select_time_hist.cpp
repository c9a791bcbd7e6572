/*
 * Extends the stored-selection dialog for vibration time histories with a preview chart of the
 * selected row and a label for damaged data. The preview is redrawn when the dialog is shown and
 * whenever the time history table's current row or its rows change. ShowPreview reads the current
 * row's stored data into local records, then either draws it or clears the chart.
 */
#include "project/dialogs/frm_select_time_hist.h"

#include "project/dialogs/time_hist_preview.h"
#include "project/dm.h"
#include "project/user_prompts.h"

#include <qcustomplot.h>

#include <QLabel>
#include <QVBoxLayout>

TfrmSelectTimeHist::TfrmSelectTimeHist(TDM& DM, QWidget* Parent)
    : TStoredSelectionDialog(DM, DM.nxTTimeHist, "Select vibration", "Select a vibration:",
                             {{"ID", "Meas. no.", false},
                              {"DATE", "Date/time", false},
                              {"MAXDIFF", "Max diff", false},
                              {"WIND", "Wind speed", false},
                              {"TEMP", "Temperature", false},
                              {"DESC", "Description", true}},
                             Parent)
{
    setMinimumSize(699, 527);
    PreviewChart = MakeTimeHistPreviewChart(this);
    // Inserted ahead of the layout's last item, with stretch 2 so the chart takes more of the
    // spare height.
    Layout->insertWidget(Layout->count() - 1, PreviewChart, 2);
    DamageLabel = new QLabel(this);
    DamageLabel->setWordWrap(true);
    DamageLabel->setTextFormat(Qt::PlainText);  // the reason may quote what the file holds
    DamageLabel->hide();
    Layout->insertWidget(Layout->count() - 1, DamageLabel);
    connect(&DM.nxTTimeHist, &TDataSet::CurrentChanged, this, [this] { ShowPreview(); });
    connect(&DM.nxTTimeHist, &TDataSet::RowsReset, this, [this] { ShowPreview(); });
}

void TfrmSelectTimeHist::showEvent(QShowEvent* Event)
{
    TStoredSelectionDialog::showEvent(Event);
    // Refreshing on show covers a row that became current before the dialog was visible.
    ShowPreview();
}

void TfrmSelectTimeHist::ShowPreview()
{
    TDataSet& table = DM.nxTTimeHist;
    DamageLabel->hide();
    // An inactive or empty table, or one without a current row, clears the chart.
    if (!table.Active() || (table.Bof() && table.Eof()) || table.RecNo() < 0) {
        ShowTimeHistPreview(PreviewChart, nullptr);
        return;
    }
    // Records of the dialog's own: the main window's working records stay as they are.
    TRecorderSetup setup;
    TTimeHistData data;
    const TBlobRead read = DM.ReadTimeHistData(table, setup, data);
    // Only a whole read is drawn. Otherwise the chart is cleared and the label explains the
    // damage.
    if (!read.Whole()) {
        DamageLabel->setText(ShownMessageText(QString::fromStdString(DamagedMeasurementText(read))));
        DamageLabel->show();
    }
    ShowTimeHistPreview(PreviewChart, read.Whole() ? &data : nullptr);
}
