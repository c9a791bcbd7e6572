#include "shell/main_window/frm_main.h"

#include "platform/help/help_viewer.h"
#include "project/charts/frm_child_2d_graphs.h"
#include "project/charts/frm_child_slow_time_hist.h"
#include "project/charts/frm_child_time_hist.h"
#include "records/my_ini_file.h"
#include "records/shown_text.h"
#include "shell/idle_handler.h"
#include "shell/main_window/command_hints.h"
#include "shell/main_window/frm_about.h"
#include "shell/recorder/main_link.h"
#include "shell/main_window/main_status_bar.h"
#include "shell/main_window/mdi_tiling.h"
#include "shell/result_messages.h"
#include "shell/user_folders.h"
#include "shell/widgets/form_size.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QStandardPaths>
#include <QStyle>
#include <QThread>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <stdexcept>

const char* const ToolbarLayoutSection = "Toolbars";

namespace {

bool IsChartWindow(const QWidget* Widget)
{
    return qobject_cast<const TfrmChild2DGraphs*>(Widget) || qobject_cast<const TfrmChildTimeHist*>(Widget) ||
           qobject_cast<const TfrmChildSlowTimeHist*>(Widget);
}

QString WithSlash(QString Folder)
{
    if (!Folder.endsWith(QLatin1Char('/')))
        Folder += QLatin1Char('/');
    return Folder;
}

// Both folders are made absolute while the current folder is still the start folder: the window then
// moves to the settings folder, where a relative name would mean another folder.
QString LocalDataFolder()
{
    // The XDG data home itself (~/.local/share); the program's folder goes below it. A relative one
    // is not valid and is passed over, as XDG says.
    const QString folder = qEnvironmentVariable("XDG_DATA_HOME");
    return QDir(folder.isEmpty() || QDir::isRelativePath(folder) ? QDir::homePath() + QStringLiteral("/.local/share")
                                                                 : folder)
        .absolutePath();
}

QString UserDocumentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder.isEmpty() ? QDir::currentPath() : folder).absolutePath();
}

}  // namespace

TfrmMain::TfrmMain(TMainOptions Opts, QWidget* Parent)
    : QMainWindow(Parent), Variant(Opts.Variant ? *Opts.Variant : CurrentVariant()), Options(std::move(Opts))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(ProgramIcon());
    if (Options.Prompts) {
        FPrompts = Options.Prompts;
    } else {
        OwnPrompts = std::make_unique<TQtUserPrompts>(this);
        FPrompts = OwnPrompts.get();
    }
    FLink = Options.Link;
    ReportFlags.fill(true);

    setWindowTitle(Title());
    setAcceptDrops(true);
    AdminMode = Options.CommandLine.AdminMode;
    ExtraMode = Options.CommandLine.ExtraMode;
    TraceMode = Options.CommandLine.TraceMode;
    PapailiouMode = Options.CommandLine.PapailiouMode;

    FMdiArea = new QMdiArea(this);
    FMdiArea->setObjectName(QStringLiteral("MdiArea"));
    FMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(FMdiArea);

    FStatusBar = new TMainStatusBar(this);
    setStatusBar(FStatusBar);
    FStatusBar->SetPanelText(1, QStringLiteral(" No device connected"));
    FStatusBar->SetPanelText(4, QString());
    FStatusBar->SetPanelVisible(2, false);
    FStatusBar->SetPanelVisible(3, false);
    FStatusBar->SetPanelVisible(5, false);
    FStatusBar->SetPanelVisible(4, true);

    BuildCommands();
    resize(1125, 605 + menuBar()->sizeHint().height() + 60 + FStatusBar->sizeHint().height());
    setMinimumHeight(270);

    FormSize = new TFormSize(this);
    FormSize->SaveName.clear();  // no placement file until the settings folder exists
    const QString program = QString::fromStdString(Variant.ProgramName);
    TakeHomeFromUserDatabaseWhenUnset();
    try {
        const QString settings = WithSlash(LocalDataFolder()) + program + QLatin1Char('/');
        MakeFolder(settings);
        SettingsFolder = settings;
        const QString documents = WithSlash(UserDocumentsFolder()) + program + QLatin1Char('/');
        MakeFolder(documents);
        DocumentsFolder = documents;
        if (!QDir::setCurrent(SettingsFolder))
            throw std::runtime_error("I/O error: cannot change to " + SettingsFolder.toStdString());
        DatabaseFolder = SettingsFolder;
        FormSize->SaveName = SettingsFile();
    } catch (const std::exception& e) {
        // The error box of the program; start-up goes on without the later steps.
        Prompts().Error(QString::fromLocal8Bit(e.what()));
    }
}

TfrmMain::~TfrmMain()
{
    if (ApplicationIdleHandler())
        SetApplicationIdleHandler(nullptr);
}

void TfrmMain::MakeFolder(const QString& Path)
{
    if (const QString why = MakeFolderOrSayWhyNot(Path); !why.isEmpty())
        throw std::runtime_error(why.toLocal8Bit().toStdString());
}

QString TfrmMain::Title() const
{
    return QString::fromStdString(Variant.Title);
}

QString TfrmMain::SettingsFile() const
{
    return SettingsFolder + QString::fromStdString(Variant.ProgramName) + QStringLiteral(".ini");
}

QString TfrmMain::ScratchProjectPath() const
{
    return DatabaseFolder + QLatin1Char('<') + QString::fromStdString(Variant.ProgramName) + QLatin1Char('>');
}

// ---- commands ----------------------------------------------------------------------------------

QAction* TfrmMain::Add(QMenu* Menu, const char* Name, const char* Caption, int Tag)
{
    auto* action = new QAction(QString::fromUtf8(Caption), this);
    action->setObjectName(QString::fromLatin1(Name));
    action->setProperty("Tag", Tag);
    action->setProperty("Category", CurrentCategory);
    if (const QString hint = CommandHint(Name); !hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    if (Menu)
        Menu->addAction(action);
    AllCommands.append(action);
    return action;
}

QMenu* TfrmMain::AddMenu(QMenu* Parent, const char* Title, const char* Category)
{
    QMenu* menu = Parent ? Parent->addMenu(QString::fromUtf8(Title)) : menuBar()->addMenu(QString::fromUtf8(Title));
    menu->setObjectName(QString::fromUtf8(Title));
    menu->setToolTipsVisible(true);  // only the commands with a hint show one
    menu->menuAction()->setProperty("Category", QString::fromUtf8(Category));
    CurrentCategory = QString::fromUtf8(Category);
    return menu;
}

void TfrmMain::BuildCommands()
{
    BuildFileMenu();
    BuildProjectMenu();
    BuildSetupMenu();
    BuildRadioMenu();
    BuildAdministrationMenu();
    BuildWindowMenu();
    BuildHelpAndStyleCommands();
    BuildToolBars();
    ConnectReportCommands();
    ConnectWindowCommands();
}

void TfrmMain::BuildFileMenu()
{
    QStyle* style = QApplication::style();
    QMenu* file = AddMenu(nullptr, "File", "File");
    Add(file, "FileNewClick", "New")->setIcon(style->standardIcon(QStyle::SP_FileIcon));
    Add(file, "FileOpenClick", "Open...")->setIcon(style->standardIcon(QStyle::SP_DialogOpenButton));
    file->addSeparator();
    Add(file, "FileSaveClick", "Save")->setIcon(style->standardIcon(QStyle::SP_DialogSaveButton));
    Add(file, "FileSaveAsClick", "Save as...");
    file->addSeparator();
    RecentFilesEnd = file->addSeparator();
    Add(file, "ImportClick", "Import...");
    file->addSeparator();
    Add(file, "PrintClick", "Print", CommandTag::ChartActive)
        ->setIcon(style->standardIcon(QStyle::SP_FileDialogDetailedView));
}

void TfrmMain::BuildProjectMenu()
{
    QStyle* style = QApplication::style();
    QMenu* project = AddMenu(nullptr, "Project", "Project");
    Add(project, "FileEditClick", "Edit...")->setIcon(style->standardIcon(QStyle::SP_FileDialogContentsView));
    QMenu* results = AddMenu(project, "Measurement results", "Measurement results");
    Add(results, "MatrixLoadClick", "Load", CommandTag::RecorderLinked);
    results->addSeparator();
    Add(results, "MatrixOpenClick", "Open...");
    Add(results, "MatrixDeleteClick", "Delete...");
    CurrentCategory = QStringLiteral("Time history");
    QMenu* history = AddMenu(project, "Time history", "Time history");
    QMenu* vibration = AddMenu(history, "Vibration", "Vibration");
    Add(vibration, "LoadTimeHistoryClick", "Load", CommandTag::RecorderLinked);
    Add(vibration, "LoadAllTimeHistsClick", "Load all", CommandTag::RecorderLinked);
    vibration->addSeparator();
    Add(vibration, "TimehistoryOpenClick", "Open...");
    Add(vibration, "TimehistoryDeleteClick", "Delete...");
    QMenu* wind = AddMenu(history, "Wind/Temperature", "Wind/Temperature");
    Add(wind, "LoadSlowTimehistoryClick", "Load", CommandTag::RecorderLinked);
    wind->addSeparator();
    Add(wind, "OpenSlowTimehistoryClick", "Open...");
    Add(wind, "DeleteSlowTimehistoryClick", "Delete...");
    CurrentCategory = QStringLiteral("Project");
    project->addSeparator();
    Add(project, "DisplayReportClick", "Generate Report...", CommandTag::MatrixActive);
    Add(project, "CreatePdfClick", "Create PDF...", CommandTag::MatrixActive)->setVisible(false);
    Add(project, "ReportSetupClick", "Report setup...")->setVisible(false);
}

void TfrmMain::BuildSetupMenu()
{
    QMenu* setup = AddMenu(nullptr, "Setup", "Setup");
    Add(setup, "RecorderInfoClick", "Display recorder info...", CommandTag::RecorderLinked);
    setup->addSeparator();
    Add(setup, "DoSingleMeasurementClick", "Do single measurement", CommandTag::RecorderLinked);
    Add(setup, "MonitorLvdtPositionClick", "Monitor LVDT position...", CommandTag::RecorderLinked);
    Add(setup, "DataClearClick", "Delete recorder data...", CommandTag::RecorderLinked);
    setup->addSeparator();
    Add(setup, "SetParametersClick", "Recorder parameters...", CommandTag::RecorderLinked);
    Add(setup, "SetDateTimeClick", "Recorder date/time...", CommandTag::RecorderLinked);
    setup->addSeparator();
    Add(setup, "BatteryInfoClick", "Show battery info...", CommandTag::RecorderLinked);
    Add(setup, "ResetBatteryClick", "Reset battery...", CommandTag::RecorderLinked);
    setup->addSeparator();
    Add(setup, "ResetRecorderClick", "Reset recorder...", CommandTag::RecorderLinked);
}

// The radio commands and the recorder selector, whose toolbar entry is a command of its own.
void TfrmMain::BuildRadioMenu()
{
    QMenu* radio = AddMenu(nullptr, "Radio", "Radio");
    Add(radio, "RadioSearchClick", "Search recorders...", CommandTag::DongleAttached);
    Add(radio, "ConnectRecorderClick", "Connect...", CommandTag::RadioRecordersKnown);
    cbRadioDevices = new QComboBox(this);
    cbRadioDevices->setObjectName(QStringLiteral("cbRadioDevices"));
    cbRadioDevices->setFixedWidth(91);
    cbRadioDevices->setToolTip(QStringLiteral("Recorder"));
    auto* selector = new QWidgetAction(this);
    selector->setDefaultWidget(cbRadioDevices);
    selector->setText(QStringLiteral("Recorder"));
    selector->setObjectName(QStringLiteral("cbRadioDevicesItem"));
    selector->setProperty("Tag", CommandTag::RadioRecordersKnown);
    selector->setProperty("Category", CurrentCategory);
    AllCommands.append(selector);
    // The menu entry opens the selector on the Radio toolbar.
    QAction* recorderEntry = Add(radio, "RecorderSelectorMenuItem", "Recorder", CommandTag::RadioRecordersKnown);
    connect(recorderEntry, &QAction::triggered, cbRadioDevices, &QComboBox::showPopup);
    Add(radio, "RadioDisconnectClick", "Disconnect", CommandTag::RadioLinked);
}

void TfrmMain::BuildAdministrationMenu()
{
    QMenu* admin = AddMenu(nullptr, "Administration", "Administration");
    Add(admin, "ResetToFactoryDefaultsClick", "Do initial recorder reset...", CommandTag::RecorderLinked);
    Add(admin, "SaveCurrentSetupAsDefaultClick", "Save current setup as default...", CommandTag::RecorderLinked);
    Add(admin, "RecorderConfigurationClick", "Recorder configuration...", CommandTag::RecorderLinked);
    Add(admin, "FirmwareUpgradeClick", "Firmware upgrade...", CommandTag::RecorderLinked);
    admin->addSeparator();
    Add(admin, "RecorderRadioSetupClick", "Recorder radio configuration...", CommandTag::RadioLinked);
    Add(admin, "OpenRadioWindowClick", "Open radio dialog...", CommandTag::DongleAttached);
    admin->addSeparator();
    Add(admin, "MonitorMeasurementsClick", "Monitor measurements...", CommandTag::RecorderLinked);
    Add(admin, "DataTransferTestClick", "Data transfer testing...");
    admin->addSeparator();
    Add(admin, "FillSlowTimeHistoryClick", "Fill slow time history");
    admin->addSeparator();
    Add(admin, "SwitchAnalogOnClick", "Switch analog part ON", CommandTag::RecorderLinked);
    Add(admin, "SwitchAnalogOffClick", "Switch analog part OFF", CommandTag::RecorderLinked);
}

void TfrmMain::BuildWindowMenu()
{
    WindowMenu = AddMenu(nullptr, "Window", "Windows");
    Add(WindowMenu, "TileVerticalClick", "Tile &vertical");
    Add(WindowMenu, "TileHorizontalClick", "Tile &horizontal");
    Add(WindowMenu, "CascadeClick", "&Cascade");
    WindowMenu->addSeparator();
    Add(WindowMenu, "CloseAllClick", "&Close all");
    WindowMenu->addSeparator();
    connect(WindowMenu, &QMenu::aboutToShow, this, &TfrmMain::FillWindowList);
    Add(nullptr, "ArrangeIconsClick", "&Arrange icons");
}

// The Help menu, the two style commands (toolbar only) and the hidden FFT window selector.
void TfrmMain::BuildHelpAndStyleCommands()
{
    QStyle* style = QApplication::style();
    QMenu* help = AddMenu(nullptr, "Help", "Help");
    Add(help, "HelpClick", "ORMALIX Help")->setIcon(style->standardIcon(QStyle::SP_DialogHelpButton));
    Add(help, "AboutClick", "About ORMALIX");

    CurrentCategory = QStringLiteral("Style");
    Add(nullptr, "StyleXpClick", "XP");
    Add(nullptr, "StyleOffice11Click", "Office 11");
    CurrentCategory = QStringLiteral("Default");

    cbFFTWindow = new QComboBox(this);
    cbFFTWindow->setObjectName(QStringLiteral("cbFFTWindow"));
    cbFFTWindow->addItems({"None", "Triangle", "Cos2", "Gauss", "Hamming", "Blackman", "Blackman-Harris",
                           "Blackman-Nuttall"});
    cbFFTWindow->hide();
}

// Toolbars, all at the top.
void TfrmMain::BuildToolBars()
{
    auto addBar = [this](const char* Title, std::initializer_list<const char*> Names) {
        QToolBar* bar = addToolBar(QString::fromLatin1(Title));
        bar->setObjectName(QString::fromLatin1(Title));
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        for (const char* name : Names)
            bar->addAction(Command(QString::fromLatin1(name)));
        return bar;
    };
    addBar("File toolbar", {"FileNewClick", "FileOpenClick", "FileSaveClick", "PrintClick"});
    QToolBar* data = addBar("Data toolbar", {"FileEditClick"});
    for (QAction* submenu : {Menu(QStringLiteral("Measurement results"))->menuAction(),
                             Menu(QStringLiteral("Time history"))->menuAction()}) {
        data->addAction(submenu);
        if (auto* button = qobject_cast<QToolButton*>(data->widgetForAction(submenu)))
            button->setPopupMode(QToolButton::InstantPopup);
    }
    addBar("Misc toolbar", {"DisplayReportClick", "CreatePdfClick", "HelpClick"});
    addToolBarBreak();
    addBar("Recorder toolbar", {"RecorderInfoClick", "SetDateTimeClick", "SetParametersClick", "DataClearClick",
                                "DoSingleMeasurementClick"});
    addBar("Radio toolbar", {"RadioSearchClick", "ConnectRecorderClick", "cbRadioDevicesItem", "RadioDisconnectClick"});
    addBar("Style toolbar", {"StyleXpClick", "StyleOffice11Click"})->hide();
}

// The commands whose work is done by this window itself.
void TfrmMain::ConnectWindowCommands()
{
    OnCommand(QStringLiteral("TileVerticalClick"), [this] { TileSubWindows(*FMdiArea, TTileMode::Vertical); });
    OnCommand(QStringLiteral("TileHorizontalClick"), [this] { TileSubWindows(*FMdiArea, TTileMode::Horizontal); });
    OnCommand(QStringLiteral("CascadeClick"), [this] { FMdiArea->cascadeSubWindows(); });
    OnCommand(QStringLiteral("ArrangeIconsClick"), [this] {
        for (QMdiSubWindow* window : FMdiArea->subWindowList())
            if (window->isMinimized())
                window->showMinimized();
    });
    OnCommand(QStringLiteral("CloseAllClick"), [this] { CloseAllCharts(); });
    OnCommand(QStringLiteral("StyleXpClick"), [this] {
        Style = 0;
        ApplyStyle();
    });
    OnCommand(QStringLiteral("StyleOffice11Click"), [this] {
        Style = 1;
        ApplyStyle();
    });
    OnCommand(QStringLiteral("HelpClick"), [this] { HelpClick(); });
    OnCommand(QStringLiteral("AboutClick"), [this] { AboutClick(); });
    OnCommand(QStringLiteral("FileSaveClick"), [this] {
        if (IsScratchProject())
            SaveProjectAs(true);
        else
            SaveProject();
    });
    OnCommand(QStringLiteral("FileSaveAsClick"), [this] { SaveProjectAs(true); });
    // Recomputes the spectra of the open time-history windows (they listen to this selector).
    connect(cbFFTWindow, &QComboBox::currentIndexChanged, this, [this] {
        const auto windows = FMdiArea->subWindowList();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            if (auto* window = qobject_cast<TfrmChildTimeHist*>((*it)->widget()))
                Guarded([&] { window->CalcSpectrum(); });
    });
}

QAction* TfrmMain::Command(const QString& Name) const
{
    for (QAction* action : AllCommands)
        if (action->objectName() == Name)
            return action;
    return nullptr;
}

QMenu* TfrmMain::Menu(const QString& Title) const
{
    return findChild<QMenu*>(Title);
}

QToolBar* TfrmMain::ToolBar(const QString& Title) const
{
    return findChild<QToolBar*>(Title);
}

void TfrmMain::OnCommand(const QString& Name, std::function<void()> Handler)
{
    QAction* action = Command(Name);
    if (!action)
        throw std::logic_error("no command " + Name.toStdString());
    connect(action, &QAction::triggered, this, [this, Handler = std::move(Handler)] { Guarded(Handler); });
}

void TfrmMain::Guarded(const std::function<void()>& Handler)
{
    try {
        Handler();
    } catch (const std::exception& e) {
        Prompts().Error(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Prompts().Error(QStringLiteral("Unknown error"));
    }
}

// ---- recent files and window list ---------------------------------------------------------------

void TfrmMain::AddRecentFile(const QString& File)
{
    Recent->Add(File);
    RebuildRecentFilesMenu();
}

void TfrmMain::RebuildRecentFilesMenu()
{
    QMenu* file = Menu(QStringLiteral("File"));
    for (QAction* action : RecentFileActions)
        delete action;
    RecentFileActions.clear();
    const QStringList& items = Recent->Items();
    for (int i = 0; i < items.size(); ++i) {
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(items[i]), file);
        action->setObjectName(QStringLiteral("MRUItem%1").arg(i + 1));
        action->setData(items[i]);
        action->setEnabled(StartedUp);
        file->insertAction(RecentFilesEnd, action);
        const QString path = items[i];
        connect(action, &QAction::triggered, this, [this, path] {
            Guarded([&] {
                if (OpenRecentFile)
                    OpenRecentFile(path);
            });
        });
        RecentFileActions.append(action);
    }
}

void TfrmMain::FillWindowList()
{
    for (QAction* action : WindowListActions)
        delete action;
    WindowListActions.clear();
    QMdiSubWindow* current = FMdiArea->currentSubWindow();
    for (QMdiSubWindow* window : FMdiArea->subWindowList()) {
        auto* action = WindowMenu->addAction(window->windowTitle());
        action->setCheckable(true);
        action->setChecked(window == current);
        connect(action, &QAction::triggered, this, [this, window] {
            window->showNormal();
            FMdiArea->setActiveSubWindow(window);
        });
        WindowListActions.append(action);
    }
}

void TfrmMain::ShowChartWindow(QWidget* Window)
{
    Window->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* window = FMdiArea->addSubWindow(Window);
    // The child area places and sizes a new window inside its visible part by itself.
    window->show();
}

void TfrmMain::CloseAllCharts()
{
    const auto windows = FMdiArea->subWindowList();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (IsChartWindow((*it)->widget()))
            (*it)->close();
}

// ---- idle handler, styles, help ------------------------------------------------------------------

TLinkState TfrmMain::CurrentLinkState() const
{
    TLinkState state;
    if (FLink) {
        state.Linked = FLink->Linked();
        state.IsRadio = FLink->IsRadio();
    }
    state.KnownRecorders = cbRadioDevices->count();
    return state;
}

TActiveChart TfrmMain::ActiveChart() const
{
    const QMdiSubWindow* window = FMdiArea->currentSubWindow();
    if (!window || !window->widget())
        return TActiveChart::None;
    const QWidget* widget = window->widget();
    if (qobject_cast<const TfrmChild2DGraphs*>(widget))
        return TActiveChart::Matrix;
    if (qobject_cast<const TfrmChildTimeHist*>(widget))
        return TActiveChart::TimeHist;
    if (qobject_cast<const TfrmChildSlowTimeHist*>(widget))
        return TActiveChart::SlowTimeHist;
    return TActiveChart::Other;
}

// The idle pass runs each time the event loop is about to wait, so it gives each command its state
// once, computed whole: a command switched on and off again within one pass makes menus and toolbars
// lay themselves out, which wakes the loop, which runs the pass again. Setting an unchanged state is
// a no-op for actions and widgets alike.
bool TfrmMain::CommandEnabled(const QAction& Action, const TLinkState& Link, TActiveChart Active, bool AllOpen) const
{
    const std::string name = Action.objectName().toStdString();
    if (!StartedUp && !UsableWhileStarting(name))
        return false;
    if (!AllOpen && WorksOnTheProject(name))
        return false;
    if (name == "FileSaveClick")
        return HasUnsavedChanges();
    return EnabledByTag(Action.property("Tag").toInt(), Link, Active).value_or(true);
}

void TfrmMain::UpdateMainActions()
{
    const TLinkState link = CurrentLinkState();
    const TActiveChart active = ActiveChart();
    const bool allOpen = AllTablesOpen();
    for (QAction* action : AllCommands)
        action->setEnabled(CommandEnabled(*action, link, active, allOpen));
    for (QAction* action : RecentFileActions)
        action->setEnabled(StartedUp);
    cbRadioDevices->setEnabled(StartedUp &&
                               EnabledByTag(CommandTag::RadioRecordersKnown, link, active).value_or(true));
    if (AdminMode && FLink) {
        FStatusBar->SetPanelText(4, QStringLiteral("Timeout: %1, Dataerror: %2, Rec-CRC-Err: %3, Send-CRC-Err: %4")
                                        .arg(FLink->ErrorCounter(2))
                                        .arg(FLink->ErrorCounter(3))
                                        .arg(FLink->ErrorCounter(4))
                                        .arg(FLink->ErrorCounter(5)));
    } else {
        FStatusBar->SetPanelText(4, QString());
    }
    ShowDeviceIndicator(FLink && FLink->DeviceConnected());
    emit MainActionsUpdated();
}

void TfrmMain::InstallIdleHandler()
{
    SetApplicationIdleHandler([this] { Guarded([this] { UpdateMainActions(); }); });
}

void TfrmMain::ApplyStyle()
{
    const bool plain = Style == 0;
    const QString bars = plain ? QStringLiteral("QToolBar { background: #ece9d8; border: 0; spacing: 2px; }"
                                                "QMenuBar { background: #ece9d8; }")
                               : QStringLiteral("QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                                "stop:0 #e3effe, stop:1 #9ebff3); border: 0; spacing: 2px; }"
                                                "QMenuBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                                "stop:0 #e3effe, stop:1 #c4daf8); }");
    menuBar()->setStyleSheet(bars);
    for (QToolBar* bar : findChildren<QToolBar*>())
        bar->setStyleSheet(bars);
    FStatusBar->ApplyStyle(Style);
    setProperty("Look", plain ? QStringLiteral("XP") : QStringLiteral("Office 11"));
}

void TfrmMain::ShowBarCategory(const QString& Name, bool Visible)
{
    for (QAction* action : AllCommands)
        if (action->property("Category").toString() == Name)
            action->setVisible(Visible);
}

void TfrmMain::ShowNoHelpMessage()
{
    Prompts().Information(QStringLiteral("Sorry, currently no Help available."));
}

void TfrmMain::HelpClick()
{
    const QString program = QString::fromStdString(Variant.ProgramName);
    ShowHelpTopic(ProgramHelpFolder(program), program + QStringLiteral(".html"), Title());
}

void TfrmMain::AboutClick()
{
    TfrmAbout about(Title(), ProgramVersionText(), this);
    about.setWindowTitle(QStringLiteral("About ") + Title());
    about.exec();
}

// ---- recorder wake-up, results, indicators ------------------------------------------------------

int TfrmMain::WakeRecorder(bool AllowAnyType)
{
    if (!FLink)
        return 2;
    return ::WakeRecorder(*FLink, AllowAnyType, Variant);
}

void TfrmMain::ShowResultMessage(std::uint16_t Code)
{
    const auto message = ResultMessageFor(Code, Variant);
    if (!message)
        return;
    const QString text = QString::fromLatin1(message->Text.c_str());
    switch (message->Kind) {
    case TMessageKind::Information: Prompts().Information(text); break;
    case TMessageKind::Warning: Prompts().Warning(text); break;
    case TMessageKind::Error: Prompts().Error(text); break;
    }
}

void TfrmMain::ShowDeviceIndicator(bool On)
{
    FStatusBar->ShowDeviceIndicator(On, FLink && FLink->IsRadio());
}

void TfrmMain::ShowRecorderIndicator(bool On)
{
    FStatusBar->ShowRecorderIndicator(On, FLink && FLink->IsRadio());
}

void TfrmMain::ShowActivityIndicator(bool On, bool Error)
{
    FStatusBar->ShowActivityIndicator(On, Error);
}

// ---- show, settings, close ----------------------------------------------------------------------

void TfrmMain::ReadSettings()
{
    const TMainSettings s = SettingsFolder.isEmpty() ? TMainSettings{} : ReadMainSettings(SettingsFile());
    Style = s.Style;
    ApplyStyle();
    ReportFlags = s.ReportFlags;
    ExtraWaitTime = s.ExtraWaitTime;
    cbFFTWindow->setCurrentIndex(s.FFTWindowsIndex);
    cbRadioDevices->clear();
    cbRadioDevices->addItems(s.RadioDevices);
    cbRadioDevices->setCurrentIndex(s.SelectedDevice);
    Recent->SetItems(s.RecentFiles);
    RebuildRecentFilesMenu();
    if (ProjectName.isEmpty())
        ProjectName = s.ProjectName;
    Build = s.Build;
    FStatusBar->ShowSettingsNotice(SettingsFile(), s.FileRefusal);
}

TMainSettings TfrmMain::CurrentSettings() const
{
    TMainSettings s;
    s.Style = Style;
    s.ReportFlags = ReportFlags;
    s.FFTWindowsIndex = cbFFTWindow->currentIndex();
    s.SelectedDevice = cbRadioDevices->currentIndex();
    s.ProjectName = IsScratchProject() ? QString() : OpenProjectPath();
    s.RecentFiles = Recent->Items();
    s.Build = ProgramVersionText();
    return s;
}

void TfrmMain::FormShow()
{
    if (Shown)
        return;
    Shown = true;
    FStatusBar->SetPanelVisible(3, false);
    FStatusBar->BatteryBar()->setValue(55);
    if (!Options.CommandLine.ProjectName.isEmpty())
        ProjectName = Options.CommandLine.ProjectName;
    FormSize->Restore();
    ReadSettings();
    ShowBarCategory(QStringLiteral("Administration"), AdminMode);
    Menu(QStringLiteral("Administration"))->menuAction()->setVisible(AdminMode);
    if (!Variant.LvdtMonitor)
        Command(QStringLiteral("MonitorLvdtPositionClick"))->setVisible(false);
    if (!SettingsFolder.isEmpty() && Build == ProgramVersionText()) {
        const QByteArray layout = QByteArray::fromBase64(
            TMyIniFile(SettingsFile()).ReadString(ToolbarLayoutSection, QStringLiteral("State"), QString()).toLatin1());
        if (!layout.isEmpty())
            restoreState(layout);
    }
    // The enabling rules hold from the first moment the window is visible, the splash included:
    // it lets messages run for three seconds before anything is open, so every command that would
    // touch the project, the library or a recorder waits until they are.
    InstallIdleHandler();
    RunApplicationIdleHandler();
    if (Options.ShowSplash)
        ShowSplash();
    bool databasesOpen = true;
    if (OpenDatabases)
        Guarded([&] { databasesOpen = OpenDatabases(); });
    StartedUp = true;
    ShowRecorderIndicator(false);
    ShowActivityIndicator(false, false);
    InstallIdleHandler();
    RunApplicationIdleHandler();  // the waiting commands are live at once, not at the next idle moment
    if (!databasesOpen)
        close();
}

void TfrmMain::ShowSplash()
{
    TfrmAbout splash(Title(), ProgramVersionText(), this);
    splash.OKButton->setEnabled(false);
    splash.setWindowTitle(QStringLiteral("About ") + Title());
    splash.show();
    QElapsedTimer shown;
    shown.start();
    do {
        QCoreApplication::processEvents();
        RunApplicationIdleHandler();  // processEvents never goes idle by itself
        QThread::msleep(30);
    } while (shown.elapsed() < Options.SplashTime.count());
    splash.close();
}

bool TfrmMain::FormCloseQuery()
{
    if (Busy()) {
        NoteCloseWhileBusy();
        return false;  // a recorder action or a long operation is running; it must end first
    }
    if (!QueryCharts())
        return false;
    const int answer = AskSaveChanges();
    bool mayClose = answer >= 0;
    if (answer == 1) {
        if (IsScratchProject()) {
            if (!SaveProjectAs(true))
                mayClose = false;
        } else if (!SaveProject()) {
            mayClose = false;
        }
    } else if (answer == 2 && !IsScratchProject()) {
        DiscardChanges();
    }
    if (mayClose)
        CloseHelpWindows();
    return mayClose;
}

void TfrmMain::FormClose()
{
    FormSize->Save();
    if (FLink)
        FLink->CloseDown();
    // Without a settings folder there is no settings file: nothing lands in a random folder.
    if (SettingsFolder.isEmpty())
        return;
    WriteMainSettings(SettingsFile(), CurrentSettings());
    TMyIniFile(SettingsFile()).WriteString(ToolbarLayoutSection, QStringLiteral("State"),
                                           QString::fromLatin1(saveState().toBase64()));
}

void TfrmMain::closeEvent(QCloseEvent* Event)
{
    if (Closed) {
        Event->accept();
        return;
    }
    bool mayClose = false;
    Guarded([&] { mayClose = FormCloseQuery(); });
    if (!mayClose) {
        Event->ignore();
        return;
    }
    Guarded([&] { FormClose(); });
    Closed = true;
    SetApplicationIdleHandler(nullptr);
    Event->accept();
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* Event)
{
    if (StartedUp && Event->mimeData()->hasUrls())
        Event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* Event)
{
    QStringList files;
    for (const QUrl& url : Event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    if (files.isEmpty())
        return;
    Event->acceptProposedAction();
    DropFiles(files);
}

void TfrmMain::DropFiles(const QStringList& Files)
{
    if (!StartedUp)
        return;  // start-up has not opened the project yet: the drop would be replaced by it
    Guarded([&] {
        if (HandleDropFiles)
            HandleDropFiles(Files);
    });
}

// ---- project life cycle -------------------------------------------------------------------------

void TfrmMain::ConnectProject(TProjectFile& Project, TDM& DM)
{
    Project.DatabaseFolder = DatabaseFolder;
    Project.DocumentsFolder = DocumentsFolder;
    Project.ProgramFileName = QString::fromStdString(Variant.ProgramName);
    Project.ApplicationTitle = Title();
    Project.CloseAllCharts = [this] { CloseAllCharts(); };
    Project.RecentFiles.SetItems(Recent->Items());
    Recent = &Project.RecentFiles;
    RebuildRecentFilesMenu();
    connect(&Project, &TProjectFile::CaptionChanged, this, &QWidget::setWindowTitle);
    ConnectProjectCommands(Project, DM);

    AskSaveChanges = [&Project] { return Project.AskSaveChanges(); };
    IsScratchProject = [&Project] { return Project.IsScratchProject(); };
    SaveProjectAs = [&Project](bool Reopen) { return Project.SaveProjectAs(Reopen); };
    SaveProject = [&Project] { return Project.SaveProject(); };
    DiscardChanges = [&Project] { Project.DiscardChanges(); };
    OpenProjectPath = [&Project] {
        const QFileInfo file(Project.OpenFileName());
        return Project.OpenFileName().isEmpty() ? QString() : file.absolutePath() + QLatin1Char('/') + file.completeBaseName();
    };
    HandleDropFiles = [&Project](const QStringList& Files) { Project.HandleDropFiles(Files); };
    OpenRecentFile = [&Project](const QString& File) { Project.MRUListItemClick(File); };
    OpenDatabases = [this, &Project] {
        bool libraryOpen = true;
        // Without a settings folder the library would be made in whatever folder the program started in.
        if (!Variant.IsQL2() && (DatabaseFolder.isEmpty() || !Project.OpenConductorLibrary())) {
            Prompts().Error(QStringLiteral("Cannot open database:\r") + ShownFileName(DatabaseFolder));
            libraryOpen = false;
        }
        bool projectOpen = false;
        if (const QString& unreadable = Options.CommandLine.UnreadableProjectName; !unreadable.isEmpty()) {
            Prompts().Warning(QStringLiteral("Cannot open database:\r") + unreadable +
                              QStringLiteral("\r\rIts name holds bytes that are not UTF-8 text, so the file cannot "
                                             "be found by it. Give the file another name, for example in the "
                                             "file manager, and open it again."));
        } else if (!ProjectName.isEmpty()) {
            try {
                projectOpen = Project.OpenProject(ProjectName);
            } catch (const std::exception&) {
                projectOpen = false;
            }
            if (!projectOpen)
                Prompts().Warning(Project.CannotOpenMessage(ProjectName));
        }
        if (!projectOpen && !Project.CreateProjectFile(ScratchProjectPath()))
            Prompts().Warning(QStringLiteral("Cannot create database:\r") + ShownFileName(ScratchProjectPath()));
        return libraryOpen;
    };

    // Save and Save as are the window's own (the close question uses the same hooks).
    OnCommand(QStringLiteral("FileNewClick"), [&Project] { Project.FileNewClick(); });
    OnCommand(QStringLiteral("FileOpenClick"), [&Project] { Project.FileOpenClick(); });
    OnCommand(QStringLiteral("FileEditClick"), [this, &DM] { FileEditClick(DM); });
    connect(Menu(QStringLiteral("File")), &QMenu::aboutToShow, this, &TfrmMain::RebuildRecentFilesMenu,
            Qt::UniqueConnection);
    for (const char* name : {"FileNewClick", "FileOpenClick", "FileSaveClick", "FileSaveAsClick"})
        connect(Command(QString::fromLatin1(name)), &QAction::triggered, this, &TfrmMain::RebuildRecentFilesMenu);
    AllTablesOpen = [&Project] { return Project.AllTablesOpen(); };
    HasUnsavedChanges = [&DM] { return DM.HasUnsavedChanges(); };
    ReportDM = &DM;
}
