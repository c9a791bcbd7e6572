#include "comm/crc_exchange.h"

#include "comm/reply_collection.h"
#include "comm/result_codes.h"
#include "records/crc16.h"
#include "records/text_padding.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

constexpr std::size_t SendPieceSize = 128;
constexpr int SendPiecePauseMs = 200;
constexpr int PurgePauseMs = 50;

}  // namespace

bool ParseLengthField(const std::uint8_t* Field, int& Value)
{
    const std::string Text = TrimControlChars(std::string(reinterpret_cast<const char*>(Field), 3));
    if (Text.empty())
        return false;
    const char* Begin = Text.data();
    const char* End = Text.data() + Text.size();
    if (*Begin == '+')
        ++Begin;
    auto [Ptr, Ec] = std::from_chars(Begin, End, Value);
    return Ec == std::errc() && Ptr == End;
}

bool ReplyFrameCrcMatches(const std::uint8_t* Bytes, int FrameLength)
{
    const std::uint16_t Crc = CalcCrc16(Bytes, static_cast<std::size_t>(FrameLength));
    const std::uint16_t Sent = static_cast<std::uint16_t>(Bytes[FrameLength] | (Bytes[FrameLength + 1] << 8));
    return Crc == Sent;
}

std::string CrcText(const std::string& Command)
{
    const std::uint16_t Crc = CalcCrc16(reinterpret_cast<const std::uint8_t*>(Command.data()), Command.size());
    static const char Hex[] = "0123456789ABCDEF";
    return {Hex[(Crc >> 12) & 15], Hex[(Crc >> 8) & 15], Hex[(Crc >> 4) & 15], Hex[Crc & 15]};
}

std::string RequestFrame(const std::string& Command)
{
    return Command + CrcText(Command) + '\r';
}

int VerifyReplyFrame(const std::uint8_t* Bytes, std::size_t Received, int FrameLength)
{
    // A length below 8 cannot hold the frame head: an incomplete frame, not a negative payload.
    if (FrameLength < 8 || static_cast<std::size_t>(FrameLength) + 2 != Received ||
        static_cast<std::size_t>(FrameLength) + 2 > ReplyBufferSize)
        return rcTimeout;
    switch (Bytes[7]) {
    case '1': return rcUnknownCommand;
    case '2':
    case '3': return rcCrcSend;
    case '9': return rcRtcTimeout;
    default: break;
    }
    return ReplyFrameCrcMatches(Bytes, FrameLength) ? rcOk : rcCrcReceive;
}

TCrcExchange::TCrcExchange(TFTDI_Dev& Device, std::string Owner)
    : FDevice(Device), FOwner(std::move(Owner)), FTransmit(TransferBufferSize), FReceive(TransferBufferSize)
{
}

int TCrcExchange::SendString(const std::string& Text)
{
    FDevice.Trace("> " + FOwner + ".SendString");
    int Result = rcOk;
    if (Text.size() > FTransmit.size()) {
        Result = rcTimeout;  // longer than the transmit buffer: refused, not overflowed
    } else {
        std::memcpy(FTransmit.data(), Text.data(), Text.size());
        for (std::size_t Sent = 0; Sent < Text.size();) {
            const std::size_t Piece = Text.size() < SendPieceSize ? Text.size() : std::min(SendPieceSize, Text.size() - Sent);
            if (FDevice.Write(FTransmit.data() + Sent, static_cast<int>(Piece)) < static_cast<int>(Piece)) {
                Result = rcTimeout;
                break;
            }
            Sent += Piece;
            if (Sent < Text.size())
                FDevice.Clock().SleepMs(SendPiecePauseMs);
        }
    }
    FDevice.Trace("< " + FOwner + ".SendString");
    return Result;
}

int TCrcExchange::Attempt(const std::string& Request, TReplyBuffer& Buffer, std::uint16_t MaxIdleReads,
                          std::uint16_t DelayMs, bool& SendFailed)
{
    int Result = SendString(Request);
    SendFailed = Result != rcOk;
    if (SendFailed)
        return Result;
    if (DelayMs > 0)
        FDevice.Clock().SleepMs(DelayMs);
    TReplyListening Listening;
    Listening.BeforeEachRead = PumpMessages;
    Listening.TraceLengths = true;
    int FrameLength = -1;
    Result = CollectReply(FDevice, FReceive, Buffer, MaxIdleReads, Listening, FrameLength);
    if (Result != rcOk)
        return Result;
    Result = VerifyReplyFrame(Buffer.Bytes.data(), Buffer.Received, FrameLength);
    if (Result == rcOk)
        Buffer.FrameLength = static_cast<std::size_t>(FrameLength);
    return Result;
}

int TCrcExchange::GetCrcDataPack(const std::string& Command, TReplyBuffer& Buffer, std::uint8_t Tries,
                                 std::uint16_t MaxIdleReads, std::uint16_t DelayMs, std::int32_t& FailedAttempts)
{
    if (!FDevice.Connected())
        return rcTimeout;
    const std::string Name = FOwner + ".GetCrcDataPack";
    FDevice.Trace("> " + Name);
    const std::string Request = RequestFrame(Command);
    int Failed = 0;
    int Result = rcOk;
    for (;;) {
        if (!FDevice.Connected())
            return rcTimeout;
        FDevice.Trace("  " + Name + ", NumOfRetries: " + std::to_string(Failed));
        Buffer.Clear();
        bool SendFailed = false;
        Result = Attempt(Request, Buffer, MaxIdleReads, DelayMs, SendFailed);
        if (SendFailed) {
            // Unplugged meanwhile: not counted; the next attempt ends the call.
            if (FDevice.Connected()) {
                FDevice.Trace("  " + Name + ", SendString failed");
                ++Failed;
                if (Failed < Tries) {
                    FDevice.Trace("  " + Name + ", purge all buffers");
                    FDevice.Purge(ftPurgeRx | ftPurgeTx);
                    FDevice.Clock().SleepMs(PurgePauseMs);
                }
            }
        } else if (Result != rcOk) {
            ++Failed;
        }
        if (Result == rcOk || Result == rcRtcTimeout || (Result == rcTimeout && Failed >= 2) || Failed >= Tries)
            break;
    }
    FailedAttempts += Failed;
    if (FDevice.Connected())
        FDevice.Trace("< " + Name + " (" + std::to_string(Result) + ")");
    return Result;
}
