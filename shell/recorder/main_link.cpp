/*
 * Wakes the recorder: refuses the barred generation with code 10, otherwise retries the link check
 * up to five times.
 */
#include "shell/recorder/main_link.h"

int WakeRecorder(TMainLink& Link, bool AllowAnyType, const TVariant& Variant)
{
    if (!AllowAnyType && Link.RecorderType() == Variant.RefusedRecorderType)
        return 10;
    int code = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        code = Link.GetConnection();
        if (code == 0)
            break;
        Link.Pause(200);
    }
    Link.ResetRetryStatistic();
    return code;
}
