#include "shell/main_window/command_tags.h"

#include <algorithm>
#include <array>

std::optional<bool> EnabledByTag(int Tag, const TLinkState& Link, TActiveChart Active)
{
    switch (Tag) {
    case CommandTag::RecorderLinked: return Link.Linked;
    case CommandTag::DongleAttached: return Link.IsRadio;
    case CommandTag::MatrixActive: return Active == TActiveChart::Matrix;
    case CommandTag::ChartActive:
        return Active == TActiveChart::Matrix || Active == TActiveChart::TimeHist ||
               Active == TActiveChart::SlowTimeHist;
    case CommandTag::RadioLinked: return Link.IsRadio && Link.Linked;
    case CommandTag::DongleUnlinked: return Link.IsRadio && !Link.Linked;
    case CommandTag::RadioRecordersKnown: return Link.IsRadio && Link.KnownRecorders > 0;
    default: return std::nullopt;
    }
}

bool WorksOnTheProject(std::string_view CommandName)
{
    static constexpr std::array<std::string_view, 14> OnTheProject = {
        "FileSaveClick",         "FileSaveAsClick",          "ImportClick",
        "FileEditClick",         "MatrixLoadClick",          "MatrixOpenClick",
        "MatrixDeleteClick",     "LoadTimeHistoryClick",     "LoadAllTimeHistsClick",
        "TimehistoryOpenClick",  "TimehistoryDeleteClick",   "LoadSlowTimehistoryClick",
        "OpenSlowTimehistoryClick", "DeleteSlowTimehistoryClick"};
    return std::find(OnTheProject.begin(), OnTheProject.end(), CommandName) != OnTheProject.end();
}

bool UsableWhileStarting(std::string_view CommandName)
{
    static constexpr std::array<std::string_view, 9> Usable = {
        "TileVerticalClick",  "TileHorizontalClick",  "CascadeClick", "ArrangeIconsClick", "CloseAllClick",
        "HelpClick",          "AboutClick", "StyleXpClick", "StyleOffice11Click"};
    return std::find(Usable.begin(), Usable.end(), CommandName) != Usable.end();
}
