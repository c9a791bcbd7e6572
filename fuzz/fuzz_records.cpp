// Any bytes: every record layout decodes and encodes back to the same bytes, and the reply readers
// stay inside the payload.
#include "records/crc16.h"
#include "records/kddata_codec.h"
#include "records/reply_cursor.h"
#include "fuzz_check.h"

#include <cstdlib>
#include <cstring>

namespace {

template <class RoundTrip>
void RoundTripIfLongEnough(const std::uint8_t* data, std::size_t size, std::size_t recordSize, RoundTrip roundTrip)
{
    if (size < recordSize)
        return;
    TBytes out;
    roundTrip(TByteView(data, recordSize), out);
    Check(out.size() == recordSize && std::memcmp(out.data(), data, recordSize) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RoundTripIfLongEnough(data, size, RecorderSetupSize, [](TByteView b, TBytes& o) { EncodeSetup(DecodeSetup(b), o); });
    RoundTripIfLongEnough(data, size, MatrixDataSizeStandard, [](TByteView b, TBytes& o) {
        EncodeMatrix(DecodeMatrix(b, TMatrixLayout::Standard), TMatrixLayout::Standard, o);
    });
    RoundTripIfLongEnough(data, size, MatrixDataSizeBundle, [](TByteView b, TBytes& o) {
        EncodeMatrix(DecodeMatrix(b, TMatrixLayout::Bundle), TMatrixLayout::Bundle, o);
    });
    RoundTripIfLongEnough(data, size, TimeHistDataSize, [](TByteView b, TBytes& o) { EncodeTimeHist(DecodeTimeHist(b), o); });
    RoundTripIfLongEnough(data, size, SlowTimeHistSize, [](TByteView b, TBytes& o) { EncodeSlowTimeHist(DecodeSlowTimeHist(b), o); });
    RoundTripIfLongEnough(data, size, TimeHistStatSize, [](TByteView b, TBytes& o) { EncodeTimeHistStat(DecodeTimeHistStat(b), o); });

    // The first byte picks the reads; the rest is a reply payload that ASan watches for over-reads.
    if (size == 0)
        return 0;
    const std::uint8_t plan = data[0];
    std::vector<std::uint8_t> payload(data + 1, data + size);  // exact-size heap copy
    TReplyCursor cursor(payload.data(), payload.size());
    std::string text;
    for (int step = 0; step < 16 && cursor.Remaining() > 0; ++step) {
        switch ((plan >> (step % 8)) & 7) {
        case 0: ReadBELongInt(cursor); break;
        case 1: ReadBELongWord(cursor); break;
        case 2: ReadBESingle(cursor); break;
        case 3: ReadBEWord(cursor); break;
        case 4: ReadByte(cursor); break;
        case 5: ReadShortInt(cursor); break;
        default:
            ReadFixedString(cursor, 1 + step * 3, text);
            Check(text.size() <= static_cast<std::size_t>(1 + step * 3) && text.find('\0') == std::string::npos);
            break;
        }
    }
    CalcCrc16(payload.data(), payload.size());
    return 0;
}
