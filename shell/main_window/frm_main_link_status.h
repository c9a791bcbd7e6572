#pragma once
// Wires the communication form to the main window: the link status into the status bar, the
// keep-alive blinks into the activity indicator, the main window's switches and settings file into
// the form; then starts the plug detection.
class TfrmComm;
class TfrmMain;
struct TLinkStatusView;

void ApplyLinkStatus(TfrmMain& Main, const TLinkStatusView& View);
void ConnectLinkStatus(TfrmMain& Main, TfrmComm& Comm, bool StartPlugDetection = true);
