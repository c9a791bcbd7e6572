#include "comm/frm_radio_setup_dlg.h"

#include "comm/frm_comm.h"
#include "platform/screen/wait_cursor.h"
#include "comm/radio_dialogue.h"
#include "records/code_page_text.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

TfrmEditRadioSetup::TfrmEditRadioSetup(TfrmComm& Comm, QWidget* Parent) : QDialog(Parent), FComm(Comm)
{
    setWindowTitle(QStringLiteral("Recorder radio setup"));
    resize(341, 152);
    ErrorBox = [this](const QString& Text) { QMessageBox::critical(this, windowTitle(), Text, QMessageBox::Ok); };
    Label3 = new QLabel(QStringLiteral("Label3"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setMaxLength(8);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    for (const char* Rate : RadioBaudRates)
        ComboBox1->addItem(QString::fromLatin1(Rate));
    ComboBox1->setCurrentIndex(-1);
    Button1 = new QPushButton(QStringLiteral("Get "), this);
    Button2 = new QPushButton(QStringLiteral("Set"), this);
    Button3 = new QPushButton(QStringLiteral("Close"), this);
    auto* Layout = new QGridLayout(this);
    Layout->addWidget(Label3, 0, 0, 1, 3);
    Layout->addWidget(new QLabel(QStringLiteral("Radio-ID"), this), 1, 0);
    Layout->addWidget(new QLabel(QStringLiteral("Baudrate"), this), 1, 1);
    Layout->addWidget(Edit1, 2, 0);
    Layout->addWidget(ComboBox1, 2, 1);
    Layout->addWidget(Button1, 3, 0);
    Layout->addWidget(Button2, 3, 1);
    Layout->addWidget(Button3, 3, 2);
    connect(Button1, &QPushButton::clicked, this, &TfrmEditRadioSetup::ReadRadioSetup);
    connect(Button2, &QPushButton::clicked, this, &TfrmEditRadioSetup::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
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
    Edit1->setText(FromCodePage(RadioId));
    Label3->setText(FromCodePage(Info));
    ComboBox1->setCurrentIndex(BaudCode >= 1 && BaudCode <= 4 ? BaudCode - 1 : -1);
}

void TfrmEditRadioSetup::Button2Click()
{
    const std::optional<std::string> RadioId = ToCodePage(Edit1->text());
    if (!RadioId) {
        if (ErrorBox)
            ErrorBox(NotInCodePageMessage(Edit1->text()));
        return;
    }
    TWaitCursor Cursor;
    // Sent as entered: no selection gives code 0.
    const int Result = FComm.SetRecorderRadioSetup(*RadioId, ComboBox1->currentIndex() + 1);
    if (Result != 0 && ShowResultMessage)
        ShowResultMessage(Result);
}
