#include "shell/comm_link.h"

bool TCommLink::DeviceConnected()
{
    // The open flag is atomic; waiting for CommLock here would stall the GUI for a whole search or
    // connect run of a worker thread.
    return Comm.FTDI_Dev1.Connected();
}

int TCommLink::ErrorCounter(int Index) const
{
    return Index >= 0 && Index < static_cast<int>(Comm.ErrorCounters.size()) ? Comm.ErrorCounters[Index] : 0;
}

void TCommLink::CloseDown()
{
    Comm.DisconnectRadio(false);
    Comm.StopPing();
}
