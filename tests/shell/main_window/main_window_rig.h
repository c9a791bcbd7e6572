#pragma once
// The main window on a simulated recorder's link.
#include "shell/main_window/frm_main.h"
#include "tests/shell/actions_fixture.h"
#include "tests/shell/shell_fixtures.h"

#include <memory>

struct TMainWindowRig : TSimRecorderRig {
    // The main window on this rig's link, its boxes answered by Prompts, without the splash.
    std::unique_ptr<TfrmMain> MakeMain(TUserPrompts& Prompts) const
    {
        TMainOptions options;
        options.Variant = RigVariant;
        options.Prompts = &Prompts;
        options.Link = Link.get();
        options.ShowSplash = false;
        return std::make_unique<TfrmMain>(options);
    }
};
