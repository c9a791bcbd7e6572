#pragma once
// The simulated recorder's setup writes, clock, monitor, service and boot-loader commands and its two
// history rings. Setup values sent by "KDA", "KDW", "KDC" and "KDB" wait until "KDs" makes them the
// setup; "KDS" keeps the current setup as the default that "KDR" returns to. After "KDX" the recorder
// measures, answers nothing, and sends one frame when the measurement is over. In its boot loader
// ("KDP" .. "KD3") it answers only "KD", "KDxv", "KD1", "KD2" and "KD3".
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TSimRecorderState;
class TSimRecorder;

struct TSimTimeHist {
    // list entry ("KDxh")
    std::uint16_t WindRaw = 0;
    std::int8_t Temperature = 0;
    std::uint32_t Seconds = 0;
    std::uint16_t MaxDiff = 0;
    // the history itself ("KDxH" 0..2)
    std::array<std::uint8_t, 1280> Packed{};
    std::uint16_t ChunkWindRaw = 0;
    std::int8_t ChunkTemperature = 0;
};

struct TSimSlowEntry {
    std::uint32_t Seconds = 0;
    std::uint16_t ThirdAndWind = 0;
    std::uint8_t WindLow = 0;
    std::int8_t Temperature = 0;
};

constexpr int SimSlowRingSize = 35040;

struct TSimCommandState {
    // Setup edits received since the last "KDs", applied in order by it.
    std::vector<std::function<void(TSimRecorderState&)>> PendingSetup;
    std::shared_ptr<TSimRecorderState> DefaultSetup;  // "KDS" / "KDR"
    std::uint8_t FactorySensors = 0;                  // the last "KDaa" sensor choice
    // The configuration "KDaa" returns to; null: the test pattern's of the recorder's product code.
    std::shared_ptr<const TSimRecorderState> FactorySetup;

    // Time-history ring (one slot per NumOfTimeHists); the state's StatWords [0], [1] are its top and
    // bottom. Wind/temperature ring of 35,040 entries; StatWords [2], [3].
    std::vector<TSimTimeHist> TimeHists;
    int SelectedTimeHist = 0;
    std::vector<TSimSlowEntry> SlowRing;

    // Live measurement ("KDm") and the simple one ("KDM", in reply order).
    std::array<std::uint16_t, 3> Monitor{0x0100, 0x0300, 0x0040};  // min, max, period
    std::uint32_t MonitorLong = 0xDEADBEEF;
    std::uint16_t MonitorThirdAndWind = 0x5123;
    std::uint8_t MonitorWindLow = 0x45;
    std::int8_t MonitorTemperature = -10;
    std::int64_t MonitorUs = 2500000;  // the measurement before the "KDm" reply
    std::array<std::uint16_t, 4> SimpleMonitor{1, 2, 3, 4};
    std::uint16_t TSicRaw = 358;
    bool AnalogOn = false;

    // Single measurement: requests are ignored until BusyUntilUs.
    std::int64_t MeasurementUs = 10000000;
    std::int64_t BusyUntilUs = 0;

    // Version and boot loader.
    std::string Release = "R 3.17";
    std::string BootRelease = "R BL1.02";
    std::string SerialSuffix = "-B";
    bool BootLoader = false;
    bool FlashErased = false;
    std::vector<std::string> FlashBlocks;
};

// Registers the commands above with Recorder and fills its rings from its state.
void RegisterRecorderCommands(TSimRecorder& Recorder);

// Copies the configuration ("KDxC" fields) from one state to another, nothing else.
void CopySimConfiguration(const TSimRecorderState& From, TSimRecorderState& To);
