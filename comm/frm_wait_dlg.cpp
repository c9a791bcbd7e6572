#include "comm/frm_wait_dlg.h"

#include "comm/frm_comm.h"

#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

TfrmWaitDlg::TfrmWaitDlg(TfrmComm& Comm, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Operation in progress"));
    resize(229, 109);
    auto* Label = new QLabel(QStringLiteral("Wait please..."), this);
    QFont Font(QStringLiteral("Tahoma"));
    Font.setPixelSize(19);
    Label->setFont(Font);
    Label->setAlignment(Qt::AlignCenter);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(Label);
    connect(&Comm, &TfrmComm::WaitDone, this, &TfrmWaitDlg::WaitDone);
    connect(&Comm, &TfrmComm::PingEnded, this, &TfrmWaitDlg::PingEnded);
}

void TfrmWaitDlg::PingEnded(bool WaitCounterSet)
{
    if (WaitCounterSet)
        Finish(Rejected);
}

void TfrmWaitDlg::Finish(int Result)
{
    if (!isVisible())
        return;
    FFinishing = true;
    done(Result);
    FFinishing = false;
}

void TfrmWaitDlg::closeEvent(QCloseEvent* Event)
{
    if (!FFinishing)
        Event->ignore();
}
