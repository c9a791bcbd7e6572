#include "comm/reply_collection.h"

#include "comm/result_codes.h"

#include <cstring>

int CollectReply(TFTDI_Dev& Device, std::vector<std::uint8_t>& Receive, TReplyBuffer& Buffer,
                 std::uint16_t MaxIdleReads, const TReplyListening& Listening, int& FrameLength)
{
    FrameLength = -1;
    bool LengthRead = false;
    int Idle = 0;
    for (;;) {
        if (Listening.BeforeEachRead)
            Listening.BeforeEachRead();
        const bool Connected = Device.Connected();
        if (!Connected && Listening.EndWhenClosed)
            return ReplyDeviceClosed;
        const int Got = Connected ? Device.Read(Receive.data(), static_cast<int>(Receive.size())) : 0;
        if (Got > 0) {
            Buffer.Append(Receive.data(), static_cast<std::size_t>(Got));
            // A device that keeps sending cannot hold the exchange: past any frame's size, reads
            // with bytes count toward the idle limit too.
            if (Buffer.Received > ReplyBufferSize && ++Idle >= MaxIdleReads)
                break;
            continue;
        }
        ++Idle;
        if (Listening.TraceLengths && Device.Connected())
            Device.Trace("Len: " + std::to_string(Buffer.Received));
        // The field's bytes stay as they came, so it is read once, whatever it says (0 included).
        if (!LengthRead && Buffer.Received >= 8 && std::memcmp(Buffer.Bytes.data(), "BODP", 4) == 0) {
            if (!ParseLengthField(Buffer.Bytes.data() + 4, FrameLength))
                return rcIncorrectData;
            LengthRead = true;
            if (Listening.TraceLengths)
                Device.Trace("LenSoll: " + std::to_string(FrameLength));
        }
        // A frame that is complete ends the wait even when it is too long to accept: no byte that
        // could still come would make it acceptable, and verifying refuses it.
        if ((FrameLength >= 8 && Buffer.Received == static_cast<std::size_t>(FrameLength) + 2) || Idle >= MaxIdleReads)
            break;
    }
    return rcOk;
}
