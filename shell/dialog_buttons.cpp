#include "shell/dialog_buttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TSendCancelButtons AddSendCancelButtons(QDialog* Dialog, QWidget* Pages)
{
    auto* send = new QPushButton(QStringLiteral("Send to recorder"), Dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), Dialog);
    send->setFlat(true);
    cancel->setFlat(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(send);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(Dialog);
    layout->addWidget(Pages);
    layout->addLayout(buttons);
    return {send, cancel};
}
