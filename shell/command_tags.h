#pragma once
// When a main-window command is enabled: each command carries a tag 1..7 naming its rule.
#include <optional>

struct TLinkState {
    bool Linked = false;       // a recorder answers on the current link
    bool IsRadio = false;      // the attached USB device is the radio dongle
    int KnownRecorders = 0;    // entries of the "Recorder" selector
};

enum class TActiveChart { None, Matrix, TimeHist, SlowTimeHist, Other };

// Enabled state for a command of tag Tag; nullopt for tags the idle handler leaves alone (0, >7).
std::optional<bool> EnabledByTag(int Tag, const TLinkState& Link, TActiveChart Active);
