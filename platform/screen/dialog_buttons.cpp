/*
 * Creates OK, Cancel and optional Help buttons parented to a dialog and sets their Enter handling
 * and click wiring by the options; AddDialogButtonRow builds on MakeDialogButtons and lays the
 * buttons out in one row.
 */
#include "platform/screen/dialog_buttons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

TDialogButtons MakeDialogButtons(QDialog* Dialog, const TDialogButtonsOptions& Options)
{
    TDialogButtons buttons;
    buttons.Ok = new QPushButton(Options.OkCaption, Dialog);
    buttons.Cancel = new QPushButton(QStringLiteral("Cancel"), Dialog);
    if (Options.WithHelp)
        buttons.Help = new QPushButton(QStringLiteral("Help..."), Dialog);
    // Help is null without WithHelp, so both loops skip null buttons.
    for (QPushButton* button : {buttons.Ok, buttons.Cancel, buttons.Help})
        if (button)
            button->setAutoDefault(Options.AutoDefault);
    if (Options.OkIsDefault)
        buttons.Ok->setDefault(true);
    // With OkAccepts or CancelRejects false the button is left unconnected for the dialog to wire.
    if (Options.OkAccepts)
        QObject::connect(buttons.Ok, &QPushButton::clicked, Dialog, &QDialog::accept);
    if (Options.CancelRejects)
        QObject::connect(buttons.Cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
    return buttons;
}

TDialogButtons AddDialogButtonRow(QDialog* Dialog, QBoxLayout* Layout, const TDialogButtonsOptions& Options)
{
    const TDialogButtons buttons = MakeDialogButtons(Dialog, Options);
    // The row is parented once Layout adds it; the leading stretch pushes the buttons right, in
    // the order OK, Cancel, Help.
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : {buttons.Ok, buttons.Cancel, buttons.Help})
        if (button)
            row->addWidget(button);
    Layout->addLayout(row);
    return buttons;
}
