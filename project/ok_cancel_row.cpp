#include "project/ok_cancel_row.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

void AddOkCancelRow(QDialog* Dialog, QBoxLayout* Layout, QPushButton*& Ok, QPushButton*& Cancel)
{
    Ok = new QPushButton(QStringLiteral("OK"), Dialog);
    Cancel = new QPushButton(QStringLiteral("Cancel"), Dialog);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(Ok);
    row->addWidget(Cancel);
    Layout->addLayout(row);
    QObject::connect(Cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
}
