#pragma once
// Our own interface to USB serial converters: the calls the device wrapper and the device list make,
// with the driver status numbers the rest of the system knows. Backends: libftdi1 (real converters)
// and the simulated devices of sim/.
#include "platform/ftdi/link_clock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Driver status; 0 is success. The numbers are what the error reports and the callers rely on.
enum TFtStatus : int {
    ftOk = 0,
    ftInvalidHandle = 1,
    ftDeviceNotFound = 2,
    ftDeviceNotOpened = 3,
    ftIoError = 4,
    ftInsufficientResources = 5,
    ftInvalidParameter = 6,
    ftInvalidBaudRate = 7,
    ftNotOpenedForErase = 8,
    ftNotOpenedForWrite = 9,
    ftFailedToWrite = 10,
    ftEepromReadFailed = 11,
    ftEepromWriteFailed = 12,
    ftEepromEraseFailed = 13,
    ftEepromNotPresent = 14,
    ftEepromNotProgrammed = 15,
    ftInvalidArgs = 16,
    ftOtherError = 17,
};

// The text an error box appends to the failing function's name, e.g. " - Device not found...".
std::string FtStatusText(int Status);

// Purge mask bits.
constexpr std::uint32_t ftPurgeRx = 1;
constexpr std::uint32_t ftPurgeTx = 2;

// Flow-control modes as the driver takes them.
constexpr std::uint16_t ftFlowNone = 0x0000;
constexpr std::uint16_t ftFlowRtsCts = 0x0100;
constexpr std::uint16_t ftFlowDtrDsr = 0x0200;
constexpr std::uint16_t ftFlowXonXoff = 0x0400;

// Stop-bit codes as the driver takes them.
constexpr std::uint8_t ftStopBits1 = 0;
constexpr std::uint8_t ftStopBits2 = 2;

// EEPROM text buffers, each zero-terminated within its capacity (65, 17, 65, 17 bytes).
struct TFtEepromTexts {
    std::string Manufacturer;
    std::string ManufacturerId;
    std::string Description;
    std::string SerialNumber;
};

struct TFtDeviceInfo {
    std::uint32_t Flags = 0;
    std::uint32_t Type = 0;
    std::uint32_t Id = 0;  // vendor id << 16 | product id
    std::uint32_t LocId = 0;
    std::string SerialNumber;  // at most 16 characters
    std::string Description;   // at most 64 characters
};

// One open converter. Read honours the read time-out: it returns when Count bytes have come or the
// time-out has passed (an empty read costs the whole time-out), and may return early with what came
// once the line has gone quiet.
class TFtPort {
public:
    virtual ~TFtPort() = default;
    virtual int SetBaudRate(std::uint32_t Baud) = 0;
    virtual int SetDataCharacteristics(std::uint8_t WordLength, std::uint8_t StopBits, std::uint8_t Parity) = 0;
    virtual int SetFlowControl(std::uint16_t Mode, std::uint8_t XOn, std::uint8_t XOff) = 0;
    virtual int SetTimeouts(std::uint32_t ReadMs, std::uint32_t WriteMs) = 0;
    virtual int Read(std::uint8_t* Buffer, std::uint32_t Count, std::uint32_t& Returned) = 0;
    virtual int Write(const std::uint8_t* Buffer, std::uint32_t Count, std::uint32_t& Written) = 0;
    virtual int Purge(std::uint32_t Mask) = 0;
    virtual int GetQueueStatus(std::uint32_t& Waiting) = 0;
    // Raw EEPROM texts as stored, each at most its buffer capacity; the caller cuts at the zero byte.
    virtual int ReadEeprom(TFtEepromTexts& Texts) = 0;
    virtual int Close() = 0;
};

// A family of converters: enumeration and opening.
class TFtDriver {
public:
    virtual ~TFtDriver() = default;
    virtual int CountDevices(std::uint32_t& Count) = 0;
    virtual int GetDeviceInfoList(std::vector<TFtDeviceInfo>& List) = 0;
    virtual int OpenBySerialNumber(const std::string& SerialNumber, std::unique_ptr<TFtPort>& Port) = 0;
    virtual int OpenByDescription(const std::string& Description, std::unique_ptr<TFtPort>& Port) = 0;
    // The clock this backend's time-outs run on (real for hardware, possibly virtual for simulation).
    virtual TLinkClock& Clock() = 0;
};

// The backend for real converters (libftdi1 over libusb).
std::shared_ptr<TFtDriver> CreateLibFtdiDriver();
