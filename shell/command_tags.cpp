#include "shell/command_tags.h"

#include <algorithm>
#include <array>

std::optional<bool> EnabledByTag(int Tag, const TLinkState& Link, TActiveChart Active)
{
    switch (Tag) {
    case 1: return Link.Linked;
    case 2: return Link.IsRadio;
    case 3: return Active == TActiveChart::Matrix;
    case 4:
        return Active == TActiveChart::Matrix || Active == TActiveChart::TimeHist ||
               Active == TActiveChart::SlowTimeHist;
    case 5: return Link.IsRadio && Link.Linked;
    case 6: return Link.IsRadio && !Link.Linked;
    case 7: return Link.IsRadio && Link.KnownRecorders > 0;
    default: return std::nullopt;
    }
}

bool StoresIntoProject(std::string_view CommandName)
{
    static constexpr std::array<std::string_view, 4> Loads = {"MatrixLoadClick", "LoadTimeHistoryClick",
                                                              "LoadAllTimeHistsClick", "LoadSlowTimehistoryClick"};
    return std::find(Loads.begin(), Loads.end(), CommandName) != Loads.end();
}

bool UsableWhileStarting(std::string_view CommandName)
{
    static constexpr std::array<std::string_view, 9> Usable = {
        "dxBarButton6Click",  "dxBarButton7Click",  "dxBarButton36Click", "dxBarButton37Click", "dxBarButton38Click",
        "HelpClick",          "dxBarButton21Click", "dxBarButton39Click", "dxBarButton40Click"};
    return std::find(Usable.begin(), Usable.end(), CommandName) != Usable.end();
}
