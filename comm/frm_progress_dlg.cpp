#include "comm/frm_progress_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

TfrmProgressDlg::TfrmProgressDlg(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      ProgressBar1(new QProgressBar(this)), Label1(new QLabel(this)), Label2(new QLabel(this)),
      Button1(new QPushButton(QStringLiteral("Cancel"), this))
{
    setFixedSize(312, 152);
    setWindowModality(Qt::ApplicationModal);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);  // the callers write the figures into the labels
    ProgressBar1->setGeometry(16, 16, 280, 20);
    Label1->setGeometry(16, 44, 280, 18);
    Label2->setGeometry(16, 68, 280, 18);
    Label1->hide();
    Label2->hide();
    Button1->setGeometry(118, 108, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TfrmProgressDlg::Button1Click);
    // Centred on the program's window in front (the owner may be a hidden form).
    const QWidget* Main = QApplication::activeWindow();
    if (!Main && Owner)
        Main = Owner->window();
    if (Main && Main->isVisible())
        move(Main->geometry().center() - rect().center());
}

void TfrmProgressDlg::Button1Click() { Cancelled = true; }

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
