// Time-history list and wind/temperature ring arithmetic, 10-bit unpacking, and the time-history
// downloads against the simulated recorder.
#include "comm/result_codes.h"
#include "comm/ring_download.h"
#include "link_fixture.h"

namespace {


// PlanTimeHistList turns a ring's top, bottom and capacity into a list length and requests of at
// most 56 entries, read from Bottom onward. Top at or above Bottom gives Top − Bottom entries,
// while Top below Bottom gives the whole capacity. A request that would cross the ring's end is
// cut there unless it is the last one. For example, 59/60/100 gives 60+40, then 0+56 and 56+4,
// while 29/30/100 ends with 86+44.
TEST(DownloadsRings, TimeHistoryListRequests)
{
    const struct {
        std::uint16_t Top, Bottom, Capacity;
        int Length;
        std::vector<TListRequest> Requests;
    } Cases[] = {
        {0, 0, 300, 0, {}},
        {120, 0, 300, 120, {{0, 56}, {56, 56}, {112, 8}}},
        {29, 30, 100, 100, {{30, 56}, {86, 44}}},
        {59, 60, 100, 100, {{60, 40}, {0, 56}, {56, 4}}},
        {0, 99, 100, 100, {{99, 1}, {0, 56}, {56, 43}}},
        {56, 0, 56, 56, {{0, 56}}},
        {57, 0, 57, 57, {{0, 56}, {56, 1}}},
        {100, 0, 100, 100, {{0, 56}, {56, 44}}},
        // The last request may reach past the end: 1 + 56 at start 50 of 60 -> 50..105, the
        // recorder wraps.
        {0, 50, 60, 60, {{50, 10}, {0, 50}}},
    };
    for (const auto& C : Cases) {
        int Length = -1;
        std::vector<TListRequest> Requests;
        EXPECT_EQ(PlanTimeHistList(C.Top, C.Bottom, C.Capacity, Length, Requests), rcOk);
        EXPECT_EQ(Length, C.Length) << C.Top << "/" << C.Bottom << "/" << C.Capacity;
        EXPECT_EQ(Requests, C.Requests) << C.Top << "/" << C.Bottom << "/" << C.Capacity;
    }
    // Outside the ring: no requests, incorrect data.
    const struct {
        std::uint16_t Top, Bottom, Capacity;
    } Refused[] = {{5, 0, 0}, {0, 1, 0}, {0, 100, 100}, {0, 150, 100}, {101, 0, 100}};
    for (const auto& R : Refused) {
        int Length = -1;
        // Requests start non-empty so that a refusal is seen to clear them.
        std::vector<TListRequest> Requests{{1, 1}};
        EXPECT_EQ(PlanTimeHistList(R.Top, R.Bottom, R.Capacity, Length, Requests), rcIncorrectData);
        EXPECT_TRUE(Requests.empty());
        EXPECT_EQ(Length, 0);
    }
}

// PlanSlowRing works on a fixed ring of 35,040 entries read in 64-entry blocks: 65 entries take 2
// blocks, and a full ring takes 548. A nonzero Bottom always means a full ring whatever Top is.
// First then counts back from position 0: Bottom 1 gives 0, 2 gives 35,039, 35,040 gives 1, and
// 35,041 gives 0. Top above 35,040 or Bottom above 35,041 is refused.
TEST(DownloadsRings, WindTemperatureRingPlacement)
{
    const struct {
        std::uint16_t Top, Bottom;
        int Result, Length, Blocks, First;
    } Cases[] = {
        {0, 0, rcOk, 0, 0, 0},
        {65, 0, rcOk, 65, 2, 0},
        {64, 0, rcOk, 64, 1, 0},
        {35040, 0, rcOk, 35040, 548, 0},
        {0, 2, rcOk, 35040, 548, 35039},
        {123, 1, rcOk, 35040, 548, 0},
        {0, 35040, rcOk, 35040, 548, 1},
        {0, 35041, rcOk, 35040, 548, 0},
        {35041, 0, rcIncorrectData, 0, 0, 0},
        {0, 35042, rcIncorrectData, 0, 0, 0},
    };
    for (const auto& C : Cases) {
        int Length = -1, Blocks = -1, First = -1;
        EXPECT_EQ(PlanSlowRing(C.Top, C.Bottom, Length, Blocks, First), C.Result) << C.Top << "/" << C.Bottom;
        EXPECT_EQ(Length, C.Length) << C.Top << "/" << C.Bottom;
        EXPECT_EQ(Blocks, C.Blocks) << C.Top << "/" << C.Bottom;
        EXPECT_EQ(First, C.First) << C.Top << "/" << C.Bottom;
    }
}

// Sample i from bits 10i .. 10i + 9 of the packed stream, read bit by bit.
std::uint16_t ReferenceSample(const TTimeHistData& Data, int i)
{
    // Bits are taken most significant first, across byte borders. For example, bytes 0x80 0x20
    // give 1000000000 for sample 0 (bits 0..9) and again for sample 1 (bits 10..19), so both are
    // 512.
    unsigned Value = 0;
    for (int Bit = 10 * i; Bit < 10 * i + 10; ++Bit)
        Value = Value << 1 | ((Data.Packed[Bit / 8] >> (7 - Bit % 8)) & 1u);
    return static_cast<std::uint16_t>(Value);
}

TEST(DownloadsRings, TenBitSamples)
{
    // Each case places bytes at an offset and reads one sample. The offset-1278 rows cover the
    // last two samples: 0x03 0xFF supplies bits 10230..10239, giving 1023.
    const struct {
        std::size_t Offset;
        std::vector<std::uint8_t> Bytes;
        int Sample;
        std::uint16_t Value;
    } Cases[] = {
        {0, {0xFF, 0xC0}, 0, 1023},  {0, {0xFF, 0xC0}, 1, 0},    {0, {0x80, 0x20}, 0, 512},
        {0, {0x80, 0x20}, 1, 512},   {3, {0x02, 0x01}, 3, 513},  {1278, {0x03, 0xFF}, 1023, 1023},
        {1278, {0xFC, 0x00}, 1022, 63}, {5, {0x00, 0x3F}, 4, 0}, {5, {0xAA, 0xAA}, 4, 0x2AA},
    };
    for (const auto& C : Cases) {
        TTimeHistData Data;
        // Every expected value is at most 1023, so the 0xFFFF fill exposes any sample the unpacker
        // did not write.
        Data.Samples.fill(0xFFFF);
        std::copy(C.Bytes.begin(), C.Bytes.end(), Data.Packed.begin() + static_cast<std::ptrdiff_t>(C.Offset));
        UnpackTimeHistory(Data);
        EXPECT_EQ(Data.Samples[static_cast<std::size_t>(C.Sample)], C.Value) << C.Offset << " sample " << C.Sample;
    }
}

// Recorder with 100 time histories whose ring has top 40 and bottom 60, so it has wrapped, plus a
// counter of 4242.
class DownloadsLink : public TLinkFixture {
protected:
    void SetUp() override
    {
        TSimRecorderState S = DefaultSimRecorderState();
        S.NumOfTimeHists = 100;
        S.StatWords = {40, 60, 0, 0};  // a wrapped time-history ring
        S.StatLong = 4242;
        Attach(S);
    }
};

TEST_F(DownloadsLink, TimeHistoryListOfAWrappedRing)
{
    std::uint16_t Top = 0, Bottom = 0;
    std::uint32_t Counter = 0;
    ASSERT_EQ(Comm->GetTimeHistStat(Top, Bottom, Counter), rcOk);
    EXPECT_EQ(Top, 40);
    EXPECT_EQ(Bottom, 60);
    EXPECT_EQ(Counter, 4242u);

    TTimeHistStats List(3);
    const auto Before = Device->Requests().size();
    // Bottom 60 of 100 gives requests 60+40 (cut at the ring's end), 0+56 and 56+4, seen below by
    // the start and count after "KDxh".
    ASSERT_EQ(Comm->GetTimeHistList(Top, Bottom, 100, List), rcOk);
    const auto Requests = Device->Requests();
    ASSERT_EQ(Requests.size() - Before, 3u);
    EXPECT_EQ(Requests[Before].substr(0, 9), "KDxh60 40");
    EXPECT_EQ(Requests[Before + 1].substr(0, 8), "KDxh0 56");
    EXPECT_EQ(Requests[Before + 2].substr(0, 8), "KDxh56 4");
    ASSERT_EQ(List.size(), 100u);
    const auto& Ring = Device->Recorder().Commands.TimeHists;
    for (std::size_t k = 0; k < 100; ++k) {
        // Entry k comes from ring slot (60 + k) % 100, but its Number stays 60 + k; for example, k
        // = 50 reads slot 10 and is numbered 110.
        const TSimTimeHist& T = Ring[(60 + k) % 100];
        EXPECT_EQ(List[k].Number, 60 + k);
        EXPECT_EQ(List[k].WindRaw, T.WindRaw);
        EXPECT_EQ(List[k].Temperature, T.Temperature);
        EXPECT_EQ(List[k].MaxDiff, T.MaxDiff);
        // DateTime is in days: the recorder's seconds divided by 86,400, added to UnixEpochDays.
        EXPECT_EQ(List[k].DateTime, UnixEpochDays + T.Seconds / 86400.0);
    }
}

TEST_F(DownloadsLink, ListFailureKeepsWhatArrived)
{
    TTimeHistStats List(150);
    List[120].MaxDiff = 77;  // beyond the new length
    List[99].MaxDiff = 55;   // not reached before the failure
    // Skip 1 lets the first exchange through and silences all later ones, so only the first
    // request's 40 entries (numbers 60..99) arrive.
    Device->InjectFault([] {
        TSimFault F;
        F.Kind = TSimFaultKind::Silence, F.Skip = 1, F.Times = -1;
        return F;
    }());
    EXPECT_EQ(Comm->GetTimeHistList(40, 60, 100, List), rcTimeout);
    // The list takes the planned length of 100 before any reply. Entry 120 is dropped, entries 40
    // onward keep what they held, and entry 39 holds number 60 + 39.
    ASSERT_EQ(List.size(), 100u);
    EXPECT_EQ(List[39].Number, 99);
    EXPECT_EQ(List[40].Number, 0);
    EXPECT_EQ(List[99].MaxDiff, 55);

    // Refused ring states leave the list and the line alone.
    const auto Sent = Device->RequestCount();
    TTimeHistStats Kept(5);
    // A zero capacity and a bottom equal to the capacity are refused before anything is sent; an
    // empty ring (0, 0) is accepted and empties the list.
    EXPECT_EQ(Comm->GetTimeHistList(5, 0, 0, Kept), rcIncorrectData);
    EXPECT_EQ(Comm->GetTimeHistList(0, 100, 100, Kept), rcIncorrectData);
    EXPECT_EQ(Kept.size(), 5u);
    EXPECT_EQ(Device->RequestCount(), Sent);
    EXPECT_EQ(Comm->GetTimeHistList(0, 0, 100, Kept), rcOk);
    EXPECT_TRUE(Kept.empty());
}

TEST_F(DownloadsLink, SelectedTimeHistoryIsDownloadedAndUnpacked)
{
    ASSERT_EQ(Comm->SetTimeHistIndex(107), rcOk);  // number 107 is slot 7 of 100
    TTimeHistData Data;
    Data.DateTime = 12345;
    Data.MaxDiff = 9;
    ASSERT_EQ(Comm->GetTimeHistory(Data), rcOk);
    const auto Requests = Device->Requests();
    ASSERT_GE(Requests.size(), 4u);
    // The last four requests are the index setting, then chunk requests from KDxH0 to KDxH2.
    EXPECT_EQ(Requests[Requests.size() - 4].substr(0, 7), "KDHh107");
    EXPECT_EQ(Requests[Requests.size() - 3].substr(0, 5), "KDxH0");
    EXPECT_EQ(Requests.back().substr(0, 5), "KDxH2");
    const TSimTimeHist& T = Device->Recorder().Commands.TimeHists[7];
    EXPECT_EQ(Data.Packed, T.Packed);
    // Wind and temperature come from the chunk's own fields, not from the list entry.
    EXPECT_EQ(Data.WindRaw, T.ChunkWindRaw);
    EXPECT_EQ(Data.Temperature, T.ChunkTemperature);
    // Every unpacked sample must match the bit-by-bit reference.
    for (int i = 0; i < TimeHistSampleCount; ++i)
        ASSERT_EQ(Data.Samples[static_cast<std::size_t>(i)], ReferenceSample(Data, i)) << i;
    EXPECT_EQ(Data.DateTime, 12345);  // the caller's, from the list entry
    EXPECT_EQ(Data.MaxDiff, 9);

    // The second chunk fails: the first is kept, the samples are not touched.
    TTimeHistData Partial;
    Partial.Samples.fill(7);
    TSimFault F;
    // The first chunk is answered; the second and all later exchanges meet silence.
    F.Kind = TSimFaultKind::Silence, F.Skip = 1, F.Times = -1;
    Device->InjectFault(F);
    EXPECT_EQ(Comm->GetTimeHistory(Partial), rcTimeout);
    // The first 512 packed bytes come from the first chunk, byte 512 stays 0, and a failed
    // download leaves Samples unpacked.
    EXPECT_TRUE(std::equal(T.Packed.begin(), T.Packed.begin() + 512, Partial.Packed.begin()));
    EXPECT_EQ(Partial.Packed[512], 0);
    EXPECT_EQ(Partial.Samples[0], 7);
}

TEST_F(DownloadsLink, TestEntriesAndAnalogSwitch)
{
    // An empty wind/temperature ring takes entries from position 0 on.
    const TDateTime Time = UnixEpochDays + 1000000000.0 / 86400.0;
    // Time is sent as 1,000,000,000 seconds since the Unix epoch. The last four characters of the
    // logged request, its CRC digits, are cut off before comparing.
    ASSERT_EQ(Comm->FillSlowTimeHist(54, 890, Time, 800, 64), rcOk);
    EXPECT_EQ(Device->Requests().back().substr(0, Device->Requests().back().size() - 4), "KDxz1000000000 54 890 800 64");
    std::uint16_t Top = 0, Bottom = 0;
    ASSERT_EQ(Comm->GetSlowTimeHistStat(Top, Bottom), rcOk);
    // One entry in the empty ring moves top to 1, and the entry sits at position 0.
    EXPECT_EQ(Top, 1);
    EXPECT_EQ(Bottom, 0);
    EXPECT_EQ(Device->Recorder().Commands.SlowRing[0].Seconds, 1000000000u);

    // SwitchAnalog("1") turns the simulated recorder's analog output on and "0" turns it off.
    ASSERT_EQ(Comm->SwitchAnalog("1"), rcOk);
    EXPECT_TRUE(Device->Recorder().Commands.AnalogOn);
    ASSERT_EQ(Comm->SwitchAnalog("0"), rcOk);
    EXPECT_FALSE(Device->Recorder().Commands.AnalogOn);
}

}  // namespace
