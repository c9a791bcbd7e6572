#pragma once
// The arithmetic of the recorder's two history rings as the downloads walk them: which list
// requests a time-history list takes, where the wind/temperature entries land, and the unpacking
// of a time history's 10-bit samples. Ring states the arithmetic is not made for are refused with 3
// (incorrect data) before any request, so no loop runs forever and no entry lands outside the list.
#include "records/kddata.h"

#include <cstdint>
#include <vector>

constexpr int TimeHistListPerRequest = 56;
constexpr int SlowEntriesPerBlock = 64;
constexpr int SlowRingSize = MaxSlowTimeHists;  // 35,040

struct TListRequest {
    int Start = 0;
    int Count = 0;
    bool operator==(const TListRequest&) const = default;
};

// The list length and the "KDxh" requests for a time-history ring. Bottom 0: Top entries from 0;
// otherwise the full ring of Capacity entries from Bottom on.
int PlanTimeHistList(std::uint16_t Top, std::uint16_t Bottom, std::uint16_t Capacity, int& Length,
                     std::vector<TListRequest>& Requests);

// The list length, the number of "KDxy" blocks and the list position of the first entry of the
// wind/temperature ring. Bottom 0: Top entries from position 0; otherwise the full ring, the first
// entry at (35,041 - Bottom) mod 35,040.
int PlanSlowRing(std::uint16_t Top, std::uint16_t Bottom, int& Length, int& Blocks, int& FirstPosition);

// Samples from Packed: 1,280 bytes as one bit stream, most significant bit first, 10 bits a sample.
void UnpackTimeHistory(TTimeHistData& Data);
