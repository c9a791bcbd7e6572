/*
 * Builds the report options dialog from one table of check boxes. Each row ties a member pointer
 * to a box, its object name, caption, report flag and chart grouping. TabOrder picks which rows
 * this program variant creates and in what order. Boxes a variant leaves out stay null, and every
 * later loop skips them. SetFlags fills the boxes, Flags reads them back onto a copy of the
 * previous flags, and EditReportFlags runs that round trip around a modal exec.
 */
#include "project/dialogs/frm_report_options.h"

#include "platform/screen/dialog_buttons.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

using TBox = QCheckBox* TfrmReportOptions::*;

// One row per box, in the first program's tab order (the order the boxes are created in).
struct TOptionBox {
    // Member pointer to the dialog's box field, written and read through this->*.
    TBox Box;
    const char* Name;
    const char* Caption;
    bool TReportFlags::*Flag;  // nullptr: "Charts", which shows whether any chart is printed
    bool Chart;                // under "Charts", enabled with it
    int BundleTab;             // its place in the bundle program's tab order; -1: no such box there
};

// On QL2 the rows with BundleTab -1, Lifetime estimation and Acc amp cycles, are left out. The
// rest run Charts 0, Amplitude 1, Frequency 2, Wind 3, Project data 4 and so on up to Max
// amplitude 9.
constexpr TOptionBox OptionBoxes[] = {
    {&TfrmReportOptions::cbProjectData, "cbProjectData", "Project data", &TReportFlags::ShowProjectData, false, 4},
    {&TfrmReportOptions::cbStatistics, "cbStatistics", "Measurement statistics", &TReportFlags::ShowStatistics,
     false, 5},
    {&TfrmReportOptions::cbConductorData, "cbConductorData", "Conductor data", &TReportFlags::ShowConductorData,
     false, 6},
    {&TfrmReportOptions::cbSetup, "cbSetup", "Recorder setup", &TReportFlags::ShowSetup, false, 7},
    {&TfrmReportOptions::cbMatrix, "cbMatrix", "Matrix data", &TReportFlags::ShowMatrix, false, 8},
    {&TfrmReportOptions::cbLifetime, "cbLifetime", "Lifetime estimation", &TReportFlags::ShowLifetime, false, -1},
    {&TfrmReportOptions::cbCharts, "cbCharts", "Charts", nullptr, false, 0},
    {&TfrmReportOptions::cbAmpliChart, "cbAmpliChart", "Amplitude classes", &TReportFlags::ShowAmpliChart, true, 1},
    {&TfrmReportOptions::cbFreqChart, "cbFreqChart", "Frequency classes", &TReportFlags::ShowFreqChart, true, 2},
    {&TfrmReportOptions::cbWindChart, "cbWindChart", "Wind classes", &TReportFlags::ShowWindChart, true, 3},
    {&TfrmReportOptions::cbAccuChart, "cbAccuChart", "Acc amp cycles", &TReportFlags::ShowAccuChart, true, -1},
    {&TfrmReportOptions::cbMaxAmpliChart, "cbMaxAmpliChart", "Max amplitude", &TReportFlags::ShowMaxAmpliChart,
     true, 9},
};

// This program's boxes in its tab order.
std::vector<const TOptionBox*> TabOrder(const TVariant& Variant)
{
    std::vector<const TOptionBox*> rows;
    for (const TOptionBox& row : OptionBoxes)
        if (!Variant.IsQL2() || row.BundleTab >= 0)
            rows.push_back(&row);
    // Other variants keep the table order.
    if (Variant.IsQL2())
        std::sort(rows.begin(), rows.end(),
                  [](const TOptionBox* a, const TOptionBox* b) { return a->BundleTab < b->BundleTab; });
    return rows;
}

}  // namespace

TfrmReportOptions::TfrmReportOptions(const TVariant& Variant, QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Report Options"));
    setObjectName(QStringLiteral("frmReportOptions"));
    for (const TOptionBox* row : TabOrder(Variant)) {
        // The boxes are created in tab order, and Qt's default focus chain follows creation order.
        this->*row->Box = new QCheckBox(QString::fromUtf8(row->Caption), this);
        (this->*row->Box)->setObjectName(QLatin1StringView(row->Name));
    }

    auto* sections = new QGridLayout;
    sections->addWidget(cbProjectData, 0, 0);
    sections->addWidget(cbStatistics, 1, 0);
    sections->addWidget(cbConductorData, 2, 0);
    sections->addWidget(cbSetup, 0, 1);
    sections->addWidget(cbMatrix, 1, 1);
    // cbLifetime is null where the variant leaves it out.
    if (cbLifetime)
        sections->addWidget(cbLifetime, 2, 1);
    auto* charts = new QVBoxLayout;
    // A 24-pixel left indent sets the chart boxes under Charts.
    charts->setContentsMargins(24, 0, 0, 0);
    for (QCheckBox* chart : ChartBoxes())
        charts->addWidget(chart);
    // clicked fires only on user clicks, not on setChecked, so SetFlags calls cbChartsClick
    // itself.
    connect(cbCharts, &QCheckBox::clicked, this, &TfrmReportOptions::cbChartsClick);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sections);
    layout->addWidget(cbCharts);
    layout->addLayout(charts);
    AddDialogButtonRow(this, layout, {.OkIsDefault = true});
    // Fixed size: the dialog takes exactly the size its layout needs.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

std::vector<QCheckBox*> TfrmReportOptions::ChartBoxes() const
{
    std::vector<QCheckBox*> boxes;
    for (const TOptionBox& row : OptionBoxes)
        if (row.Chart && this->*row.Box)
            boxes.push_back(this->*row.Box);
    return boxes;
}

void TfrmReportOptions::cbChartsClick()
{
    // Checking Charts checks and enables every chart box. Unchecking clears and disables them all,
    // so a click replaces the individual chart choices.
    const bool on = cbCharts->isChecked();
    for (QCheckBox* chart : ChartBoxes()) {
        chart->setChecked(on);
        chart->setEnabled(on);
    }
}

void TfrmReportOptions::SetFlags(const TReportFlags& F)
{
    bool anyChart = false;
    // Only chart rows whose box exists count, so a flag without a box here, such as ShowAccuChart
    // on QL2, cannot check Charts.
    for (const TOptionBox& row : OptionBoxes)
        if (row.Chart && this->*row.Box)
            anyChart = anyChart || F.*row.Flag;
    cbCharts->setChecked(anyChart);
    // This sets every chart box to anyChart, and the loop below restores each flag. Amplitude on
    // and Frequency off thus ends with Charts checked, both boxes enabled and Frequency unchecked.
    cbChartsClick();
    for (const TOptionBox& row : OptionBoxes)
        if (row.Flag && this->*row.Box)
            (this->*row.Box)->setChecked(F.*row.Flag);
}

TReportFlags TfrmReportOptions::Flags(const TReportFlags& Previous) const
{
    // Starting from Previous keeps the flags whose box this variant lacks.
    TReportFlags f = Previous;
    for (const TOptionBox& row : OptionBoxes)
        if (row.Flag && this->*row.Box)
            f.*row.Flag = (this->*row.Box)->isChecked();
    return f;
}

bool EditReportFlags(TReportFlags& Flags, const TVariant& Variant, QWidget* Parent)
{
    TfrmReportOptions dialog(Variant, Parent);
    dialog.SetFlags(Flags);
    // On Cancel, Flags is left untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Flags = dialog.Flags(Flags);
    return true;
}
