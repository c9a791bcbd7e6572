#pragma once
// TConnectThrd: connects the dongle's radio to one recorder id on a worker thread and checks that
// the recorder answers. It holds CommLock for its whole run (at most Timeout seconds plus a round).
// A run ends early when the device goes (a request cannot be written).
#include "comm/dongle_dialogue.h"
#include "comm/thread_exchange.h"
#include "comm/worker_thread.h"

#include <string>

struct TConnectReports {
    std::function<void()> ConfigMode;
    std::function<void()> Linked;
    std::function<void(int ElapsedSeconds)> Progress;
    std::function<void()> Done;
    std::function<void()> Ended;
};

class TConnectThrd final : public TWorkerThread {
public:
    TConnectThrd(TFTDI_Dev& Device, std::shared_ptr<TGuiPostBox> Window, TConnectReports Reports,
                 std::string RecorderId, std::uint16_t Timeout);
    ~TConnectThrd() override { Join(); }

    // Set before Ended is reported: the recorder answered through the radio link.
    bool Connected() const { return FConnected.load(); }

    int GetConnection();

private:
    void Execute();
    void Report(const std::function<void()>& Function);

    TFTDI_Dev& FDevice;
    TConnectReports FReports;
    std::string FRecorderId;
    std::uint16_t FTimeout;
    TTextLink FLink;
    TDongleDialogue FDialogue;
    TThreadExchange FExchange;
    std::atomic<bool> FConnected{false};
};
