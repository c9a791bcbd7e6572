#pragma once
// The plain-text dialogues with the radio dongle: requests written in one write, replies collected
// by the text wait (read until a read brings nothing; after each empty read pause 10 ms and count it;
// stop at the limit or when the collected text holds the awaited text). The GUI thread's copy lets
// messages run while it waits and refuses a nested exchange; the worker threads' copies test the
// device before every write and read instead.
#include "comm/traced_device.h"

#include <functional>
#include <string>
#include <vector>

// A collected dialogue text never grows beyond this; a device that keeps sending past it has its
// reads counted as empty ones, so the wait still ends.
constexpr std::size_t DialogueTextCap = 16384;

class TTextLink {
public:
    TTextLink(TFTDI_Dev& Device, std::string Owner);

    std::function<void()> PumpMessages;  // GUI thread: before every read
    bool* ExchangeActive = nullptr;      // GUI thread: set while a request waits; a nested one is refused
    bool CheckDevice = false;            // worker threads: a closed device fails the step at once
    bool LastWriteFailed = false;        // the last request was refused or not taken whole

    TFTDI_Dev& Device() { return FDevice; }
    const std::string& Owner() const { return FOwner; }
    void Trace(const std::string& Text);

    // One request and its wait. False when the request was refused or not written whole, or (with
    // CheckDevice) the device closed. Done is tested on Collected after each empty read; Stop ends
    // the wait like Done.
    bool Exchange(const std::string& Request, std::string& Collected,
                  const std::function<bool(const std::string&)>& Done, int Limit,
                  const std::function<bool()>& Stop = nullptr);
    // A request without a wait.
    bool Send(const std::string& Request);
    // A request whose failed write does not end the step, a pause, then its wait. False only when
    // refused (or, with CheckDevice, the device closed).
    bool SendPauseWait(const std::string& Request, int PauseMs, std::string& Collected,
                       const std::function<bool(const std::string&)>& Done, int Limit);
    // A request, a pause, then reading until a read brings nothing. False when refused or not written
    // whole.
    bool SendPauseDrain(const std::string& Request, int PauseMs, std::string& Collected);

private:
    // Runs Step with the exchange flag set, so that a request started while Step lets messages run
    // is refused; false (nothing run) when another exchange holds the flag.
    bool Claimed(const std::function<bool()>& Step);
    bool Write(const std::string& Request);
    void Drain(std::string& Collected);
    bool Wait(std::string& Collected, const std::function<bool(const std::string&)>& Done, int Limit,
              const std::function<bool()>& Stop = nullptr);
    int ReadChunk(std::string& Collected);

    TFTDI_Dev& FDevice;
    std::string FOwner;
    std::vector<std::uint8_t> FReceive;
};

// The awaited text is in the collected one.
std::function<bool(const std::string&)> Contains(std::string Awaited);

// The recorder ids of one broadcast reply, added to Ids in order of first appearance unless an equal
// id is there already; returns the ids that were new.
std::vector<std::string> ReadBroadcastReply(const std::string& Reply, std::vector<std::string>& Ids);

// The dongle's requests (see each method's reply rule). Every method empties Reply first and hands
// back what it collected; the result is 0 when something was collected (or, for the end requests,
// the write took every byte), else 2.
class TDongleDialogue {
public:
    explicit TDongleDialogue(TTextLink& Link) : FLink(Link) {}

    // Worker copy of the connect start: forgets the first reply before "#S03".
    bool ForgetBeforeDrop = false;
    // Stops a broadcast round at its next empty read (GUI: the cancel flag; threads: termination).
    std::function<bool()> RoundStop;

    int StartBroadCast(std::string& Reply);
    int DoBroadCast(std::string& Reply);
    int EndBroadCast(std::string& Reply, const char* Method = "EndBroadCast");
    int StartRadioConnect(std::string& Reply);
    int DoRadioConnect(const std::string& RecorderId, std::string& Reply);
    int EndRadioConnect(std::string& Reply, const char* Method = "EndRadioConnect");
    int GetDongleInfo(std::string& Reply);
    int GetDongleReleaseInfo(std::string& Release);

private:
    int Collected(const std::string& Text) const;
    int EndConfigMode(std::string& Reply, const char* Method);

    TTextLink& FLink;
};
