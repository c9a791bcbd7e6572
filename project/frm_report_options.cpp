#include "project/frm_report_options.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <span>

TfrmReportOptions::TfrmReportOptions(const TVariant& Variant, QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Report Options"));
    setObjectName(QStringLiteral("frmReportOptions"));
    using TBox = QCheckBox* TfrmReportOptions::*;
    struct TBoxText {
        TBox Box;
        const char* Name;
        const char* Caption;
    };
    static const TBoxText texts[] = {
        {&TfrmReportOptions::cbProjectData, "cbProjectData", "Project data"},
        {&TfrmReportOptions::cbStatistics, "cbStatistics", "Measurement statistics"},
        {&TfrmReportOptions::cbConductorData, "cbConductorData", "Conductor data"},
        {&TfrmReportOptions::cbSetup, "cbSetup", "Recorder setup"},
        {&TfrmReportOptions::cbMatrix, "cbMatrix", "Matrix data"},
        {&TfrmReportOptions::cbLifetime, "cbLifetime", "Lifetime estimation"},
        {&TfrmReportOptions::cbCharts, "cbCharts", "Charts"},
        {&TfrmReportOptions::cbAmpliChart, "cbAmpliChart", "Amplitude classes"},
        {&TfrmReportOptions::cbFreqChart, "cbFreqChart", "Frequency classes"},
        {&TfrmReportOptions::cbWindChart, "cbWindChart", "Wind classes"},
        {&TfrmReportOptions::cbAccuChart, "cbAccuChart", "Acc amp cycles"},
        {&TfrmReportOptions::cbMaxAmpliChart, "cbMaxAmpliChart", "Max amplitude"},
    };
    // Each program's boxes in its tab order, which is the order they are created in.
    static const TBox fullOrder[] = {
        &TfrmReportOptions::cbProjectData, &TfrmReportOptions::cbStatistics, &TfrmReportOptions::cbConductorData,
        &TfrmReportOptions::cbSetup,       &TfrmReportOptions::cbMatrix,     &TfrmReportOptions::cbLifetime,
        &TfrmReportOptions::cbCharts,      &TfrmReportOptions::cbAmpliChart, &TfrmReportOptions::cbFreqChart,
        &TfrmReportOptions::cbWindChart,   &TfrmReportOptions::cbAccuChart,  &TfrmReportOptions::cbMaxAmpliChart,
    };
    static const TBox bundleOrder[] = {
        &TfrmReportOptions::cbCharts,      &TfrmReportOptions::cbAmpliChart,    &TfrmReportOptions::cbFreqChart,
        &TfrmReportOptions::cbWindChart,   &TfrmReportOptions::cbProjectData,   &TfrmReportOptions::cbStatistics,
        &TfrmReportOptions::cbConductorData, &TfrmReportOptions::cbSetup,       &TfrmReportOptions::cbMatrix,
        &TfrmReportOptions::cbMaxAmpliChart,
    };
    for (TBox box : Variant.IsQL2() ? std::span<const TBox>(bundleOrder) : std::span<const TBox>(fullOrder)) {
        const TBoxText& text =
            *std::find_if(std::begin(texts), std::end(texts), [box](const TBoxText& t) { return t.Box == box; });
        this->*box = new QCheckBox(QString::fromUtf8(text.Caption), this);
        (this->*box)->setObjectName(QLatin1StringView(text.Name));
    }

    auto* sections = new QGridLayout;
    sections->addWidget(cbProjectData, 0, 0);
    sections->addWidget(cbStatistics, 1, 0);
    sections->addWidget(cbConductorData, 2, 0);
    sections->addWidget(cbSetup, 0, 1);
    sections->addWidget(cbMatrix, 1, 1);
    if (cbLifetime)
        sections->addWidget(cbLifetime, 2, 1);
    auto* charts = new QVBoxLayout;
    charts->setContentsMargins(24, 0, 0, 0);
    for (QCheckBox* chart : ChartBoxes())
        charts->addWidget(chart);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cbCharts, &QCheckBox::clicked, this, &TfrmReportOptions::cbChartsClick);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sections);
    layout->addWidget(cbCharts);
    layout->addLayout(charts);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

std::vector<QCheckBox*> TfrmReportOptions::ChartBoxes() const
{
    std::vector<QCheckBox*> boxes;
    for (QCheckBox* chart : {cbAmpliChart, cbFreqChart, cbWindChart, cbAccuChart, cbMaxAmpliChart})
        if (chart)
            boxes.push_back(chart);
    return boxes;
}

void TfrmReportOptions::cbChartsClick()
{
    const bool on = cbCharts->isChecked();
    for (QCheckBox* chart : ChartBoxes()) {
        chart->setChecked(on);
        chart->setEnabled(on);
    }
}

void TfrmReportOptions::SetFlags(const TReportFlags& F)
{
    const bool anyChart = F.ShowAmpliChart || F.ShowFreqChart || F.ShowWindChart || F.ShowMaxAmpliChart ||
                          (cbAccuChart && F.ShowAccuChart);
    cbCharts->setChecked(anyChart);
    cbChartsClick();
    cbAmpliChart->setChecked(F.ShowAmpliChart);
    cbFreqChart->setChecked(F.ShowFreqChart);
    cbWindChart->setChecked(F.ShowWindChart);
    if (cbAccuChart)
        cbAccuChart->setChecked(F.ShowAccuChart);
    cbMaxAmpliChart->setChecked(F.ShowMaxAmpliChart);
    for (QCheckBox* chart : ChartBoxes())
        chart->setEnabled(anyChart);
    cbProjectData->setChecked(F.ShowProjectData);
    cbStatistics->setChecked(F.ShowStatistics);
    cbConductorData->setChecked(F.ShowConductorData);
    cbSetup->setChecked(F.ShowSetup);
    cbMatrix->setChecked(F.ShowMatrix);
    if (cbLifetime)
        cbLifetime->setChecked(F.ShowLifetime);
}

TReportFlags TfrmReportOptions::Flags(const TReportFlags& Previous) const
{
    TReportFlags f = Previous;
    f.ShowAmpliChart = cbAmpliChart->isChecked();
    f.ShowFreqChart = cbFreqChart->isChecked();
    f.ShowWindChart = cbWindChart->isChecked();
    if (cbAccuChart)
        f.ShowAccuChart = cbAccuChart->isChecked();
    f.ShowMaxAmpliChart = cbMaxAmpliChart->isChecked();
    f.ShowProjectData = cbProjectData->isChecked();
    f.ShowStatistics = cbStatistics->isChecked();
    f.ShowConductorData = cbConductorData->isChecked();
    f.ShowSetup = cbSetup->isChecked();
    f.ShowMatrix = cbMatrix->isChecked();
    if (cbLifetime)
        f.ShowLifetime = cbLifetime->isChecked();
    return f;
}

bool EditReportFlags(TReportFlags& Flags, const TVariant& Variant, QWidget* Parent)
{
    TfrmReportOptions dialog(Variant, Parent);
    dialog.SetFlags(Flags);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Flags = dialog.Flags(Flags);
    return true;
}
