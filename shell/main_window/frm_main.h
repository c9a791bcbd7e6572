#pragma once
// The main window: an MDI frame with the program's menus, toolbars, recent files, window list and
// status bar. Commands are QActions named after their handlers (Command("MatrixLoadClick")); each
// carries its enabling tag (property "Tag", a CommandTag) and bar category (property "Category"), and the
// idle handler enables them by tag. Commands whose work lives elsewhere are connected there.
#include "project/project_file.h"
#include "project/database/row_id.h"
#include "project/user_prompts.h"
#include "records/kddata.h"
#include "shell/command_line.h"
#include "shell/main_settings.h"
#include "shell/main_window/command_tags.h"
#include "variant/variant.h"

#include <QMainWindow>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class QComboBox;
class QMdiArea;
class QMenu;
class QToolBar;
class TBlockedWindowClose;
class TFormSize;
class TfrmComm;
class THistoryLink;
class TRecorderActions;
class TMatrixWindowStore;
struct TActionDialogs;
class TSetupActions;
class TSetupLink;
struct TSetupDialogs;
class TMainLink;
class TMainStatusBar;
class TPreparedReport;

struct TMainOptions {
    const TVariant* Variant = nullptr;  // nullptr: the current variant
    TCommandLine CommandLine;
    TUserPrompts* Prompts = nullptr;    // not owned; nullptr: the program's Qt boxes
    TMainLink* Link = nullptr;          // not owned; nullptr: no recorder link
    bool ShowSplash = true;             // the splash at start-up
    std::chrono::milliseconds SplashTime{3000};
};

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // Caption, switches, menus, status bar and the program's folders (created when missing); the
    // settings folder becomes the current directory.
    explicit TfrmMain(TMainOptions Options, QWidget* Parent = nullptr);
    ~TfrmMain() override;

    const TVariant& Variant;
    bool AdminMode = false;
    bool ExtraMode = false;
    bool TraceMode = false;
    bool PapailiouMode = false;
    QString SettingsFolder;   // ends in "/"
    QString DocumentsFolder;  // ends in "/"
    QString DatabaseFolder;   // the settings folder
    int Style = 1;
    std::array<bool, ReportFlagCount> ReportFlags{};
    int ExtraWaitTime = 4;
    QString ProjectName;  // from the command line or the settings, before FormShow opens it
    QString Build;        // [Main] Build as read at show

    QString Title() const;
    QString SettingsFile() const;
    QString ScratchProjectPath() const;  // DatabaseFolder + "<" + program name + ">"

    // Runs once the window is shown: placement, settings, admin mode, toolbar layout, splash,
    // databases, then the idle handler.
    void FormShow();
    // True once FormShow has opened the project and the library; until then only the commands
    // UsableWhileStarting allows are enabled, and recent files and dropped files wait too.
    bool StartUpDone() const { return StartedUp; }

    QAction* Command(const QString& Name) const;
    const QList<QAction*>& Commands() const { return AllCommands; }
    QMenu* Menu(const QString& Title) const;
    QToolBar* ToolBar(const QString& Title) const;
    QMdiArea* MdiArea() const { return FMdiArea; }
    TMainStatusBar* StatusBar() const { return FStatusBar; }
    QComboBox* cbRadioDevices = nullptr;
    QComboBox* cbFFTWindow = nullptr;
    TFormSize* FormSize = nullptr;
    TRecentFiles& RecentFiles() { return *Recent; }
    void AddRecentFile(const QString& File);
    TUserPrompts& Prompts() { return *FPrompts; }
    TMainLink* Link() const { return FLink; }
    void SetLink(TMainLink* Link) { FLink = Link; }

    // Runs whenever the program is idle: enables the tagged commands, fills the statistics panel and
    // sets the device lamp.
    void UpdateMainActions();
    // Whether the idle pass wants Action enabled in this state of the link, the windows and the project.
    bool CommandEnabled(const QAction& Action, const TLinkState& Link, TActiveChart Active, bool AllOpen) const;
    // Makes UpdateMainActions the application's idle handler again (after a dialog had its own).
    void InstallIdleHandler();
    TLinkState CurrentLinkState() const;
    TActiveChart ActiveChart() const;
    void ApplyStyle();
    void ShowBarCategory(const QString& Name, bool Visible);
    void CloseAllCharts();
    // Opens a chart window in the child area, freed when closed, within the area's visible part.
    void ShowChartWindow(QWidget* Window);
    // "Edit...": the project editor modally, then every open matrix chart window refreshed.
    void FileEditClick(TDM& DM);
    void RefreshMatrixCharts();
    void ShowNoHelpMessage();
    void HelpClick();
    void AboutClick();

    int WakeRecorder(bool AllowAnyType);
    void ShowResultMessage(std::uint16_t Code);

    void ShowDeviceIndicator(bool On);
    void ShowRecorderIndicator(bool On);
    void ShowActivityIndicator(bool On, bool Error);

    // Runs Handler; an exception becomes an error box instead of leaving the event handler.
    void Guarded(const std::function<void()>& Handler);
    // Connects a command to a handler through the guard.
    void OnCommand(const QString& Name, std::function<void()> Handler);

    // While a TBusy lives (a recorder action or a long operation), the window refuses to close. A close
    // asked for meanwhile, also the window manager's that Qt drops while a modal box blocks the window,
    // is remembered and carried out once the outermost TBusy has ended (frm_main_busy.cpp).
    class TBusy {
    public:
        explicit TBusy(TfrmMain& Main);
        ~TBusy();
        TBusy(const TBusy&) = delete;
        TBusy& operator=(const TBusy&) = delete;

    private:
        TfrmMain& Main;
        std::unique_ptr<TBlockedWindowClose> WindowManagerClose;  // the outermost TBusy's only
    };
    bool Busy() const { return BusyDepth > 0; }
    // True from a close refused because the window was busy until that close is carried out; a long
    // operation that can end early asks it between its steps.
    bool CloseRequestedWhileBusy() const { return CloseRefusedBusy; }
    // The session's close (logout, kill): while busy it is noted like the user's, and an operation
    // that would ask the user what to do about a close ends where it can without asking.
    void CloseForSession();
    bool SessionCloseRequestedWhileBusy() const { return SessionCloseRefusedBusy; }
    // Runs each time a close is noted while busy; an operation that asks the user about it sets it.
    std::function<void()> OnCloseWhileBusy;

    // Hands the window's folders to the project life cycle and connects the File commands, the
    // recent files, dropped files, the caption and the close question to it.
    void ConnectProject(TProjectFile& Project, TDM& DM);
    // ---- project commands (frm_main_project_commands.cpp)
    // Stored matrices open as chart windows reading the open project; the chart windows' questions
    // about unsaved counts come before the project's own.
    void ConnectProjectCommands(TProjectFile& Project, TDM& DM);
    // Asks every matrix window with unsaved counts, last first; false when one must stay open.
    bool QueryCharts();

    // Data-file life cycle; ConnectProject supplies it, tests may replace parts.
    std::function<int()> AskSaveChanges = [] { return 0; };
    std::function<bool()> IsScratchProject = [] { return true; };
    std::function<bool(bool ReopenAfterSave)> SaveProjectAs = [](bool) { return false; };
    std::function<bool()> SaveProject = [] { return true; };
    std::function<void()> DiscardChanges = [] {};
    std::function<QString()> OpenProjectPath = [] { return QString(); };  // "" for the scratch project
    std::function<bool()> AllTablesOpen = [] { return false; };
    std::function<bool()> HasUnsavedChanges = [] { return false; };
    std::function<bool()> OpenDatabases;  // start-up step after the splash; false ends the program
    std::function<void(const QStringList& Files)> HandleDropFiles;
    void DropFiles(const QStringList& Files);
    std::function<void(const QString& File)> OpenRecentFile;

    // Report commands ("Report setup...", "Generate Report...", "Create PDF...", "Print"). The
    // templates are read from ReportTemplateFolder (ends in "/"; empty: beside the program);
    // ShowReport shows a prepared report (the modal preview unless replaced); PdfFile is the file its
    // PDF export proposes. Reports of a measurement go to the documents folder under the recorder's
    // serial number and the measurement number.
    void ReportSetupClick();
    void DisplayReportClick(bool CreatePdf);
    void PrintClick();
    QString ReportTemplateFolder;
    std::function<void(const TPreparedReport& Report, const QString& PdfFile)> ShowReport;

    // ---- recorder actions (frm_main_matrix_actions.cpp, frm_main_history_actions.cpp, frm_main_firmware.cpp)
    // Connects the matrix, history and firmware commands to the open project and the communication
    // form.
    void ConnectRecorderActions(TDM& DM, TfrmComm& Comm);
    TRecorderActions* RecorderActions() const { return FRecorderActions.get(); }
    // Opens the chart window of a stored matrix (by default a TfrmChild2DGraphs over the open project).
    std::function<void(const TRecorderSetup& Setup, const TMatrixData& Matrix, const std::string& SerialNo,
                       TRowId DeviceID, TRowId MatrixID)> CreateMatrixChart;
    void MatrixLoadClick();
    void MatrixOpenClick();
    void MatrixDeleteClick();
    void ImportClick();
    void TimehistoryOpenClick();
    void TimehistoryDeleteClick();
    void OpenSlowTimehistoryClick();
    void DeleteSlowTimehistoryClick();
    void LoadTimeHistoryClick();
    void LoadAllTimeHistsClick();
    void LoadSlowTimehistoryClick();
    void FirmwareUpgradeClick();

    // ---- setup and service actions, radio and service dialogs (frm_main_setup_actions.cpp) -------
    // Connects the Setup, Radio and Administration commands to the communication form.
    void ConnectSetupActions(TfrmComm& Comm);
    void SetDateTimeClick();
    void SetParametersClick();
    void RecorderConfigurationClick();
    void SaveCurrentSetupAsDefaultClick();
    void ResetToFactoryDefaultsClick();
    void ResetRecorderClick();
    void DataClearClick();
    void ResetBatteryClick();
    void BatteryInfoClick();
    void RecorderInfoClick();
    void SwitchAnalogOnClick();
    void SwitchAnalogOffClick();
    void FillSlowTimeHistoryClick();
    void DoSingleMeasurementClick();
    void MonitorLvdtPositionClick();
    void RadioSearchClick();
    void ConnectRecorderClick();
    void RadioDisconnectClick();
    void OpenRadioWindowClick();
    void RecorderRadioSetupClick();
    void MonitorMeasurementsClick();
    void DataTransferTestClick();

private:
    TSetupDialogs MakeSetupDialogs();
    TfrmComm* FSetupComm = nullptr;
    std::shared_ptr<TSetupLink> FSetupLink;
    std::shared_ptr<TSetupActions> FSetupActions;

private:
    TActionDialogs MakeActionDialogs(TDM& DM, TfrmComm& Comm);
    TfrmComm* FActionComm = nullptr;
    QString HexFolder;
    std::shared_ptr<TRecorderActions> FRecorderActions;
    std::shared_ptr<THistoryLink> FRecorderLink;
    bool FActionsLinked = false;

signals:
    void MainActionsUpdated();

protected:
    void closeEvent(QCloseEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    bool FormCloseQuery();
    void FormClose();
    void BuildCommands();
    void BuildFileMenu();
    void BuildProjectMenu();
    void BuildSetupMenu();
    void BuildRadioMenu();
    void BuildAdministrationMenu();
    void BuildWindowMenu();
    void BuildHelpAndStyleCommands();
    void BuildToolBars();
    void ConnectWindowCommands();
    QAction* Add(QMenu* Menu, const char* Name, const char* Caption, int Tag = CommandTag::Unruled);
    QMenu* AddMenu(QMenu* Parent, const char* Title, const char* Category);
    void RebuildRecentFilesMenu();
    void FillWindowList();
    void ShowSplash();
    void ReadSettings();
    TMainSettings CurrentSettings() const;
    void MakeFolder(const QString& Path);
    void NoteCloseWhileBusy();
    void ConnectReportCommands();
    QString ReportTemplateFile(int Report) const;

    TMainOptions Options;
    std::unique_ptr<TUserPrompts> OwnPrompts;
    TUserPrompts* FPrompts = nullptr;
    TMainLink* FLink = nullptr;
    QMdiArea* FMdiArea = nullptr;
    TMainStatusBar* FStatusBar = nullptr;
    TRecentFiles OwnRecent;
    TRecentFiles* Recent = &OwnRecent;
    QList<QAction*> AllCommands;
    QList<QAction*> RecentFileActions;
    QAction* RecentFilesEnd = nullptr;
    QList<QAction*> WindowListActions;
    QMenu* WindowMenu = nullptr;
    QString CurrentCategory;
    int BusyDepth = 0;
    bool CloseRefusedBusy = false;
    bool SessionCloseRefusedBusy = false;
    bool Shown = false;
    bool StartedUp = false;
    bool Closed = false;
    TDM* ReportDM = nullptr;  // the data module the report commands read their rows from
};

// The toolbar layout's settings key ([Toolbars] State), written at close.
extern const char* const ToolbarLayoutSection;
