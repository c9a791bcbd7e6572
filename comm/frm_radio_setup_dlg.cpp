#include "comm/frm_radio_setup_dlg.h"

#include "comm/frm_comm.h"
#include "platform/screen/plain_text.h"
#include "platform/screen/wait_cursor.h"
#include "comm/radio_dialogue.h"
#include "records/code_page_text.h"
#include "records/shown_text.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmEditRadioSetup::TfrmEditRadioSetup(TfrmComm& Comm, QWidget* Parent) : QDialog(Parent), FComm(Comm)
{
    setWindowTitle(QStringLiteral("Recorder radio setup"));
    resize(341, 152);
    ErrorBox = [this](const QString& Text) { ExecPlainTextBox(this, QMessageBox::Critical, windowTitle(), Text); };
    lblRadioInfo = new QLabel(QStringLiteral("Label3"), this);  // the caption until the dongle answers
    lblRadioInfo->setTextFormat(Qt::PlainText);
    edRadioId = new QLineEdit(this);
    edRadioId->setMaxLength(8);
    cbBaudRate = new QComboBox(this);
    cbBaudRate->setEditable(true);
    for (const char* Rate : RadioBaudRates)
        cbBaudRate->addItem(QString::fromLatin1(Rate));
    cbBaudRate->setCurrentIndex(-1);
    btnGet = new QPushButton(QStringLiteral("Get "), this);
    btnSet = new QPushButton(QStringLiteral("Set"), this);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    auto* Layout = new QGridLayout(this);
    Layout->addWidget(lblRadioInfo, 0, 0, 1, 3);
    Layout->addWidget(new QLabel(QStringLiteral("Radio-ID"), this), 1, 0);
    Layout->addWidget(new QLabel(QStringLiteral("Baudrate"), this), 1, 1);
    Layout->addWidget(edRadioId, 2, 0);
    Layout->addWidget(cbBaudRate, 2, 1);
    Layout->addWidget(btnGet, 3, 0);
    Layout->addWidget(btnSet, 3, 1);
    Layout->addWidget(btnClose, 3, 2);
    connect(btnGet, &QPushButton::clicked, this, &TfrmEditRadioSetup::ReadRadioSetup);
    connect(btnSet, &QPushButton::clicked, this, &TfrmEditRadioSetup::SendRadioSetup);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmEditRadioSetup::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    ReadRadioSetup();
}

void TfrmEditRadioSetup::ReadRadioSetup()
{
    TWaitCursor Cursor;
    std::string Info, RadioId, ErrorText;
    int BaudCode = 0;
    const int Result = FComm.GetRecorderRadioSetup(Info, RadioId, BaudCode, ErrorText);
    if (!ErrorText.empty()) {
        if (ErrorBox)
            ErrorBox(FromCodePage(ErrorText));
        return;
    }
    if (Result != 0) {
        if (ShowResultMessage)
            ShowResultMessage(Result);
        return;
    }
    edRadioId->setText(FromCodePage(RadioId));
    lblRadioInfo->setText(ShownText(FromCodePage(Info)));
    cbBaudRate->setCurrentIndex(BaudCode >= 1 && BaudCode <= 4 ? BaudCode - 1 : -1);
}

void TfrmEditRadioSetup::SendRadioSetup()
{
    const std::optional<std::string> RadioId = ToCodePage(edRadioId->text());
    if (!RadioId) {
        if (ErrorBox)
            ErrorBox(NotInCodePageMessage(edRadioId->text()));
        return;
    }
    TWaitCursor Cursor;
    // Sent as entered: no selection gives code 0.
    const int Result = FComm.SetRecorderRadioSetup(*RadioId, cbBaudRate->currentIndex() + 1);
    if (Result != 0 && ShowResultMessage)
        ShowResultMessage(Result);
}
