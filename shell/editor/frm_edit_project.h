#pragma once
// "Edit project": the project's description and, per recorder, its descriptions, S-N curve and
// conductor data (the bundle program: its bundle data), edited straight in the open project's rows
// among its unsaved edits.
#include <QDialog>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTabWidget;
class TDataSet;
class TDM;
class TFloatEdit;
class TUserPrompts;

// The enabling rules of the editor's controls, by the tag each control carries. Without a focused
// recorder every tagged control is disabled; untagged controls are left alone. The bundle program
// enables every tagged control with a recorder, whatever its tag.
namespace EditorTag {
constexpr int Untagged = 0;
constexpr int StrandDataUse = 1;  // USE is strand data
constexpr int AreaEIUse = 2;      // USE is area/EI
constexpr int FactorUse = 3;      // USE is a factor
constexpr int ModelUse = 99;      // USE is anything but None
constexpr int AnyUse = 100;       // any recorder
constexpr int UseChoice = 999;    // any recorder: the USE choice itself and the clamp distance
}  // namespace EditorTag

// Whether a control of the given tag is enabled for the focused recorder's USE.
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
    void PostAndClose();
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
    QComboBox* cbBundleType = nullptr;  // BUNDLETYP: a listed bundle type or free text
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
    // Hands in the grids' open cell editors; false while one keeps a text its cell refuses (shown there).
    bool HandInCellEditors();
    bool CellTyped() const;  // a grid's open cell editor holds a text other than its cell's
    // The tables with edits not posted yet, once the edits and cells have handed theirs in.
    std::vector<TDataSet*> PendingTables();

    TDM& DM;
    TUserPrompts& Prompts;
    const bool Bundle;
    std::map<TFloatEdit*, std::string> EditFields;
    bool Filling = false;
    std::int64_t ShownDevice = 0;  // the recorder whose values the edits show
};
