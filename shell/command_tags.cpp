#include "shell/command_tags.h"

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
