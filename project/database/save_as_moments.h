#pragma once
// The moments of a Save as at which nothing of this program holds its files, so that another program
// may come in there. The program runs nothing at them; a test puts another program there.
#include <functional>
#include <string>

enum class TSaveAsMoment {
    PartFileOpened,  // the temporary file is made and opened, not yet marked as being written
    BeforeLastLook,  // the new file is whole; the target is about to be looked at a last time
    BeforeRename,    // the way is clear; the new file is about to take the target's place
    Renamed,         // the new file has just taken the target's place
    Flushed,         // the rename has reached the disk; the target is about to be looked at once more
};

// File is the temporary file at PartFileOpened and the target (links resolved) at the others.
using TSaveAsMomentAction = std::function<void(TSaveAsMoment Moment, const std::string& File)>;

// Replaces the action; an empty one runs nothing.
void SetSaveAsMomentAction(TSaveAsMomentAction Action);
void AtSaveAsMoment(TSaveAsMoment Moment, const std::string& File);
