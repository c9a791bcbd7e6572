#include "shell/recorder/comm_link.h"

#include "comm/comm_lock.h"

#include <mutex>

bool TCommLink::DeviceConnected()
{
    // The search and connect threads hold the lock for minutes; the idle handler must not wait for
    // them, so it keeps the last state it saw until the lock is free.
    std::unique_lock lock(CommLock(), std::try_to_lock);
    if (lock.owns_lock())
        LastConnected = Comm.Converter.Connected();
    return LastConnected;
}

int TCommLink::ErrorCounter(int Index) const
{
    return Index >= 0 && Index < static_cast<int>(Comm.ErrorCounters.size()) ? Comm.ErrorCounters[Index] : 0;
}

void TCommLink::CloseDown()
{
    // Only a recorder linked over the radio has a session to end; the dongle alone gets nothing.
    if (Comm.IsRadio() && Comm.Linked())
        Comm.DisconnectRadio(false);
    Comm.StopPing();
}
