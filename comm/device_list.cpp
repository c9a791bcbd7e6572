#include "comm/device_list.h"

#include "platform/screen/plain_text.h"

#include <QApplication>
#include <QThread>

#include <chrono>
#include <optional>
#include <utility>

namespace {

void DefaultErrorBox(const std::string& Text)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        ExecPlainTextBox(nullptr, QMessageBox::Critical, QString(), QString::fromLatin1(Text));
}

}  // namespace

TFTDI_DevList::TFTDI_DevList(TFtDriver& Driver, QObject* Parent)
    : QObject(Parent), ErrorBox(DefaultErrorBox), FDriver(Driver)
{
}

TFTDI_DevList::~TFTDI_DevList() { StopThread(); }

void TFTDI_DevList::ReportError(const std::string& FunctionName, int Status)
{
    if (Status == 0) {
        FLastReported = 0;
        return;
    }
    // The same failure on every poll is one fault, not a box every two seconds.
    if (!EnableErrorReports || Status == FLastReported)
        return;
    FLastReported = Status;
    if (ErrorBox)
        ErrorBox(FunctionName + FtStatusText(Status));
}

void TFTDI_DevList::GetDeviceInfoList()
{
    std::uint32_t Count = 0;
    int Status = FDriver.CountDevices(Count);
    if (Status != 0) {
        ReportError("FT_CreateDeviceInfoList", Status);
        return;
    }
    NumOfDevices = Count;
    Status = FDriver.GetDeviceInfoList(DeviceInfoList);
    if (Status != 0) {
        ReportError("FT_GetDeviceInfoList", Status);
        return;
    }
    NumOfDevices = static_cast<std::uint32_t>(DeviceInfoList.size());
}

void TFTDI_DevList::CountDevices()
{
    OldNumOfDevices = NumOfDevices;
    std::uint32_t Count = 0;
    const int Status = FDriver.CountDevices(Count);
    ReportError("FT_ListDevices", Status);
    if (Status == 0)
        NumOfDevices = Count;
}

std::string TFTDI_DevList::SerialNumber(int Index) const
{
    if (Index < 0 || static_cast<std::size_t>(Index) >= DeviceInfoList.size())
        return std::string();
    const std::string& Text = DeviceInfoList[static_cast<std::size_t>(Index)].SerialNumber;
    return Text.substr(0, std::min<std::size_t>(Text.find('\0'), 16));
}

std::string TFTDI_DevList::Description(int Index) const
{
    if (Index < 0 || static_cast<std::size_t>(Index) >= DeviceInfoList.size())
        return std::string();
    const std::string& Text = DeviceInfoList[static_cast<std::size_t>(Index)].Description;
    return Text.substr(0, std::min<std::size_t>(Text.find('\0'), 64));
}

void TFTDI_DevList::SetOnDataChange(TDataChange Value, bool StartPolling)
{
    if (!Value)
        StopThread();
    FOnDataChange = std::move(Value);
    if (StartPolling)
        StartThread();
}

void TFTDI_DevList::StartThread()
{
    if (!FOnDataChange || FThread.joinable())
        return;
    FStop.Clear();
    FPostBox = std::make_unique<TGuiPostBox>(this);
    FThread = std::thread([this] { Execute(); });
}

void TFTDI_DevList::StopThread()
{
    if (!FThread.joinable())
        return;
    FStop.Raise();
    // A round waiting for this thread gives up, so the join cannot wait for the GUI.
    FPostBox->Detach();
    FThread.join();
    FPostBox.reset();
}

void TFTDI_DevList::Poll()
{
    CountDevices();
    if (NumOfDevices != OldNumOfDevices && FOnDataChange)
        FOnDataChange(NumOfDevices, OldNumOfDevices);
}

void TFTDI_DevList::Execute()
{
    // The GUI thread counts again itself, and only when this thread's count or the driver's status
    // differ from the last it handed over: converters that stay as they are leave that thread asleep.
    std::optional<std::pair<int, std::uint32_t>> HandedOver;
    while (!FStop.Raised()) {
        std::uint32_t Count = 0;
        const std::pair<int, std::uint32_t> Seen{FDriver.CountDevices(Count), Count};
        if (Seen != HandedOver && FPostBox->Call([this] { Poll(); }, &FStop.Flag()))
            HandedOver = Seen;
        FDriver.Clock().SleepMsUnless(SleepTime, FStop);
    }
}
