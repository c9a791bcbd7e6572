#pragma once
// The report options dialog: which sections and charts the matrix report prints.
#include "project/report/report_events.h"
#include "variant/variant.h"

#include <QDialog>

class QCheckBox;

class TfrmReportOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReportOptions(const TVariant& Variant, QWidget* Parent = nullptr);

    // Fills the boxes from the flags: "Charts" checked when any chart flag of this program is set,
    // the chart boxes enabled exactly then.
    void SetFlags(const TReportFlags& Flags);
    // The flags the boxes show; flags without a box in this program keep their value from Previous.
    TReportFlags Flags(const TReportFlags& Previous) const;

    QCheckBox* cbProjectData = nullptr;
    QCheckBox* cbStatistics = nullptr;
    QCheckBox* cbConductorData = nullptr;
    QCheckBox* cbSetup = nullptr;
    QCheckBox* cbMatrix = nullptr;
    QCheckBox* cbLifetime = nullptr;  // ORMALIX only
    QCheckBox* cbCharts = nullptr;
    QCheckBox* cbAmpliChart = nullptr;
    QCheckBox* cbFreqChart = nullptr;
    QCheckBox* cbWindChart = nullptr;
    QCheckBox* cbAccuChart = nullptr;  // ORMALIX only
    QCheckBox* cbMaxAmpliChart = nullptr;

    void cbChartsClick();

private:
    std::vector<QCheckBox*> ChartBoxes() const;
};

// The options round trip of the report commands: fills the dialog, shows it modally and takes the
// flags back on OK. False (flags unchanged) on Cancel.
bool EditReportFlags(TReportFlags& Flags, const TVariant& Variant, QWidget* Parent);
