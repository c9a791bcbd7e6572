#pragma once
// A device for the fuzz targets that answers every read with the next bytes of the fuzz input, in
// chunks, and then with empty reads that cost the read time-out on a virtual clock. For text
// dialogues a NUL byte of the input may stand for a pause: one empty read, so that the input can
// hold the replies to several requests.
#include "comm/traced_device.h"
#include "fuzz_check.h"

#include <algorithm>
#include <cstring>

// Hands out the input in chunks, then empty reads that cost the read time-out.
class TScriptedPort final : public TFtPort {
public:
    TScriptedPort(const std::uint8_t* Data, std::size_t Size, std::size_t Chunk, TLinkClock& Clock,
                  bool NulIsPause)
        : FData(Data), FSize(Size), FChunk(Chunk), FClock(Clock), FNulIsPause(NulIsPause)
    {
    }
    int SetBaudRate(std::uint32_t) override { return ftOk; }
    int SetDataCharacteristics(std::uint8_t, std::uint8_t, std::uint8_t) override { return ftOk; }
    int SetFlowControl(std::uint16_t, std::uint8_t, std::uint8_t) override { return ftOk; }
    int SetTimeouts(std::uint32_t, std::uint32_t) override { return ftOk; }
    int Read(std::uint8_t* Buffer, std::uint32_t Count, std::uint32_t& Returned) override
    {
        std::size_t Available = FSize - FPos;
        if (FNulIsPause) {
            const void* Nul = std::memchr(FData + FPos, 0, Available);
            if (Nul == FData + FPos) {
                ++FPos;
                Available = 0;
            } else if (Nul) {
                Available = static_cast<const std::uint8_t*>(Nul) - (FData + FPos);
            }
        }
        Returned = static_cast<std::uint32_t>(std::min<std::size_t>({FChunk, Count, Available}));
        std::memcpy(Buffer, FData + FPos, Returned);
        FPos += Returned;
        FClock.SleepMs(Returned ? 1 : 20);
        return ftOk;
    }
    int Write(const std::uint8_t*, std::uint32_t Count, std::uint32_t& Written) override
    {
        Written = Count;
        return ftOk;
    }
    int Purge(std::uint32_t) override { return ftOk; }
    int GetQueueStatus(std::uint32_t& Waiting) override
    {
        Waiting = static_cast<std::uint32_t>(FSize - FPos);
        return ftOk;
    }
    int ReadEeprom(TFtEepromTexts&) override { return ftEepromNotPresent; }
    int Close() override { return ftOk; }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FChunk;
    std::size_t FPos = 0;
    TLinkClock& FClock;
    bool FNulIsPause;
};

class TScriptedDriver final : public TFtDriver {
public:
    TScriptedDriver(const std::uint8_t* Data, std::size_t Size, std::size_t Chunk, bool NulIsPause = false)
        : FData(Data), FSize(Size), FChunk(Chunk), FNulIsPause(NulIsPause)
    {
    }
    int CountDevices(std::uint32_t& Count) override
    {
        Count = 1;
        return ftOk;
    }
    int GetDeviceInfoList(std::vector<TFtDeviceInfo>& List) override
    {
        List.assign(1, TFtDeviceInfo{});
        return ftOk;
    }
    int OpenBySerialNumber(const std::string&, std::unique_ptr<TFtPort>& Port) override
    {
        Port = std::make_unique<TScriptedPort>(FData, FSize, FChunk, FClock, FNulIsPause);
        return ftOk;
    }
    int OpenByDescription(const std::string& Description, std::unique_ptr<TFtPort>& Port) override
    {
        return OpenBySerialNumber(Description, Port);
    }
    TLinkClock& Clock() override { return FClock; }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FChunk;
    bool FNulIsPause;
    TVirtualLinkClock FClock;
};

// The fuzz input as a converter that is plugged in and open: the first byte picks the read chunk
// size (and options of the target's own), the rest are the device's replies. An empty input is a
// device that never answers.
struct TScriptedLink {
    std::uint8_t Selector;
    const std::uint8_t* Replies;
    std::size_t Size;
    TFTDI_Dev Device;

    TScriptedLink(const std::uint8_t* Data, std::size_t InputSize, bool NulIsPause)
        : Selector(InputSize ? Data[0] : 0), Replies(InputSize ? Data + 1 : Data), Size(InputSize ? InputSize - 1 : 0),
          Device(std::make_shared<TScriptedDriver>(Replies, Size, 1 + Selector % 64, NulIsPause))
    {
        Device.SerialNumber = "FUZZ";
        Device.ReadTimeout = 20;
        Check(Device.OpenBySerial());
    }
};
