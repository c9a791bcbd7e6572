#include "comm/frm_connect_dlg.h"

#include "comm/frm_comm.h"
#include "comm/seconds_progress_bar.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int ConnectSeconds = 180;
}

TfrmConnect::TfrmConnect(TfrmComm& Comm, std::string RecorderId, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FComm(Comm),
      FRecorderId(std::move(RecorderId)), FBox(std::make_shared<TGuiPostBox>(this))
{
    setWindowTitle(QStringLiteral("Connect to recorder"));
    resize(332, 127);
    lblStatus = new QLabel(QStringLiteral("lblStatus"), this);
    SecondsBar = NewSecondsProgressBar(ConnectSeconds, this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(lblStatus);
    Layout->addWidget(new QLabel(QStringLiteral("Progress:"), this));
    Layout->addWidget(SecondsBar);
    Layout->addWidget(btnCancel, 0, Qt::AlignRight);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmConnect::btnCancelClick);
}

TfrmConnect::~TfrmConnect()
{
    FBox->Detach();
    if (FThread && !FThread->Ended())
        FComm.AdoptWorker(std::move(FThread));
}

void TfrmConnect::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (FThread || FClosing)
        return;
    ResultCode = 2;
    const auto Waiting = [this] { lblStatus->setText(QStringLiteral("Waiting for connection...")); };
    TConnectReports Reports;
    Reports.ConfigMode = Waiting;
    Reports.Linked = Waiting;
    Reports.Progress = [this](int Seconds) { SecondsBar->setValue(std::min(Seconds, ConnectSeconds)); };
    Reports.Done = [this] {
        if (ResultCode == 99)
            return;  // cancelled: whatever the thread still reports is no connection
        lblStatus->setText(QStringLiteral("Successfully connected"));
        ResultCode = 0;
    };
    Reports.Ended = [this] {
        FThread.reset();  // it has ended
        FRunning = false;
        SecondsBar->setValue(0);
        Close(ResultCode == 0 ? Accepted : Rejected);
    };
    FRunning = true;
    FThread = std::make_unique<TConnectThrd>(FComm.Converter, FBox, std::move(Reports), FRecorderId, ConnectSeconds);
}

void TfrmConnect::btnCancelClick()
{
    ResultCode = 99;
    if (FThread)
        FThread->Terminate();
    Close(Rejected);
}

void TfrmConnect::Close(int Result)
{
    FClosing = true;
    done(Result);
}

void TfrmConnect::closeEvent(QCloseEvent* Event)
{
    if (!FClosing)
        Event->ignore();
}
