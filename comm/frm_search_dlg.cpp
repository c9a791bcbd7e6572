#include "comm/frm_search_dlg.h"

#include "comm/frm_comm.h"
#include "comm/seconds_progress_bar.h"
#include "platform/screen/dialog_buttons.h"
#include "records/code_page_text.h"
#include "records/my_ini_file.h"

#include <QApplication>
#include <QCloseEvent>
#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {
constexpr int SearchSeconds = 180;
}

QStringList ReadStoredRecorderIds(const QString& FileName)
{
    QStringList Ids;
    if (FileName.isEmpty())
        return Ids;
    const TMyIniFile Ini(FileName);
    const int Count = Ini.ReadInteger(QStringLiteral("Devices"), QStringLiteral("NumberOfDevices"), 0);
    for (int i = 1; i <= Count; ++i) {
        const QString Id = Ini.ReadString(QStringLiteral("Devices"), QStringLiteral("Device%1").arg(i), QString());
        if (!Id.isEmpty())
            Ids.push_back(Id);
    }
    return Ids;
}

void WriteStoredRecorderIds(const QString& FileName, const QStringList& Ids)
{
    if (FileName.isEmpty())
        return;
    TMyIniFile Ini(FileName);
    Ini.WriteInteger(QStringLiteral("Devices"), QStringLiteral("NumberOfDevices"), static_cast<int>(Ids.size()));
    for (int i = 0; i < Ids.size(); ++i)
        Ini.WriteString(QStringLiteral("Devices"), QStringLiteral("Device%1").arg(i + 1), Ids[i]);
}

int SelectedRow(const QListWidget& List)
{
    const QList<QListWidgetItem*> Selected = List.selectedItems();
    return Selected.isEmpty() ? -1 : List.row(Selected.front());
}

TfrmBroadCast::TfrmBroadCast(TfrmComm& Comm, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FComm(Comm),
      FBox(std::make_shared<TGuiPostBox>(this))
{
    setWindowTitle(QStringLiteral("Search for recorders"));
    resize(323, 328);
    lbDevices = new QListWidget(this);
    lblProgress = new QLabel(QStringLiteral("Progress:"), this);
    SecondsBar = NewSecondsProgressBar(SearchSeconds, this);
    btnStartStop = new QPushButton(QStringLiteral("Start searching"), this);
    btnConnect = new QPushButton(QStringLiteral("Connect..."), this);
    const TDialogButtons OkCancel = MakeDialogButtons(this);
    btnOK = OkCancel.Ok;
    btnCancel = OkCancel.Cancel;
    auto* Buttons = new QVBoxLayout;
    Buttons->addWidget(btnStartStop);
    Buttons->addWidget(btnConnect);
    Buttons->addStretch(1);
    Buttons->addWidget(btnOK);
    Buttons->addWidget(btnCancel);
    auto* ListAndButtons = new QHBoxLayout;
    ListAndButtons->addWidget(lbDevices, 1);
    ListAndButtons->addLayout(Buttons);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(new QLabel(QStringLiteral("Detected recorders:"), this));
    Layout->addLayout(ListAndButtons, 1);
    Layout->addWidget(lblProgress);
    Layout->addWidget(SecondsBar);
    // The button column is as wide as either caption of the start/stop button, and the progress
    // rows keep their room while hidden: nothing moves when a search starts or ends.
    for (const QString& Caption : {QStringLiteral("Start searching"), QStringLiteral("Stop searching")}) {
        QPushButton Probe(Caption);
        btnStartStop->setMinimumWidth(std::max(btnStartStop->minimumWidth(), Probe.sizeHint().width()));
    }
    for (QWidget* Progress : {static_cast<QWidget*>(lblProgress), static_cast<QWidget*>(SecondsBar)}) {
        QSizePolicy Policy = Progress->sizePolicy();
        Policy.setRetainSizeWhenHidden(true);
        Progress->setSizePolicy(Policy);
    }
    // Return picks no button: the one clicked last would otherwise take it ("Start searching" would
    // clear the list), also with nothing selected in the list.
    for (QPushButton* Button : {btnStartStop, btnConnect, btnOK, btnCancel})
        Button->setAutoDefault(false);
    connect(btnStartStop, &QPushButton::clicked, this, &TfrmBroadCast::btnStartStopClick);
    connect(btnConnect, &QPushButton::clicked, this, &TfrmBroadCast::btnConnectClick);
    connect(lbDevices, &QListWidget::itemDoubleClicked, this, &TfrmBroadCast::btnConnectClick);
    // The buttons follow the selection and the link when they change; nothing looks in between.
    connect(lbDevices, &QListWidget::itemSelectionChanged, this, &TfrmBroadCast::UpdateControls);
    connect(&FComm, &TfrmComm::ConnectionChanged, this, &TfrmBroadCast::UpdateControls);
    UpdateControls();
}

TfrmBroadCast::~TfrmBroadCast()
{
    FBox->Detach();
    if (FThread && !FThread->Ended())
        FComm.AdoptWorker(std::move(FThread));
}

QStringList TfrmBroadCast::Ids() const
{
    QStringList Out;
    for (int i = 0; i < lbDevices->count(); ++i)
        Out.push_back(lbDevices->item(i)->text());
    return Out;
}

void TfrmBroadCast::showEvent(QShowEvent* Event)
{
    SelectedIndex = -1;
    lbDevices->clear();
    lbDevices->addItems(ReadStoredRecorderIds(FComm.SettingsFileName));
    UpdateControls();
    QDialog::showEvent(Event);
}

void TfrmBroadCast::UpdateControls()
{
    btnStartStop->setText(FRunning ? QStringLiteral("Stop searching") : QStringLiteral("Start searching"));
    lblProgress->setVisible(FRunning);
    SecondsBar->setVisible(FRunning);
    btnOK->setEnabled(!FRunning);
    btnCancel->setEnabled(!FRunning);
    btnConnect->setEnabled(!FRunning && SelectedRow(*lbDevices) >= 0);
    // Read without CommLock: the search thread holds it for its whole run.
    btnStartStop->setEnabled(FRunning || (FComm.Converter.Connected() && !FComm.Linked() && FComm.IsRadio()));
}

void TfrmBroadCast::btnStartStopClick()
{
    if (FRunning) {
        if (FThread)
            FThread->Terminate();
        return;
    }
    lbDevices->clear();
    SelectedIndex = -1;
    FThread.reset();
    TBroadcastReports Reports;
    Reports.Found = [this](const std::string& Id) {
        lbDevices->addItem(FromCodePage(Id));
        QApplication::beep();
    };
    Reports.Progress = [this](int Seconds) { SecondsBar->setValue(std::min(Seconds, SearchSeconds)); };
    Reports.Ended = [this] {
        FThread.reset();  // it has ended
        FRunning = false;
        SecondsBar->setValue(0);
        UpdateControls();
    };
    FRunning = true;
    FThread = std::make_unique<TBroadCastThrd>(FComm.Converter, FBox, std::move(Reports), SearchSeconds);
    UpdateControls();
}

void TfrmBroadCast::btnConnectClick()
{
    if (FRunning)
        return;
    SelectedIndex = SelectedRow(*lbDevices);
    if (SelectedIndex >= 0)
        accept();
}

void TfrmBroadCast::done(int Result)
{
    if (FRunning)
        return;  // the list is still being filled
    WriteStoredRecorderIds(FComm.SettingsFileName, Ids());
    QDialog::done(Result);
}

void TfrmBroadCast::closeEvent(QCloseEvent* Event)
{
    if (FRunning)
        Event->ignore();
    else
        QDialog::closeEvent(Event);
}
