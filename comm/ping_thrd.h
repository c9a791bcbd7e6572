#pragma once
// TPingThrd: the keep-alive thread. While a recorder is linked it polls the recorder's status about
// every 2 s and reports each answer and each failure; during a single measurement it counts the
// measuring time down in seconds and then listens for the recorder's return.
//
// The thread reports through TPingSink from its own thread; the sink hands copies on to the GUI
// thread (queued), so the thread never waits for the GUI. It holds CommLock for one poll at a time
// and WaitCounterLock only alone.
#include "comm/thread_exchange.h"
#include "platform/ftdi/stop_signal.h"
#include "records/kddata.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

// The last status reply as the thread read it.
struct TPingStatus {
    std::string StatusName;
    std::string StatusIdent;
    std::string ProductCode;
    double RecorderDate = 0;  // days since 1899-12-30
    std::uint32_t BatteryCapacity = 0;
    std::uint32_t BatteryUsed = 0;
    std::uint16_t TemperatureRaw = 0;
};

// What the status bar shows for a status.
struct TPingShow {
    std::string Name;
    QString DateText;
    QString TemperatureText;
    int Battery = -1;  // percent, -1: unknown
    TRecorderType RecorderType = rtOther;
};
TPingShow MakePingShow(const TPingStatus& Status);
// Remaining capacity in percent, rounded half to even, 0..100.
int BatteryPercent(std::uint32_t Capacity, std::uint32_t Used);
// " °C" after the temperature with one decimal in the locale's notation; empty for raw 0.
QString TemperatureText(std::uint16_t Raw);

class TPingSink {
public:
    virtual ~TPingSink() = default;
    virtual void ShowStatus(const TPingStatus& Status) = 0;
    virtual void ShowActivity(bool On, bool Error) = 0;
    virtual void PingError(int Result) = 0;
    virtual void WaitDone() = 0;
    // Last report of the thread; WaitCounterSet: it ended during a single measurement.
    virtual void PingEnded(bool WaitCounterSet) = 0;
};

class TPingThrd {
public:
    // Starts at once.
    TPingThrd(TFTDI_Dev& Device, TPingSink& Sink);
    // Asks the thread to stop and waits for its end.
    ~TPingThrd();
    TPingThrd(const TPingThrd&) = delete;
    TPingThrd& operator=(const TPingThrd&) = delete;

    void Terminate() { FStop.Raise(); }
    bool Terminated() const { return FStop.Raised(); }
    bool Ended() const { return FEnded.load(); }

    // Seconds still to wait for a single measurement (under WaitCounterLock).
    void SetWaitCounter(std::uint16_t Seconds);
    std::uint16_t WaitCounter();

    int GetConnection(bool SendCommand);
    int GetConnectionRetry();

private:
    void Execute();
    // Sleeps Count times 10 ms; false when a stop was asked.
    bool Wait10(int Count);
    void Blink(bool Error, int OnSteps, int OffSteps);

    TFTDI_Dev& FDevice;
    TPingSink& FSink;
    TStopSignal FStop;
    std::atomic<bool> FEnded{false};
    std::uint16_t FWaitCounter = 0;
    TPingStatus FStatus;
    TThreadExchange FExchange;
    std::thread FThread;
};
