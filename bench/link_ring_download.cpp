// Download of a full wind/temperature ring (35,040 entries in 548 blocks) and of every stored time
// history (list, index, three chunks each) from the simulated recorder paced in real time at
// 115200 baud with a 5 ms recorder latency, as the recorder actions run them.
//
// Reported as the ratio to the protocol's floor: wire time of every request and reply byte at
// 11,520 bytes/s, plus per exchange the recorder latency and the one empty read of 20 ms that ends
// a frame. Goal: at most 1.10.
#include "comm/result_codes.h"
#include "paced_recorder.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int TimeHistories = 24;

// Payload bytes of the reply to one request line (text and CRC digits).
double ReplyPayload(const std::string& Line, const TSimRecorderState& S)
{
    const std::string Text = Line.substr(0, Line.size() - 4);
    if (Text == "KDxs")
        return static_cast<double>(EncodeStatisticsPayload(S).size());
    if (Text.rfind("KDxh", 0) == 0)
        return 9.0 * std::stoi(Text.substr(Text.find(' ') + 1));
    if (Text == "KDxH0" || Text == "KDxH1" || Text.rfind("KDxy", 0) == 0)
        return 512;
    if (Text == "KDxH2")
        return 259;
    return 0;
}

void BM_RingDownload(benchmark::State& State)
{
    TSimRecorderState Recorder = DefaultSimRecorderState();
    Recorder.NumOfTimeHists = TimeHistories;
    Recorder.StatWords = {TimeHistories, 0, 0, 2};  // both rings full
    TPacedRecorder Paced(Recorder);
    TSimDevice* Device = Paced.Device.get();
    TfrmComm& Comm = *Paced.Comm;
    if (!Comm.Converter.Connected()) {
        State.SkipWithError("simulated recorder did not open");
        return;
    }
    double WireS = 0, FloorS = 0, TotalS = 0;
    for (auto _ : State) {
        const auto Start = std::chrono::steady_clock::now();
        const auto Before = Device->Requests().size();
        std::uint16_t Top = 0, Bottom = 0;
        std::uint32_t Counter = 0;
        TTimeHistStats List;
        if (Comm.GetTimeHistStat(Top, Bottom, Counter) != rcOk ||
            Comm.GetTimeHistList(Top, Bottom, TimeHistories, List) != rcOk) {
            State.SkipWithError("time-history list failed");
            return;
        }
        for (const TTimeHistStat& Entry : List) {
            TTimeHistData Data;
            if (Comm.SetTimeHistIndex(Entry.Number) != rcOk || Comm.GetTimeHistory(Data) != rcOk) {
                State.SkipWithError("time history failed");
                return;
            }
            benchmark::DoNotOptimize(Data);
        }
        TSlowTimeHists Slow;
        TDateTime First = 0, Last = 0;
        if (Comm.GetSlowTimeHistStat(Top, Bottom) != rcOk || Comm.GetSlowTimeHist(Top, Bottom, Slow, First, Last) != rcOk) {
            State.SkipWithError("wind/temperature download failed");
            return;
        }
        benchmark::DoNotOptimize(Slow);
        TotalS += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();

        const auto Requests = Device->Requests();
        double Bytes = 0;
        for (std::size_t i = Before; i < Requests.size(); ++i)
            Bytes += static_cast<double>(Requests[i].size() + 1) + 10.0 + ReplyPayload(Requests[i], Recorder);
        WireS = Bytes / BytesPerSecond;
        FloorS = WireS + static_cast<double>(Requests.size() - Before) * (LatencyS + ReadTimeoutS);
        State.counters["exchanges"] = static_cast<double>(Requests.size() - Before);
    }
    State.counters["floor_s"] = FloorS;
    State.counters["wire_s"] = WireS;
    State.counters["ratio_floor"] = TotalS / static_cast<double>(State.iterations()) / FloorS;
}
BENCHMARK(BM_RingDownload)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
