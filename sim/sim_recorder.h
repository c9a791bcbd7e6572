#pragma once
// The recorder side of the protocol: its state as raw wire values and one handler per command.
// Later commands are added by registering a handler (see TSimRecorder::RegisterCommand).
#include "records/kddata_codec.h"
#include "sim/sim_recorder_commands.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Everything the simulated recorder knows, in the units it sends.
struct TSimRecorderState {
    // status ("KDxp")
    std::uint32_t ClockSeconds = 1700000000;
    std::uint32_t BatteryCapacity = 250000;
    std::uint32_t BatteryUsed = 12345;
    std::string StatusName = "Line 7 span 12";
    std::uint16_t TemperatureRaw = 358;
    std::string StatusIdent = "KD300";
    std::string ProductCode = "RM";  // "RM", "NOV" (rtRM), "QL" (rtQL) or anything else

    // configuration ("KDxC")
    std::string SerialNumber = "04711234";
    std::string SlowName = "Temperature";
    std::uint16_t NumOfTimeHists = 300;
    std::uint8_t CircularBuffer = 1;
    std::uint8_t FastChannel = 2;
    std::uint8_t SlowChannel = 1;
    float BridgeMinValue = -10.5f;
    float BridgeMaxValue = 90.25f;
    std::array<std::uint16_t, 3> BridgeKalibBits{100, 500, 900};
    std::array<float, 3> BridgeKalibValue{0.0f, 40.0f, 80.0f};
    std::string BridgeUnit = "mm";
    std::uint8_t WindSensor = 1;
    std::uint8_t InternalTemprActive = 1;
    std::uint8_t DebugMode = 0;
    std::uint8_t Duration = 10;
    std::uint8_t Hysteresis = 52;  // digits
    std::uint8_t CycleTimeBase = 1;
    std::uint16_t CycleCount = 900;  // one entry every 900 s in the wind/temperature ring
    std::uint8_t RadioListenDuration = 3;
    std::uint8_t RadioTimeout = 30;
    std::uint8_t RadioListenDelay = 5;
    std::uint32_t BeginTime = 1690000000;
    std::uint32_t EndTime = 1720000000;
    std::uint8_t TimeHistoryDuration = 4;
    std::uint8_t TimeHistHyst = 104;  // digits
    std::uint16_t DACValue = 2048;
    std::uint8_t DACActive = 0;
    std::uint16_t WaitForAnalog = 250;
    std::uint8_t NAmpli = 10;
    std::uint16_t MinAmpli = 52;                          // digits
    std::array<std::uint16_t, 32> AmpliBounds{};         // digits
    std::uint8_t NFreq = 8;
    std::uint16_t MinFreq = 200;                          // period in ms
    std::array<std::uint16_t, 32> FreqBounds{};          // periods in ms
    std::uint8_t NWind = 6;
    std::uint8_t MinWind = 5;                             // raw, m/s x 5
    std::array<std::uint8_t, 8> WindBounds{};
    std::array<std::uint16_t, 2> LVDTPosKalibBits{1000, 3000};
    std::array<std::uint8_t, 2> LVDTPosKalibValue{10, 30};

    // statistics ("KDxs")
    std::uint32_t NoOfMess = 4321;
    std::array<std::uint16_t, 4> StatWords{12, 0, 0xFFFF, 7};
    std::uint32_t StatLong = 77;
    std::uint32_t FirstMeas = 1000000000;
    std::uint32_t LastMeas = 1000086400;

    TCountMatrix Counts{};  // [amplitude class][frequency class]
    std::array<std::uint32_t, 8> WindCounts{};
};

// The test pattern: a state with distinct values in every class bound and count, for the given
// product code (the program's simulations carry a field season instead, see sim_field_season.h).
TSimRecorderState DefaultSimRecorderState(const std::string& ProductCode = "RM");

// Payload encoders: the recorder's side of each reply layout.
TBytes EncodeStatusPayload(const TSimRecorderState& State);
TBytes EncodeConfigPayload(const TSimRecorderState& State);
TBytes EncodeStatisticsPayload(const TSimRecorderState& State);
TBytes EncodeMatrixPayload(const TSimRecorderState& State, int FirstFreqClass);
TBytes EncodeWindPayload(const TSimRecorderState& State);

// A reply before framing. Silent: the recorder sends nothing.
struct TSimReply {
    char Status = '0';
    TBytes Payload;
    bool Silent = false;
    std::int64_t DelayUs = 0;  // the recorder works this long before it answers
};

// "BODP", the three-digit length, status, payload and the CRC, low byte first.
TBytes BuildReplyFrame(char Status, const TBytes& Payload);

class TSimRecorder {
public:
    using THandler = std::function<TSimReply(TSimRecorder& Recorder, const std::string& Arguments)>;

    explicit TSimRecorder(TSimRecorderState InitialState = DefaultSimRecorderState());

    TSimRecorderState State;
    TSimCommandState Commands;
    std::int64_t NowUs = 0;  // device clock when the current request ended
    // Line time up to which ClockSeconds has run; negative: not yet started (it starts at the first
    // request unless the device sets it when the recorder is plugged in).
    std::int64_t ClockTickUs = -1;
    // Answers a request before the command table when it returns true (busy, boot loader).
    std::function<bool(TSimRecorder& Recorder, const std::string& Text, TSimReply& Reply)> Gate;

    // Answers one complete request line (text, four CRC digits; without the carriage return):
    // status '2' when the CRC digits do not match, '1' for an unknown command.
    TSimReply HandleRequest(const std::string& Line);

    // Exact: the command takes no arguments; otherwise everything after Name is passed on. A command
    // registered again replaces the earlier handler.
    void RegisterCommand(const std::string& Name, bool TakesArguments, THandler Handler);

private:
    struct TEntry {
        std::string Name;
        bool TakesArguments;
        THandler Handler;
    };
    std::vector<TEntry> FCommands;
};
