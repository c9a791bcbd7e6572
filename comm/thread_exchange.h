#pragma once
// The framed recorder exchange of the worker threads (keep-alive, connect): no message processing,
// no per-attempt trace lines, no counters; a closed device or a stop request ends it quietly.
#include "comm/crc_exchange.h"

#include <atomic>
#include <string>

class TThreadExchange {
public:
    // Owner names the trace lines; ResultInTrace adds " (result: N)" to the closing line.
    TThreadExchange(TFTDI_Dev& Device, std::string Owner, const std::atomic<bool>& Terminated, bool ResultInTrace);

    // An empty Command sends nothing: a pure listen for a frame. 0 without any exchange when the
    // device is closed or a stop was asked at the start.
    int GetCrcDataPack(const std::string& Command, TReplyBuffer& Buffer, std::uint8_t Tries,
                       std::uint16_t MaxIdleReads, std::uint16_t DelayMs);
    int SendString(const std::string& Text);

private:
    // ReplyDeviceClosed: the device closed while reading.
    int Attempt(TReplyBuffer& Buffer, std::uint16_t MaxIdleReads);

    TFTDI_Dev& FDevice;
    std::string FOwner;
    const std::atomic<bool>& FTerminated;
    bool FResultInTrace;
    std::vector<std::uint8_t> FReceive;
};
