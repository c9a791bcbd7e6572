/*
 * Keeps one process-wide action in a function-local static, which AtSaveAsMoment calls with each
 * moment only when it is set.
 */
#include "project/database/save_as_moments.h"

#include <utility>

namespace {

TSaveAsMomentAction& Action()
{
    static TSaveAsMomentAction action;
    return action;
}

}  // namespace

void SetSaveAsMomentAction(TSaveAsMomentAction NewAction)
{
    Action() = std::move(NewAction);
}

void AtSaveAsMoment(TSaveAsMoment Moment, const std::string& File)
{
    if (Action())
        Action()(Moment, File);
}
