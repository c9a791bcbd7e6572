#include "shell/comm_link.h"

#include "comm/comm_lock.h"

#include <mutex>

bool TCommLink::DeviceConnected()
{
    std::lock_guard lock(CommLock());
    return Comm.FTDI_Dev1.Connected();
}

int TCommLink::ErrorCounter(int Index) const
{
    return Index >= 0 && Index < static_cast<int>(Comm.ErrorCounters.size()) ? Comm.ErrorCounters[Index] : 0;
}

void TCommLink::CloseDown()
{
    // Ending the radio session and stopping the keep-alive polling come with the radio control.
}
