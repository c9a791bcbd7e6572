#pragma once
// When a main-window command is enabled: each command carries a tag 1..7 naming its rule.
#include <optional>
#include <string_view>

struct TLinkState {
    bool Linked = false;       // a recorder answers on the current link
    bool IsRadio = false;      // the attached USB device is the radio dongle
    int KnownRecorders = 0;    // entries of the "Recorder" selector
};

enum class TActiveChart { None, Matrix, TimeHist, SlowTimeHist, Other };

// Enabled state for a command of tag Tag; nullopt for tags the idle handler leaves alone (0, >7).
std::optional<bool> EnabledByTag(int Tag, const TLinkState& Link, TActiveChart Active);

// The recorder commands whose downloads go into the project: they wait, whatever their tag says, until
// the project and the library are open.
bool StoresIntoProject(std::string_view CommandName);

// The commands that touch neither the project, the library nor a recorder (window arrangement, help,
// looks): the only ones live while start-up, About box included, has not yet opened the project and
// the library. Every other command waits for it.
bool UsableWhileStarting(std::string_view CommandName);
