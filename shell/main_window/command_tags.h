#pragma once
// When a main-window command is enabled: each command carries a tag (CommandTag) naming its rule.
#include <optional>
#include <string_view>

struct TLinkState {
    bool Linked = false;       // a recorder answers on the current link
    bool IsRadio = false;      // the attached USB device is the radio dongle
    int KnownRecorders = 0;    // entries of the "Recorder" selector
};

enum class TActiveChart { None, Matrix, TimeHist, SlowTimeHist, Other };

// The enabling rules, by the tag a command carries in its "Tag" property.
namespace CommandTag {
constexpr int Unruled = 0;              // left alone by the idle handler
constexpr int RecorderLinked = 1;       // a recorder answers on the current link
constexpr int DongleAttached = 2;       // the radio dongle is the attached device
constexpr int MatrixActive = 3;         // the active window is a matrix chart
constexpr int ChartActive = 4;          // the active window is a matrix, time history or wind/temperature chart
constexpr int RadioLinked = 5;          // a recorder answers through the dongle
constexpr int DongleUnlinked = 6;       // the dongle is attached and no recorder answers
constexpr int RadioRecordersKnown = 7;  // the dongle is attached and the "Recorder" selector lists recorders
}  // namespace CommandTag

// Enabled state for a command of tag Tag; nullopt for tags the idle handler leaves alone (Unruled, unknown).
std::optional<bool> EnabledByTag(int Tag, const TLinkState& Link, TActiveChart Active);

// The commands that read or write the open project (save, import, edit, the downloads, the stored
// measurements' Open and Delete): off, whatever their tag says, while the project's and the library's
// tables are not all open, at start-up and after a project whose tables could not be opened.
bool WorksOnTheProject(std::string_view CommandName);

// The commands that touch neither the project, the library nor a recorder (window arrangement, help,
// looks): the only ones live while start-up, About box included, has not yet opened the project and
// the library. Every other command waits for it.
bool UsableWhileStarting(std::string_view CommandName);
