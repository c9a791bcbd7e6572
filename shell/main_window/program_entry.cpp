#include "shell/main_window/program_entry.h"

#include "comm/frm_comm.h"
#include "platform/instance/instance_guard.h"
#include "platform/screen/screen_fit.h"
#include "project/dm.h"
#include "project/project_file.h"
#include "project/user_prompts.h"
#include "shell/command_line.h"
#include "shell/recorder/comm_link.h"
#include "shell/main_window/frm_main.h"
#include "shell/main_window/frm_main_link_status.h"
#include "shell/main_window/termination_request.h"
#include "shell/widgets/float_edit.h"

#include <cstdio>
#include <memory>
#include <exception>

bool TOrmalixApplication::notify(QObject* Receiver, QEvent* Event)
{
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const std::exception& e) {
        if (FPrompts)
            FPrompts->Error(QString::fromLocal8Bit(e.what()));
        else
            std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        if (FPrompts)
            FPrompts->Error(QStringLiteral("Unknown error"));
    }
    return false;
}

int RunProgram(int argc, char** argv, const TVariant& Variant)
{
    SelectVariant(Variant);
    TOrmalixApplication app(argc, argv);
    CatchTerminationSignals();

    // One instance per program file: a further start raises the running window and ends quietly.
    TInstanceGuard guard(QCoreApplication::applicationFilePath());
    try {
        if (guard.CheckPreviousInstance())
            return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    QApplication::setApplicationName(QString::fromStdString(Variant.ProgramName));
    // Every window and dialog opens within the screen's available area, also on small screens.
    TScreenFitter screenFitter;
    app.installEventFilter(&screenFitter);

    // A logout or kill closes the main window the ordinary way, so the settings are written and
    // unsaved changes are asked about, instead of the process vanishing. It listens from here on: a
    // box of the start-up (a settings folder that cannot be made) is closed too.
    TTerminationRequest termination;
    termination.ListenToSignals();
    TQtUserPrompts prompts;
    app.SetPrompts(&prompts);
    TMainOptions options;
    options.Variant = &Variant;
    // Before the main window moves to its settings folder: a relative project name is the start folder's.
    // The bytes themselves (QApplication has taken its own options out): a name that is not UTF-8 is told so.
    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    options.CommandLine = ParseRawCommandLine(arguments, Variant, QDir::currentPath());
    options.Prompts = &prompts;
    TFloatEdit::SetConversionErrorHandler([&prompts](const QString& Text) { prompts.Error(Text); });
    // Test-only: process tests and benchmarks skip the three-second splash.
    options.ShowSplash = qEnvironmentVariableIsEmpty("ORMALIX_NO_SPLASH");
    // ORMALIX makes its main window first, ORMALIX_QL2 its data module; the window is the main one either way.
    std::unique_ptr<TDM> DM;
    if (Variant.DataModuleFirst)
        DM = std::make_unique<TDM>(Variant);
    TfrmMain frmMain(options);
    prompts.SetParent(&frmMain);
    if (!DM)
        DM = std::make_unique<TDM>(Variant);
    TProjectFile project(*DM, prompts);
    frmMain.ConnectProject(project, *DM);
    // The recorder link, its dialogs the main window's; with ORMALIX_SIMULATOR set it talks to the simulator.
    TfrmComm frmComm(&frmMain);
    TCommLink link(frmComm);
    frmMain.SetLink(&link);
    ConnectLinkStatus(frmMain, frmComm);
    frmMain.ConnectRecorderActions(*DM, frmComm);
    frmMain.ConnectSetupActions(frmComm);

    QObject::connect(&guard, &TInstanceGuard::ActivationRequested, &frmMain, [&frmMain] {
        if (frmMain.isMinimized())
            frmMain.showNormal();
        frmMain.raise();
        frmMain.activateWindow();
    });

    termination.SetMainWindow(frmMain);
    frmMain.show();
    frmMain.FormShow();
    const int result = frmMain.isVisible() ? app.exec() : 0;
    app.SetPrompts(nullptr);
    TFloatEdit::SetConversionErrorHandler(nullptr);
    return result;
}
