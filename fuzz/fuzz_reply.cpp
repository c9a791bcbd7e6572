// Any bytes as the recorder's answer: the exchange's collection and verification of the reply, and
// every payload decoder, stay inside what was received and give only the protocol's result codes.
#include "comm/crc_exchange.h"
#include "comm/recorder_decode.h"
#include "comm/result_codes.h"
#include "records/crc16.h"
#include "scripted_device.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

void DecodeAll(const TReplyCursor& Payload, std::uint8_t Selector)
{
    const std::string Code = StatusProductCode(Payload);
    Check(Code.size() + 52 <= std::max<std::size_t>(Payload.Remaining(), 52));
    TRecorderSetup Setup;
    if (DecodeConfiguration(Payload, Setup) == rcOk)
        Check(Payload.Remaining() >= 255);
    TMatrixData Matrix;
    if (DecodeStatistics(Payload, Matrix) == rcOk)
        Check(Payload.Remaining() >= 24);
    if (DecodeMatrixColumns(Payload, (Selector % 9) * 4, Matrix) == rcOk)
        Check(Payload.Remaining() >= 512 && Selector % 9 < 8);
    if (DecodeWindCounts(Payload, Matrix) == rcOk)
        Check(Payload.Remaining() >= 32);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < 1)
        return 0;
    TScriptedLink Scripted(Data, Size, false);
    const std::uint8_t Selector = Scripted.Selector;
    Data = Scripted.Replies;
    Size = Scripted.Size;
    DecodeAll(TReplyCursor(Data, Size), Selector);

    TFTDI_Dev& Device = Scripted.Device;
    TCrcExchange Exchange(Device, "TfrmComm");
    TReplyBuffer Buffer;
    std::int32_t Failed = 0;
    const int Result = Exchange.GetCrcDataPack("KDxC", Buffer, 1, 4, 0, Failed);
    Check(Result == rcOk || Result == rcTimeout || Result == rcIncorrectData || Result == rcCrcReceive ||
          Result == rcCrcSend || Result == rcUnknownCommand || Result == rcRtcTimeout);
    Check(Failed == (Result == rcOk ? 0 : 1));
    if (Result == rcOk) {
        Check(Buffer.FrameLength >= 8 && Buffer.FrameLength + 2 == Size && Size <= ReplyBufferSize);
        Check(std::memcmp(Data, "BODP", 4) == 0);
        Check(CalcCrc16(Data, Buffer.FrameLength) == (Data[Buffer.FrameLength] | Data[Buffer.FrameLength + 1] << 8));
        Check(Buffer.Payload().Remaining() == Buffer.FrameLength - 8);
        DecodeAll(Buffer.Payload(), Selector);
    }
    return 0;
}
