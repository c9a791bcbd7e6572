#pragma once
// TFTDI_DevList: watches the number of attached converters. Its polling thread wakes every SleepTime
// ms (and at once for a stop) and counts the devices; when its count or the driver's status differ
// from its last look, it has the list count them on the GUI thread and, when the count changed, call
// OnDataChange there with the new and the old count (plug detection).
#include "comm/gui_post_box.h"
#include "platform/ftdi/ft_device.h"
#include "platform/ftdi/stop_signal.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class TFTDI_DevList : public QObject {
    Q_OBJECT
public:
    using TDataChange = std::function<void(std::uint32_t NumOfDevices, std::uint32_t OldNumOfDevices)>;

    explicit TFTDI_DevList(TFtDriver& Driver, QObject* Parent = nullptr);
    // Stops the polling thread first.
    ~TFTDI_DevList() override;

    std::uint32_t NumOfDevices = 0;
    std::uint32_t OldNumOfDevices = 0;
    bool EnableErrorReports = false;
    int SleepTime = 2000;
    std::vector<TFtDeviceInfo> DeviceInfoList;

    void GetDeviceInfoList();
    void CountDevices();
    std::string SerialNumber(int Index) const;
    std::string Description(int Index) const;
    void ReportError(const std::string& FunctionName, int Status);
    // The error box; by default a message box on the GUI thread.
    std::function<void(const std::string& Text)> ErrorBox;

    // An empty handler stops the thread; a handler starts it unless it runs (or StartPolling is
    // false: the caller polls).
    void SetOnDataChange(TDataChange Value, bool StartPolling = true);
    void StartThread();
    void StopThread();
    bool ThreadRunning() const { return FThread.joinable(); }

    // One round of the polling thread on the calling (GUI) thread: count, and report a change.
    void Poll();

private:
    void Execute();

    TFtDriver& FDriver;
    TDataChange FOnDataChange;
    std::unique_ptr<TGuiPostBox> FPostBox;
    TStopSignal FStop;
    std::thread FThread;
    int FLastReported = 0;  // a driver failure is reported once until the status changes
};
