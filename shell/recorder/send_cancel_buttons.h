#pragma once
// The "Send to recorder" / "Cancel" row under the page control of the recorder setup dialogs.
#include "platform/screen/dialog_buttons.h"

// Raised buttons (flat ones read as labels here) that, like the tool buttons they stand for, take no
// Enter meant for a grid cell or an edit. What both do is the dialog's own.
inline TDialogButtonsOptions SendCancelButtons()
{
    return {.OkCaption = QStringLiteral("Send to recorder"), .OkAccepts = false, .CancelRejects = false,
            .AutoDefault = false};
}
