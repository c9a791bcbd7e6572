#pragma once
// The main window of ORMALIX with its data module and an empty scratch project, made as the program
// makes them but without the splash, its questions answered by the given prompts; and a home folder
// of its own for the settings it reads and writes.
#include "project/dm.h"
#include "project/project_file.h"
#include "shell/main_window/frm_main.h"

#include <QTemporaryDir>

inline void UseHomeFolder(const QTemporaryDir& Home)
{
    qputenv("HOME", Home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (Home.path() + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (Home.path() + "/.config").toUtf8());
}

struct TBenchMainWindow {
    explicit TBenchMainWindow(TUserPrompts& Prompts) : Main(Options(Prompts)), DM(OrmalixVariant()), Project(DM, Prompts)
    {
        Main.ConnectProject(Project, DM);
    }

    static TMainOptions Options(TUserPrompts& Prompts)
    {
        TMainOptions options;
        options.Variant = &OrmalixVariant();
        options.Prompts = &Prompts;
        options.ShowSplash = false;
        return options;
    }

    TfrmMain Main;
    TDM DM;
    TProjectFile Project;
};
