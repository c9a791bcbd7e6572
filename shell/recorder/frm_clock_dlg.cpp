#include "shell/recorder/frm_clock_dlg.h"

#include "records/date_time.h"
#include "shell/widgets/date_time_edits.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>

TSetClockDlg::TSetClockDlg(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Recorder date/time"));
    resize(320, 202);
    DatumEdit = new QDateEdit(this);
    DatumEdit->setCalendarPopup(true);
    SetDateDisplay(*DatumEdit);
    ZeitEdit = new QTimeEdit(this);
    SetHourDisplay(*ZeitEdit, true);
    btnReadPcClock = new QPushButton(QStringLiteral("Read PC's clock"), this);
    btnSend = new QPushButton(QStringLiteral("Send to recorder"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Date:"), this), 0, 0);
    grid->addWidget(DatumEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Time:"), this), 1, 0);
    grid->addWidget(ZeitEdit, 1, 1);
    grid->addWidget(btnReadPcClock, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSend);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    connect(btnReadPcClock, &QPushButton::clicked, this, [this] { ReadPcClock(); });
    connect(btnSend, &QPushButton::clicked, this, [this] { SendToRecorder(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TSetClockDlg::showEvent(QShowEvent* Event)
{
    FormShow();
    QDialog::showEvent(Event);
}

void TSetClockDlg::FormShow()
{
    DateTime = RoundToMinute(true, DateTime);
    ShowDateTime(*DatumEdit, *ZeitEdit, DateTime, false);
    SendRequested = false;
    SetHourDisplay(*ZeitEdit, LocaleUses24Hours());
}

void TSetClockDlg::ReadPcClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    DatumEdit->setDate(now.date());
    ZeitEdit->setTime(now.time());
}

void TSetClockDlg::SendToRecorder()
{
    SendRequested = true;
    accept();
}

bool TSetClockDlg::FormCloseQuery()
{
    if (!SendRequested)
        return true;
    const auto edited = EditedDateTime(*DatumEdit, *ZeitEdit);
    if (!edited)
        return false;
    DateTime = *edited;
    return true;
}

void TSetClockDlg::done(int Result)
{
    if (FormCloseQuery())
        QDialog::done(Result);
}
