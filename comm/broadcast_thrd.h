#pragma once
// TBroadCastThrd: searches the air for recorders through the dongle on a worker thread. It holds
// CommLock for its whole run (at most Timeout seconds plus one round) and reports each new id, the
// elapsed seconds after each round, and its end.
#include "comm/dongle_dialogue.h"
#include "comm/worker_thread.h"

#include <string>
#include <vector>

struct TBroadcastReports {
    std::function<void(const std::string& Id)> Found;
    std::function<void(int ElapsedSeconds)> Progress;
    std::function<void()> Ended;
};

class TBroadCastThrd final : public TWorkerThread {
public:
    TBroadCastThrd(TFTDI_Dev& Device, std::shared_ptr<TGuiPostBox> Window, TBroadcastReports Reports,
                   std::uint16_t Timeout);
    ~TBroadCastThrd() override { Join(); }

private:
    void Execute();

    TFTDI_Dev& FDevice;
    TBroadcastReports FReports;
    std::uint16_t FTimeout;
    TTextLink FLink;
    TDongleDialogue FDialogue;
};
