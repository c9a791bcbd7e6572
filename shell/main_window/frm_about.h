#pragma once
// The About box, also shown as the start-up splash.
#include <QDialog>

class QLabel;
class QPushButton;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    TfrmAbout(const QString& Title, const QString& VersionText, QWidget* Parent);

    QLabel* lblProductName;
    QLabel* lblVersion;
    QPushButton* OKButton;
};

// The program's picture (About box, window icon).
QPixmap ProgramIcon();

// "Version " text of the program: its build version.
QString ProgramVersionText();
