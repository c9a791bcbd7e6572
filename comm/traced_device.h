#pragma once
// TFTDI_Dev, the device wrapper with trace: one USB serial converter (recorder cable or radio dongle)
// opened by serial number through the FT driver layer (platform/ftdi), with the communication trace
// that every layer of the link writes through it.
//
// Safe against Close on one thread while another reads: every driver call runs under a short
// internal mutex, and the open flag is atomic, so a reader sees either the open port or a closed one.
#include "platform/ftdi/ft_device.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum TFT_Parity { paNone, paOdd, paEven, paMark, paSpace };
enum TFT_FlowControl { flNone, flRTS_CTS, flDTR_DSR, flXOnXOff };

// Text up to its first zero byte; without one before the last byte, the last byte is dropped (it is
// the terminator's place).
void CutAtNul(std::string& Text);

class TFTDI_Dev {
public:
    explicit TFTDI_Dev(std::shared_ptr<TFtDriver> Driver);
    ~TFTDI_Dev();
    TFTDI_Dev(const TFTDI_Dev&) = delete;
    TFTDI_Dev& operator=(const TFTDI_Dev&) = delete;

    // Line settings; they reach the driver when the device is opened.
    std::int32_t BaudRate = 9600;
    std::uint8_t DataBits = 8;
    std::uint8_t StopBits = 1;
    int Parity = paNone;
    int FlowControl = flRTS_CTS;
    std::uint8_t XOn = 17;
    std::uint8_t XOff = 19;
    std::uint32_t ReadTimeout = 200;
    std::uint32_t WriteTimeout = 100;
    bool EnableErrorReports = false;
    std::string SerialNumber;
    std::string TraceName;  // empty: no trace

    std::int32_t SleepTime() const { return FSleepTime; }
    void SetSleepTime(std::int32_t Value);

    bool Connected() const { return FConnected.load(); }
    void SetConnected(bool Value);

    bool OpenBySerial();
    void Close();
    void ApplyLineSettings();

    // Bytes received or written; 0 on a driver failure.
    int Read(std::uint8_t* Buffer, int Count);
    int Write(const std::uint8_t* Buffer, int Count);
    void Purge(std::uint32_t Mask);
    int GetQueueStatus();
    bool ReadEEPROM(TFtEepromTexts& Data);

    std::uint32_t TraceTime();
    void ResetTraceTimer();
    void Trace(const std::string& Text);
    bool TraceOpen() const { return FTraceOpen.load(); }
    static std::string FormatTraceTime(std::uint32_t Milliseconds);
    // The dump lines of one read or write, without line ends.
    static std::vector<std::string> DumpLines(const std::uint8_t* Data, std::size_t Count);

    void ReportError(const std::string& FunctionName, int Status);

    TLinkClock& Clock() { return FDriver->Clock(); }
    TFtDriver& Driver() { return *FDriver; }

    // Shows a driver-failure report; by default an error box on the GUI thread, else standard error.
    std::function<void(const std::string& Text)> ErrorBox;
    // The date line of the trace header; by default the local date and time.
    std::function<std::string()> DateTimeText;

private:
    int PortCall(const std::function<int(TFtPort&)>& Call);
    // One read or write of Count bytes: a driver failure is reported and moves nothing; the bytes
    // moved are traced under Name.
    int Transfer(const char* Name, const char* CountLabel, const std::uint8_t* Buffer, int Count,
                 const std::function<int(TFtPort&, std::uint32_t Size, std::uint32_t& Done)>& Move);
    void TraceLines(const std::string& Stamped, const std::vector<std::string>& Plain);
    void WriteLine(const std::string& Text);

    std::shared_ptr<TFtDriver> FDriver;
    std::mutex FPortMutex;
    std::unique_ptr<TFtPort> FPort;
    std::atomic<bool> FConnected{false};
    std::int32_t FSleepTime = 10;

    std::recursive_mutex FTraceMutex;
    std::FILE* FTraceFile = nullptr;
    std::atomic<bool> FTraceOpen{false};
    std::uint32_t FTraceStart = 0;
};
