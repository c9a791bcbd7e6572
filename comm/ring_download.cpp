/*
 * Plans the downloads of the recorder's two history rings and unpacks time-history samples: the
 * planners check the ring pointers, then give the list length and the request spans or block count
 * the download loops walk.
 */
#include "comm/ring_download.h"

#include "comm/result_codes.h"

int PlanTimeHistList(std::uint16_t Top, std::uint16_t Bottom, std::uint16_t Capacity, int& Length,
                     std::vector<TListRequest>& Requests)
{
    Requests.clear();
    Length = 0;
    // Bottom 0 takes Top entries from 0, which must fit the capacity; otherwise the full ring is
    // read from Bottom.
    if (Bottom == 0 ? Top > Capacity : Bottom >= Capacity)
        return rcIncorrectData;
    const int Cap = Capacity;
    Length = Bottom == 0 ? Top : Cap;
    int Start = Bottom;
    int Remaining = Length;
    while (Remaining > 0) {
        int Count = Remaining;
        if (Remaining > TimeHistListPerRequest)
            Count = Start + TimeHistListPerRequest < Cap ? TimeHistListPerRequest : Cap - Start;
        // The last request may reach past the capacity: the recorder goes on at its ring's start.
        Requests.push_back({Start, Count});
        Remaining -= Count;
        Start += Count;
        if (Start >= Cap)
            Start = 0;
    }
    return rcOk;
}

int PlanSlowRing(std::uint16_t Top, std::uint16_t Bottom, int& Length, int& Blocks, int& FirstPosition)
{
    Length = Blocks = FirstPosition = 0;
    if (Bottom == 0 ? Top > SlowRingSize : Bottom > SlowRingSize + 1)
        return rcIncorrectData;
    Length = Bottom == 0 ? Top : SlowRingSize;
    // 35,040 entries take 548 blocks, the last half full.
    Blocks = (Length + SlowEntriesPerBlock - 1) / SlowEntriesPerBlock;
    FirstPosition = Bottom == 0 ? 0 : (SlowRingSize + 1 - Bottom) % SlowRingSize;
    return rcOk;
}

void UnpackTimeHistory(TTimeHistData& Data)
{
    Data.Samples.fill(0);
    for (int i = 0; i < TimeHistSampleCount; ++i) {
        const int Bit = 10 * i;
        // Ten bits never span more than two bytes.
        const unsigned Pair = static_cast<unsigned>(Data.Packed[Bit / 8]) << 8 |
                              (Bit / 8 + 1 < TimeHistPackedSize ? Data.Packed[Bit / 8 + 1] : 0u);
        // 10i mod 8 is 0, 2, 4 or 6, so the shift stays in 6..0; sample 1 starts two bits into
        // byte 1.
        Data.Samples[i] = static_cast<std::uint16_t>(Pair >> (6 - Bit % 8) & 0x3FF);
    }
}
