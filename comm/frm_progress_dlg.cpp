#include "comm/frm_progress_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

TfrmProgressDlg::TfrmProgressDlg(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      ProgressBar(new QProgressBar(this)), lblStatus(new QLabel(this)), lblDetail(new QLabel(this)),
      btnCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setFixedSize(312, 152);
    setWindowModality(Qt::ApplicationModal);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);  // the callers write the figures into the labels
    ProgressBar->setGeometry(16, 16, 280, 20);
    lblStatus->setGeometry(16, 44, 280, 18);
    lblDetail->setGeometry(16, 68, 280, 18);
    // The callers' texts may name a file or quote a recorder.
    lblStatus->setTextFormat(Qt::PlainText);
    lblDetail->setTextFormat(Qt::PlainText);
    lblStatus->hide();
    lblDetail->hide();
    btnCancel->setGeometry(118, 108, 75, 25);
    btnCancel->setDefault(true);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmProgressDlg::btnCancelClick);
    // Centred on the program's window in front (the owner may be a hidden form).
    const QWidget* Main = QApplication::activeWindow();
    if (!Main && Owner)
        Main = Owner->window();
    if (Main && Main->isVisible())
        move(Main->geometry().center() - rect().center());
}

void TfrmProgressDlg::btnCancelClick() { Cancelled = true; }

void TfrmProgressDlg::closeEvent(QCloseEvent* Event)
{
    Event->ignore();  // no close button: the operation ends the box
}

void TfrmProgressDlg::keyPressEvent(QKeyEvent* Event)
{
    // Escape would reject the dialog and hide it while the operation still runs.
    if (Event->key() == Qt::Key_Escape) {
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}
