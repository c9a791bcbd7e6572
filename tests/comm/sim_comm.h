#pragma once
// A communication form opened on a simulated device, for tests and benchmarks.
#include "comm/frm_comm.h"
#include "sim/sim_device.h"

#include <memory>
#include <string>

// The form on Bus with its first device set to Serial and connected; callers check Connected().
inline std::unique_ptr<TfrmComm> OpenSimComm(const std::shared_ptr<TSimBus>& Bus,
                                             const std::string& Serial = "FT4XQ2ZB")
{
    auto Comm = std::make_unique<TfrmComm>(nullptr, Bus);
    Comm->Converter.SerialNumber = Serial;
    Comm->Converter.SetConnected(true);
    return Comm;
}
