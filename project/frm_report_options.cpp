#include "project/frm_report_options.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmReportOptions::TfrmReportOptions(const TVariant& Variant, QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Report Options"));
    setObjectName(QStringLiteral("frmReportOptions"));
    auto box = [this](const char* name, const char* caption) {
        auto* check = new QCheckBox(QString::fromUtf8(caption), this);
        check->setObjectName(QLatin1StringView(name));
        return check;
    };
    const bool full = !Variant.IsQL2();
    // Created in the tab order of each program.
    if (full) {
        cbProjectData = box("cbProjectData", "Project data");
        cbStatistics = box("cbStatistics", "Measurement statistics");
        cbConductorData = box("cbConductorData", "Conductor data");
        cbSetup = box("cbSetup", "Recorder setup");
        cbMatrix = box("cbMatrix", "Matrix data");
        cbLifetime = box("cbLifetime", "Lifetime estimation");
        cbCharts = box("cbCharts", "Charts");
        cbAmpliChart = box("cbAmpliChart", "Amplitude classes");
        cbFreqChart = box("cbFreqChart", "Frequency classes");
        cbWindChart = box("cbWindChart", "Wind classes");
        cbAccuChart = box("cbAccuChart", "Acc amp cycles");
        cbMaxAmpliChart = box("cbMaxAmpliChart", "Max amplitude");
    } else {
        cbCharts = box("cbCharts", "Charts");
        cbAmpliChart = box("cbAmpliChart", "Amplitude classes");
        cbFreqChart = box("cbFreqChart", "Frequency classes");
        cbWindChart = box("cbWindChart", "Wind classes");
        cbProjectData = box("cbProjectData", "Project data");
        cbStatistics = box("cbStatistics", "Measurement statistics");
        cbConductorData = box("cbConductorData", "Conductor data");
        cbSetup = box("cbSetup", "Recorder setup");
        cbMatrix = box("cbMatrix", "Matrix data");
        cbMaxAmpliChart = box("cbMaxAmpliChart", "Max amplitude");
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
