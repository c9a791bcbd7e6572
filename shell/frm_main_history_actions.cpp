// The main window's commands for stored time histories and wind/temperature histories.
#include "shell/frm_main.h"
#include "shell/recorder_actions.h"

void TfrmMain::TimehistoryOpenClick()
{
    FRecorderActions->TimeHistoryOpen();
}

void TfrmMain::TimehistoryDeleteClick()
{
    FRecorderActions->TimeHistoryDelete();
}

void TfrmMain::OpenSlowTimehistoryClick()
{
    FRecorderActions->SlowTimeHistoryOpen();
}

void TfrmMain::DeleteSlowTimehistoryClick()
{
    FRecorderActions->SlowTimeHistoryDelete();
}
