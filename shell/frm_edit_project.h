#pragma once
// "Edit project": the project's description and, per recorder, its descriptions, S-N curve and
// conductor data (the bundle program: its bundle data), edited straight in the open project's rows
// among its unsaved edits.
#include <QDialog>

#include <cstdint>
#include <map>
#include <string>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTabWidget;
class TDM;
class TFloatEdit;
class TUserPrompts;

// Whether a control of the given tag is enabled for the focused recorder's USE: 1 strand data,
// 2 area/EI, 3 factor, 99 anything but None, 100 and 999 always; nothing without a recorder.
bool ProjectEditorControlEnabled(int Tag, int Use, bool HasDevice);

// "####0.0#": one or two decimals, the system's decimal separator.
QString FactorText(double Factor);

class TfrmEditProject : public QDialog {
    Q_OBJECT
public:
    TfrmEditProject(TDM& DM, TUserPrompts& Prompts, QWidget* Parent = nullptr);

    void RefreshNumEdits();
    void NumEditChange(TFloatEdit* Edit);
    void UpdateControls();  // the dialog's idle handler
    void CalcFactor();
    void Button1Click();
    void btnHelpClick();
    // Cancel and closing the window: asks "Save changes?" while rows are pending.
    void reject() override;

    QTabWidget* Pages = nullptr;
    QTableView* DeviceList = nullptr;
    TFloatEdit *NumEditA = nullptr, *NumEditB = nullptr, *NumEditY = nullptr, *NumEditZ = nullptr,
               *NumEditM = nullptr, *NumEditMaxBend = nullptr, *NumEditMaxAmpl = nullptr, *NumEditAREA = nullptr,
               *NumEditEI = nullptr, *NumEditFACTOR = nullptr, *NumEditTEMP = nullptr, *NumEditSTRESS = nullptr,
               *NumEditDOUT = nullptr, *NumEditDIST = nullptr;
    // "&Bundle data" (bundle program only; NumEditDIST is its first edit there).
    TFloatEdit *NumEditSUBSPAN = nullptr, *NumEditBUNDLE = nullptr, *NumEditFORCE = nullptr,
               *NumEditWEIGHT = nullptr;
    QComboBox* DBComboBox1 = nullptr;  // BUNDLETYP: a listed bundle type or free text
    QButtonGroup* UseGroup = nullptr;
    QTableView* StrandGrid = nullptr;
    QComboBox* MaterialLookup = nullptr;
    QLabel* ResultLabel = nullptr;
    QPushButton* CalculateButton = nullptr;
    QPushButton* HelpButton = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    QWidget* BuildProjectPage();
    QWidget* BuildRecordersPage();
    QWidget* BuildSNPage();
    QWidget* BuildConductorPage();
    QWidget* BuildBundlePage();
    TFloatEdit* NumEdit(QWidget* Parent, const char* Field, int Tag);
    void Tag(QWidget* Control, int Tag);
    bool HasDevice() const;
    int DeviceUse() const;
    void FillMaterials();
    bool MayClose();  // the close query; closing the window goes through reject()

    TDM& DM;
    TUserPrompts& Prompts;
    const bool Bundle;
    std::map<TFloatEdit*, std::string> EditFields;
    bool Filling = false;
    std::int64_t ShownDevice = 0;  // the recorder whose values the edits show
};
