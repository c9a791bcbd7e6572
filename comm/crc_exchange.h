#pragma once
// One request/reply exchange with the recorder: the request framed with its CRC digits, the reply
// collected until the line has been quiet once after a complete frame, verified (complete length,
// "BODP", recorder status, CRC) and retried. This is the GUI thread's exchange, which lets messages run
// while it waits; worker threads use TThreadExchange, and both collect through CollectReply.
#include "comm/traced_device.h"
#include "records/reply_cursor.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

constexpr std::size_t ReplyBufferSize = 524;
constexpr std::size_t TransferBufferSize = 65536;

// The reply of one exchange. Cleared at every attempt, so a decoder never sees an older reply.
struct TReplyBuffer {
    std::array<std::uint8_t, ReplyBufferSize> Bytes{};
    std::size_t Received = 0;   // bytes received in the last attempt (stored up to the buffer's size)
    std::size_t FrameLength = 0;  // L of a verified frame, 0 otherwise

    void Clear()
    {
        Bytes.fill(0);
        Received = 0;
        FrameLength = 0;
    }
    // Stores what fits; Received counts every byte, so an overlong reply stays visible.
    void Append(const std::uint8_t* Data, std::size_t Count)
    {
        if (Received < ReplyBufferSize)
            std::memcpy(Bytes.data() + Received, Data, std::min(Count, ReplyBufferSize - Received));
        Received += Count;
    }
    // The payload of a verified frame (bytes 8 to L - 1); empty otherwise.
    TReplyCursor Payload() const
    {
        return FrameLength >= 8 ? TReplyCursor(Bytes.data() + 8, FrameLength - 8) : TReplyCursor(Bytes.data() + 8, 0);
    }
};

// The request as sent: command text, the four upper-case hex digits of its CRC-16/ARC, CR.
std::string CrcText(const std::string& Command);
std::string RequestFrame(const std::string& Command);

// The length field after "BODP" (three bytes, blanks and control characters trimmed, optional '+');
// false when it is not a number.
bool ParseLengthField(const std::uint8_t* Field, int& Value);
// The two CRC bytes after a frame of FrameLength bytes (FrameLength + 2 bytes readable) match it.
bool ReplyFrameCrcMatches(const std::uint8_t* Bytes, int FrameLength);

// Result of an attempt's reply, in the order the checks run (never 0 for an incomplete frame).
int VerifyReplyFrame(const std::uint8_t* Bytes, std::size_t Received, int FrameLength);

class TCrcExchange {
public:
    // Owner: the class name in the trace lines ("TfrmComm").
    TCrcExchange(TFTDI_Dev& Device, std::string Owner);

    // Runs between reads while the exchange waits (the GUI thread lets its messages run).
    std::function<void()> PumpMessages;

    // Up to Tries attempts; FailedAttempts grows by the attempts that failed.
    int GetCrcDataPack(const std::string& Command, TReplyBuffer& Buffer, std::uint8_t Tries,
                       std::uint16_t MaxIdleReads, std::uint16_t DelayMs, std::int32_t& FailedAttempts);
    int SendString(const std::string& Text);

private:
    int Attempt(const std::string& Request, TReplyBuffer& Buffer, std::uint16_t MaxIdleReads, std::uint16_t DelayMs,
                bool& SendFailed);

    TFTDI_Dev& FDevice;
    std::string FOwner;
    std::vector<std::uint8_t> FTransmit;
    std::vector<std::uint8_t> FReceive;
};
