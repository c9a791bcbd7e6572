#pragma once
// The dialogs in which the user describes a recorder or a measurement that was just stored. They
// edit the current rows of the data module's tables; the caller posts after OK and cancels otherwise.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDataSet;
class TDM;
class TUserPrompts;

class TfrmEditRecDesc : public QDialog {
    Q_OBJECT
public:
    TfrmEditRecDesc(TDM& DM, TUserPrompts& Prompts, QWidget* Parent = nullptr);

    QLabel* SerialNo = nullptr;
    QLabel* Model = nullptr;
    QLineEdit* Description = nullptr;
    QPlainTextEdit* Comments = nullptr;
    QPushButton* HelpButton = nullptr;

    void ShowNoHelpMessage();

private:
    TUserPrompts& Prompts;
};

// "Edit Measurement Description" of a stored matrix, time history or wind/temperature history.
class TMeasDescDialog : public QDialog {
    Q_OBJECT
public:
    QLineEdit* Description = nullptr;

protected:
    struct TShown {
        QString Label;
        TDataSet* Set;
        const char* Field;
    };
    TMeasDescDialog(TDM& DM, TDataSet& Measurements, const std::vector<TShown>& Shown, QWidget* Parent);
};

class TfrmEditMeasDesc : public TMeasDescDialog {
    Q_OBJECT
public:
    explicit TfrmEditMeasDesc(TDM& DM, QWidget* Parent = nullptr);
};

class TfrmEditTimeHistDesc : public TMeasDescDialog {
    Q_OBJECT
public:
    explicit TfrmEditTimeHistDesc(TDM& DM, QWidget* Parent = nullptr);
};

class TfrmEditSlowTimeHistDesc : public TMeasDescDialog {
    Q_OBJECT
public:
    explicit TfrmEditSlowTimeHistDesc(TDM& DM, QWidget* Parent = nullptr);
};
