// Real converters through libftdi1. libftdi's own search matches fixed product ids only, so the
// devices are enumerated with libusb (vendor 0x0403, any product) and opened with ftdi_usb_open_dev.
// libftdi has no read time-out of its own: Read polls the chip (which answers every latency-timer
// period) until the requested count, the time-out, or a quiet line after the first bytes.
#include "platform/ftdi/ft_device.h"

#include <libftdi1/ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

constexpr std::uint16_t FtdiVendorId = 0x0403;
constexpr unsigned char LatencyTimerMs = 2;
constexpr std::int64_t QuietLineUs = 4000;  // two latency periods without a byte
constexpr int UsbPollTimeoutMs = 100;

struct TUsbStrings {
    std::string Serial;
    std::string Description;
};

TUsbStrings ReadUsbStrings(libusb_device* Device, const libusb_device_descriptor& Desc)
{
    TUsbStrings Strings;
    libusb_device_handle* Handle = nullptr;
    if (libusb_open(Device, &Handle) != 0)
        return Strings;  // no permission: the device is counted but has no texts
    unsigned char Text[256];
    if (Desc.iSerialNumber != 0) {
        int N = libusb_get_string_descriptor_ascii(Handle, Desc.iSerialNumber, Text, sizeof Text);
        if (N > 0)
            Strings.Serial.assign(reinterpret_cast<char*>(Text), std::min(N, 16));
    }
    if (Desc.iProduct != 0) {
        int N = libusb_get_string_descriptor_ascii(Handle, Desc.iProduct, Text, sizeof Text);
        if (N > 0)
            Strings.Description.assign(reinterpret_cast<char*>(Text), std::min(N, 64));
    }
    libusb_close(Handle);
    return Strings;
}

class TLibFtdiPort final : public TFtPort {
public:
    explicit TLibFtdiPort(ftdi_context* Context) : FContext(Context) {}
    ~TLibFtdiPort() override { Close(); }

    int SetBaudRate(std::uint32_t Baud) override
    {
        if (!FContext)
            return ftInvalidHandle;
        return ftdi_set_baudrate(FContext, static_cast<int>(Baud)) == 0 ? ftOk : ftInvalidBaudRate;
    }

    int SetDataCharacteristics(std::uint8_t WordLength, std::uint8_t StopBits, std::uint8_t Parity) override
    {
        if (!FContext)
            return ftInvalidHandle;
        if ((WordLength != 7 && WordLength != 8) || (StopBits != ftStopBits1 && StopBits != ftStopBits2) || Parity > 4)
            return ftInvalidParameter;
        int Rc = ftdi_set_line_property(FContext, static_cast<ftdi_bits_type>(WordLength),
                                        static_cast<ftdi_stopbits_type>(StopBits),
                                        static_cast<ftdi_parity_type>(Parity));
        return Rc == 0 ? ftOk : ftIoError;
    }

    int SetFlowControl(std::uint16_t Mode, std::uint8_t XOn, std::uint8_t XOff) override
    {
        if (!FContext)
            return ftInvalidHandle;
        int Rc = Mode == ftFlowXonXoff ? ftdi_setflowctrl_xonxoff(FContext, XOn, XOff) : ftdi_setflowctrl(FContext, Mode);
        return Rc == 0 ? ftOk : ftIoError;
    }

    int SetTimeouts(std::uint32_t ReadMs, std::uint32_t WriteMs) override
    {
        if (!FContext)
            return ftInvalidHandle;
        FReadTimeoutUs = static_cast<std::int64_t>(ReadMs) * 1000;
        FContext->usb_write_timeout = static_cast<int>(std::max<std::uint32_t>(WriteMs, 1));
        return ftOk;
    }

    int Read(std::uint8_t* Buffer, std::uint32_t Count, std::uint32_t& Returned) override
    {
        Returned = 0;
        if (!FContext)
            return ftInvalidHandle;
        TLinkClock& Clock = SteadyLinkClock();
        const std::int64_t Start = Clock.NowUs();
        std::int64_t LastByte = 0;
        for (;;) {
            Returned += TakeAhead(Buffer + Returned, Count - Returned);
            if (Returned > 0 && LastByte == 0)
                LastByte = Clock.NowUs();
            if (Returned >= Count)
                return ftOk;
            int Rc = Fill();
            if (Rc < 0)
                return Returned > 0 ? ftOk : ftIoError;
            const std::int64_t Now = Clock.NowUs();
            if (Rc > 0)
                LastByte = Now;
            else if (Returned > 0 && Now - LastByte >= QuietLineUs)
                return ftOk;
            if (Now - Start >= FReadTimeoutUs && FAhead.empty())
                return ftOk;
        }
    }

    int Write(const std::uint8_t* Buffer, std::uint32_t Count, std::uint32_t& Written) override
    {
        Written = 0;
        if (!FContext)
            return ftInvalidHandle;
        int Rc = ftdi_write_data(FContext, Buffer, static_cast<int>(Count));
        if (Rc < 0)
            return ftIoError;
        Written = static_cast<std::uint32_t>(Rc);
        return ftOk;
    }

    int Purge(std::uint32_t Mask) override
    {
        if (!FContext)
            return ftInvalidHandle;
        if (Mask & ftPurgeRx) {
            FAhead.clear();
            if (ftdi_tciflush(FContext) != 0)
                return ftIoError;
        }
        if ((Mask & ftPurgeTx) && ftdi_tcoflush(FContext) != 0)
            return ftIoError;
        return ftOk;
    }

    int GetQueueStatus(std::uint32_t& Waiting) override
    {
        Waiting = 0;
        if (!FContext)
            return ftInvalidHandle;
        if (Fill() < 0)
            return ftIoError;
        Waiting = static_cast<std::uint32_t>(FAhead.size());
        return ftOk;
    }

    int ReadEeprom(TFtEepromTexts& Texts) override
    {
        if (!FContext)
            return ftInvalidHandle;
        if (ftdi_read_eeprom(FContext) != 0 || ftdi_eeprom_decode(FContext, 0) != 0)
            return ftEepromReadFailed;
        char Manufacturer[65] = {}, Product[65] = {}, Serial[17] = {};
        if (ftdi_eeprom_get_strings(FContext, Manufacturer, sizeof Manufacturer, Product, sizeof Product, Serial,
                                    sizeof Serial) != 0)
            return ftEepromNotProgrammed;
        Texts.Manufacturer.assign(Manufacturer, sizeof Manufacturer);
        Texts.ManufacturerId.clear();
        Texts.Description.assign(Product, sizeof Product);
        Texts.SerialNumber.assign(Serial, sizeof Serial);
        return ftOk;
    }

    int Close() override
    {
        if (!FContext)
            return ftOk;
        ftdi_usb_close(FContext);
        ftdi_free(FContext);
        FContext = nullptr;
        return ftOk;
    }

private:
    std::uint32_t TakeAhead(std::uint8_t* Out, std::uint32_t Max)
    {
        std::uint32_t N = std::min<std::uint32_t>(Max, static_cast<std::uint32_t>(FAhead.size()));
        std::copy_n(FAhead.begin(), N, Out);
        FAhead.erase(FAhead.begin(), FAhead.begin() + N);
        return N;
    }

    // One poll of the chip into the read-ahead buffer; bytes added, or a negative libftdi error.
    int Fill()
    {
        unsigned char Chunk[4096];
        int Rc = ftdi_read_data(FContext, Chunk, sizeof Chunk);
        if (Rc > 0)
            FAhead.insert(FAhead.end(), Chunk, Chunk + Rc);
        return Rc;
    }

    ftdi_context* FContext;
    std::deque<std::uint8_t> FAhead;
    std::int64_t FReadTimeoutUs = 200 * 1000;
};

class TLibFtdiDriver final : public TFtDriver {
public:
    TLibFtdiDriver()
    {
        if (libusb_init(&FUsb) != 0)
            FUsb = nullptr;
    }
    ~TLibFtdiDriver() override
    {
        if (FUsb)
            libusb_exit(FUsb);
    }

    int CountDevices(std::uint32_t& Count) override
    {
        std::vector<TFtDeviceInfo> List;
        int Rc = Enumerate(List, false, {}, {}, nullptr);
        Count = static_cast<std::uint32_t>(List.size());
        return Rc;
    }

    int GetDeviceInfoList(std::vector<TFtDeviceInfo>& List) override
    {
        List.clear();
        return Enumerate(List, true, {}, {}, nullptr);
    }

    int OpenBySerialNumber(const std::string& SerialNumber, std::unique_ptr<TFtPort>& Port) override
    {
        return Open(SerialNumber, {}, Port);
    }

    int OpenByDescription(const std::string& Description, std::unique_ptr<TFtPort>& Port) override
    {
        return Open({}, Description, Port);
    }

    TLinkClock& Clock() override { return SteadyLinkClock(); }

private:
    // Lists the converters; with a serial number or description given, opens the first match instead.
    int Enumerate(std::vector<TFtDeviceInfo>& List, bool WithTexts, const std::string& Serial,
                  const std::string& Description, std::unique_ptr<TFtPort>* Port)
    {
        std::lock_guard Guard(FMutex);
        if (!FUsb)
            return ftInsufficientResources;
        libusb_device** Devices = nullptr;
        ssize_t N = libusb_get_device_list(FUsb, &Devices);
        if (N < 0)
            return ftIoError;
        int Result = Port ? ftDeviceNotFound : ftOk;
        for (ssize_t i = 0; i < N; ++i) {
            libusb_device_descriptor Desc{};
            if (libusb_get_device_descriptor(Devices[i], &Desc) != 0 || Desc.idVendor != FtdiVendorId)
                continue;
            TFtDeviceInfo Info;
            Info.Id = (static_cast<std::uint32_t>(Desc.idVendor) << 16) | Desc.idProduct;
            Info.LocId = (static_cast<std::uint32_t>(libusb_get_bus_number(Devices[i])) << 8) |
                         libusb_get_port_number(Devices[i]);
            Info.Type = Desc.bcdDevice;
            if (WithTexts || Port) {
                TUsbStrings Strings = ReadUsbStrings(Devices[i], Desc);
                Info.SerialNumber = Strings.Serial;
                Info.Description = Strings.Description;
            }
            if (Port) {
                bool Match = Serial.empty() ? Info.Description == Description : Info.SerialNumber == Serial;
                if (!Match)
                    continue;
                Result = OpenDevice(Devices[i], *Port);
                break;
            }
            List.push_back(Info);
        }
        libusb_free_device_list(Devices, 1);
        return Result;
    }

    int Open(const std::string& Serial, const std::string& Description, std::unique_ptr<TFtPort>& Port)
    {
        std::vector<TFtDeviceInfo> Unused;
        return Enumerate(Unused, true, Serial, Description, &Port);
    }

    static int OpenDevice(libusb_device* Device, std::unique_ptr<TFtPort>& Port)
    {
        ftdi_context* Context = ftdi_new();
        if (!Context)
            return ftInsufficientResources;
        if (ftdi_usb_open_dev(Context, Device) != 0) {
            ftdi_free(Context);
            return ftDeviceNotOpened;
        }
        ftdi_set_latency_timer(Context, LatencyTimerMs);
        Context->usb_read_timeout = UsbPollTimeoutMs;
        Port = std::make_unique<TLibFtdiPort>(Context);
        return ftOk;
    }

    libusb_context* FUsb = nullptr;
    std::mutex FMutex;
};

}  // namespace

std::shared_ptr<TFtDriver> CreateLibFtdiDriver()
{
    return std::make_shared<TLibFtdiDriver>();
}
