#pragma once
// A simulated USB serial converter with a recorder behind it: request bytes go in, reply bytes come
// out paced at the line's byte rate after the recorder's latency, on a real or a virtual clock, with
// faults injected on demand. TSimBus is the driver backend that lists and opens such devices.
#include "platform/ftdi/ft_device.h"
#include "sim/sim_recorder.h"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

enum class TSimFaultKind {
    FlipPayloadBit,   // one bit of payload byte Offset (or of the status when there is no payload)
    FlipCrcByte,      // the low CRC byte inverted
    WrongMagic,       // "BODQ" in place of "BODP"
    LengthText,       // the three length characters replaced by Text (CRC made to match)
    LengthDelta,      // the length field says the true length plus Delta
    TruncateReply,    // the last Count bytes are not sent
    StrayBytes,       // Count extra bytes after the frame
    SplitReply,       // a pause of GapUs before byte Offset
    Delay,            // GapUs more latency before the reply
    Silence,          // no reply at all
    Status,           // a frame with status character Status and no payload
    Babble,           // endless bytes at line rate in place of the reply, until the next request
    ShortWrite,       // the converter takes only half of the written request
};

struct TSimFault {
    TSimFaultKind Kind = TSimFaultKind::Silence;
    int Skip = 0;      // complete requests to let pass first
    int Times = 1;     // requests (or writes, for ShortWrite) hit; negative: every one from then on
    int Offset = 0;
    int Count = 1;
    int Delta = 1;
    std::int64_t GapUs = 50000;
    char Status = '1';
    std::string Text;
};

// A fault of Kind that lets Skip complete requests pass and then hits Times of them.
inline TSimFault SimFault(TSimFaultKind Kind, int Skip, int Times, char Status = '1')
{
    TSimFault Fault;
    Fault.Kind = Kind, Fault.Skip = Skip, Fault.Times = Times, Fault.Status = Status;
    return Fault;
}

struct TSimLineTiming {
    std::int64_t BytesPerSecond = 11520;  // 115200 baud, 8N1
    std::int64_t LatencyUs = 5000;        // from the request's carriage return to the first reply byte
    std::int64_t QuietUs = 2000;          // a read that has bytes returns after this much silence
};

// A plain-text device in front of the recorder (the radio dongle): it sees every complete line the
// host sends and either answers it with text or passes it on to a recorder.
struct TSimLineAnswer {
    struct TChunk {
        std::int64_t DelayUs = 0;  // after the line's end, before this text starts
        std::string Text;
    };
    std::vector<TChunk> Chunks;
    TSimRecorder* PassTo = nullptr;  // answer the line as this recorder's request (faults apply)
};
class TSimLineHandler {
public:
    virtual ~TSimLineHandler() = default;
    // Called under the device's lock with the line without its CR (a leading LF dropped).
    virtual TSimLineAnswer HandleLine(const std::string& Line) = 0;
};

class TSimDevice {
public:
    TSimDevice(std::string SerialNumber, std::string Description, TSimRecorderState State,
               std::shared_ptr<TLinkClock> Clock);

    const std::string SerialNumber;
    const std::string Description;

    TSimRecorder& Recorder() { return FRecorder; }
    TLinkClock& Clock() { return *FClock; }

    void SetTiming(const TSimLineTiming& Timing);
    // Puts a plain-text device between host and recorder; null removes it.
    void SetLineHandler(std::shared_ptr<TSimLineHandler> Handler);
    void InjectFault(const TSimFault& Fault);
    void ClearFaults();
    // The device is gone from this time on (absolute clock microseconds); every call then fails.
    void UnplugAtUs(std::int64_t Us);
    void UnplugAfterMs(std::int64_t Ms) { UnplugAtUs(FClock->NowUs() + Ms * 1000); }
    bool Present();

    // Complete request lines received (text and CRC digits, without the carriage return).
    std::vector<std::string> Requests();
    std::int64_t RequestCount();

    // The converter side, called through TSimPort.
    bool Open();
    void Close();
    int SetTimeouts(std::uint32_t ReadMs, std::uint32_t WriteMs);
    int Read(std::uint8_t* Buffer, std::uint32_t Count, std::uint32_t& Returned);
    int Write(const std::uint8_t* Buffer, std::uint32_t Count, std::uint32_t& Written);
    int Purge(std::uint32_t Mask);
    int GetQueueStatus(std::uint32_t& Waiting);

private:
    struct TTimedByte {
        std::int64_t AtUs;
        std::uint8_t Value;
    };
    // Wire time of Count bytes, exact over a burst (rounded down once, not per byte).
    std::int64_t BytesUs(std::int64_t Count) const { return Count * 1000000 / FTiming.BytesPerSecond; }
    bool PresentLocked() const;
    TSimFault* ActiveFault(TSimFaultKind Kind);
    void Respond(const std::string& Line, std::int64_t EndUs);
    void RespondFrame(TSimRecorder& Recorder, const std::string& Line, std::int64_t EndUs);
    void ProduceBabble(std::int64_t UntilUs);

    std::mutex FMutex;
    TSimRecorder FRecorder;
    std::shared_ptr<TSimLineHandler> FLineHandler;
    std::shared_ptr<TLinkClock> FClock;
    TSimLineTiming FTiming;
    std::vector<TSimFault> FFaults;  // Skip already turned into FirstRequest
    std::vector<std::int64_t> FFaultFirst;
    std::optional<std::int64_t> FUnplugAtUs;
    bool FOpen = false;
    std::int64_t FReadTimeoutUs = 200000;
    std::int64_t FLineFreeUs = 0;  // when the host-to-recorder line is free again
    std::string FRequestLine;
    std::vector<std::string> FRequests;
    std::deque<TTimedByte> FOutgoing;
    std::optional<std::int64_t> FBabbleNextUs;
    std::uint32_t FBabbleSeed = 0x1234567;
};

// The simulated converters on the "USB bus": a driver backend.
class TSimBus final : public TFtDriver {
public:
    explicit TSimBus(std::shared_ptr<TLinkClock> Clock);
    // A bus on virtual time, for tests.
    static std::shared_ptr<TSimBus> Virtual();

    std::shared_ptr<TSimDevice> Plug(const std::string& SerialNumber, const std::string& Description,
                                     TSimRecorderState State = DefaultSimRecorderState());
    void Unplug(const std::string& SerialNumber);

    int CountDevices(std::uint32_t& Count) override;
    int GetDeviceInfoList(std::vector<TFtDeviceInfo>& List) override;
    int OpenBySerialNumber(const std::string& SerialNumber, std::unique_ptr<TFtPort>& Port) override;
    int OpenByDescription(const std::string& Description, std::unique_ptr<TFtPort>& Port) override;
    TLinkClock& Clock() override { return *FClock; }

private:
    std::vector<std::shared_ptr<TSimDevice>> Attached();
    int OpenDevice(const std::shared_ptr<TSimDevice>& Device, std::unique_ptr<TFtPort>& Port);

    std::mutex FMutex;
    std::shared_ptr<TLinkClock> FClock;
    std::vector<std::shared_ptr<TSimDevice>> FDevices;
};

// The driver the program uses when ORMALIX_SIMULATOR names a simulation: "recorder" (an "RM"
// recorder on its cable), "recorder-nov", "recorder-ql", "dongle" (the radio dongle with recorders in
// range), "none" (no device); null otherwise. Each recorder carries a field season up to the PC's
// time (sim_field_season.h); tests that need the test pattern plug their own.
std::shared_ptr<TFtDriver> SimulatorDriverFromName(const std::string& Name);
