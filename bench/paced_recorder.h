#pragma once
// The simulated recorder paced in real time at 115200 baud with a 5 ms recorder latency, and the
// figures of the protocol's floor the link benchmarks are measured against.
#include "sim/sim_device.h"
#include "tests/comm/sim_comm.h"

constexpr double BytesPerSecond = 11520.0;
constexpr double LatencyS = 0.005;
constexpr double ReadTimeoutS = 0.020;  // the one empty read that ends a frame

// A recorder in State plugged into a real-time bus, with a communication form opened on it.
struct TPacedRecorder {
    explicit TPacedRecorder(const TSimRecorderState& State = DefaultSimRecorderState())
        : Bus(std::make_shared<TSimBus>(std::make_shared<TSteadyLinkClock>())),
          Device(Bus->Plug("FT4XQ2ZB", "KD300", State))
    {
        TSimLineTiming Timing;
        Timing.LatencyUs = 5000;
        Device->SetTiming(Timing);
        Comm = OpenSimComm(Bus);
    }

    std::shared_ptr<TSimBus> Bus;
    std::shared_ptr<TSimDevice> Device;
    std::unique_ptr<TfrmComm> Comm;
};
