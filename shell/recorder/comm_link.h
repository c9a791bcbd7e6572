#pragma once
// The main window's view of the communication form.
#include "comm/frm_comm.h"
#include "shell/recorder/main_link.h"

class TCommLink : public TMainLink {
public:
    explicit TCommLink(TfrmComm& Comm) : Comm(Comm) {}

    bool Linked() const override { return Comm.Linked(); }
    bool IsRadio() const override { return Comm.IsRadio(); }
    bool DeviceConnected() override;
    int ErrorCounter(int Index) const override;
    void ResetRetryStatistic() override { Comm.ErrorCounters[0] = 0; }
    TRecorderType RecorderType() const override { return Comm.RecorderType; }
    int GetConnection() override { return Comm.GetConnection(); }
    void CloseDown() override;
    void Pause(int Milliseconds) override { Comm.Converter.Clock().SleepMs(Milliseconds); }

private:
    TfrmComm& Comm;
    bool LastConnected = false;
};
