/*
 * Runs the framed request and reply exchange of a worker thread over the traced device.
 * GetCrcDataPack frames the command, sends it through SendString, waits DelayMs, and then lets
 * Attempt collect the reply and check its length and CRC. Only failures other than a timeout are
 * retried, up to Tries attempts. It writes just an opening and a closing trace line, and a device
 * that closes while reading ends it with 0 and no closing line.
 */
#include "comm/thread_exchange.h"

#include "comm/reply_collection.h"
#include "comm/result_codes.h"

TThreadExchange::TThreadExchange(TFTDI_Dev& Device, std::string Owner, const std::atomic<bool>& Terminated,
                                 bool ResultInTrace)
    : FDevice(Device), FOwner(std::move(Owner)), FTerminated(Terminated), FResultInTrace(ResultInTrace),
      FReceive(TransferBufferSize)
{
}

int TThreadExchange::SendString(const std::string& Text)
{
    // A closed device counts as success: nothing is written and 0 is returned.
    if (!FDevice.Connected())
        return rcOk;
    FDevice.Trace("> " + FOwner + ".SendString");
    const int Written = FDevice.Write(reinterpret_cast<const std::uint8_t*>(Text.data()), static_cast<int>(Text.size()));
    FDevice.Trace("< " + FOwner + ".SendString");
    // A short write is a timeout; for example, 7 of 10 bytes written gives rcTimeout. Write also
    // returns 0 on a driver failure.
    return Written == static_cast<int>(Text.size()) ? rcOk : rcTimeout;
}

int TThreadExchange::Attempt(TReplyBuffer& Buffer, std::uint16_t MaxIdleReads)
{
    TReplyListening Listening;
    Listening.EndWhenClosed = true;
    int FrameLength = -1;
    const int Collected = CollectReply(FDevice, FReceive, Buffer, MaxIdleReads, Listening, FrameLength);
    if (Collected != rcOk)
        return Collected;
    const std::size_t Received = Buffer.Received;
    // No clock-timeout case here: a frame with status '9' is checked like a good one.
    if (FrameLength >= 8 && Received == static_cast<std::size_t>(FrameLength) + 2 &&
        Received <= ReplyBufferSize && Buffer.Bytes[7] == '9') {
        if (!ReplyFrameCrcMatches(Buffer.Bytes.data(), FrameLength))
            return rcCrcReceive;
        Buffer.FrameLength = static_cast<std::size_t>(FrameLength);
        return rcOk;
    }
    const int Result = VerifyReplyFrame(Buffer.Bytes.data(), Received, FrameLength);
    if (Result == rcOk)
        Buffer.FrameLength = static_cast<std::size_t>(FrameLength);
    return Result;
}

int TThreadExchange::GetCrcDataPack(const std::string& Command, TReplyBuffer& Buffer, std::uint8_t Tries,
                                    std::uint16_t MaxIdleReads, std::uint16_t DelayMs)
{
    if (!FDevice.Connected() || FTerminated.load())
        return rcOk;
    const std::string Name = FOwner + ".GetCrcDataPack";
    FDevice.Trace("> " + Name);
    int Result = rcOk;
    // Tries of 0 or 1 both give a single attempt, because the check at the end of the loop is
    // Attempts >= Tries.
    for (int Attempts = 1;; ++Attempts) {
        Buffer.Clear();
        if (!Command.empty()) {
            Result = SendString(RequestFrame(Command));
            if (Result != rcOk) {
                // A failed send never retries: when tries remain, both queues are purged and the
                // link rests 50 ms, then the loop ends with the send's result.
                if (Attempts < Tries) {
                    FDevice.Purge(ftPurgeRx | ftPurgeTx);
                    FDevice.Clock().SleepMs(50);
                }
                break;
            }
            if (DelayMs > 0)
                FDevice.Clock().SleepMs(DelayMs);
        }
        Result = Attempt(Buffer, MaxIdleReads);
        // A negative result skips the closing trace line.
        if (Result < 0)
            return rcOk;  // closed while reading: the caller turns this into 2
        // A timeout ends at once, while a CRC or frame error tries again with a cleared buffer and
        // a fresh request.
        if (Result == rcOk || Result == rcTimeout || Attempts >= Tries)
            break;
    }
    FDevice.Trace("< " + Name + (FResultInTrace ? " (result: " + std::to_string(Result) + ")" : std::string()));
    return Result;
}
