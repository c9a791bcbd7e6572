// Read-out of setup, statistics, count matrix and wind counts from the simulated recorder paced in
// real time at 115200 baud with a 5 ms recorder latency: GetSetup (2 exchanges) + GetDaten (10).
//
// Reported as ratios: to the protocol's floor (wire time of every request and reply byte at 11,520
// bytes/s, plus per exchange the recorder latency and the one empty read of 20 ms that ends a frame)
// and to the pure wire time.
#include "comm/result_codes.h"
#include "paced_recorder.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Bytes on the wire for one read-out: each request with its CRC digits and CR, each reply frame.
double WireBytes(const TSimDevice& Device, const std::vector<std::string>& Requests)
{
    const TSimRecorderState& S = const_cast<TSimDevice&>(Device).Recorder().State;
    double Bytes = 0;
    for (const auto& Line : Requests)
        Bytes += static_cast<double>(Line.size() + 1);
    const std::size_t Frame = 10;  // head 8, CRC 2
    Bytes += static_cast<double>(Frame + EncodeStatusPayload(S).size());
    Bytes += static_cast<double>(Frame + EncodeConfigPayload(S).size());
    Bytes += static_cast<double>(Frame + EncodeStatisticsPayload(S).size());
    Bytes += 8.0 * static_cast<double>(Frame + EncodeMatrixPayload(S, 0).size());
    Bytes += static_cast<double>(Frame + EncodeWindPayload(S).size());
    return Bytes;
}

void BM_LinkReadout(benchmark::State& State)
{
    TPacedRecorder Paced;
    TSimDevice* Device = Paced.Device.get();
    TfrmComm& Comm = *Paced.Comm;
    if (!Comm.Converter.Connected()) {
        State.SkipWithError("simulated recorder did not open");
        return;
    }
    double WireS = 0;
    double TotalS = 0;
    for (auto _ : State) {
        const auto Start = std::chrono::steady_clock::now();
        const auto Before = Device->Requests().size();
        TRecorderSetup Setup;
        TMatrixData Matrix;
        if (Comm.GetSetup(Setup) != rcOk || Comm.GetDaten(Matrix) != rcOk) {
            State.SkipWithError("read-out failed");
            return;
        }
        const auto Requests = Device->Requests();
        WireS = WireBytes(*Device, std::vector<std::string>(Requests.begin() + static_cast<long>(Before), Requests.end())) /
                BytesPerSecond;
        benchmark::DoNotOptimize(Matrix);
        TotalS += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    }
    const double Exchanges = 12;
    const double FloorS = WireS + Exchanges * (LatencyS + ReadTimeoutS);
    State.counters["floor_s"] = FloorS;
    State.counters["wire_s"] = WireS;
    const double PerReadOutS = TotalS / static_cast<double>(State.iterations());
    State.counters["ratio_floor"] = PerReadOutS / FloorS;
    State.counters["ratio_wire"] = PerReadOutS / WireS;
}
BENCHMARK(BM_LinkReadout)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
