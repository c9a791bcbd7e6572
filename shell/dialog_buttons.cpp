#include "shell/dialog_buttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TSendCancelButtons AddSendCancelButtons(QDialog* Dialog, QWidget* Pages)
{
    auto* send = new QPushButton(QStringLiteral("Send to recorder"), Dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), Dialog);
    // Raised buttons (flat ones read as labels here) that, like the tool buttons they stand for,
    // take no Enter meant for a grid cell or an edit.
    send->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(send);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(Dialog);
    layout->addWidget(Pages);
    layout->addLayout(buttons);
    return {send, cancel};
}
