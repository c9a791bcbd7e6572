#include "sim/sim_recorder_commands.h"

#include "records/date_time.h"
#include "records/number_text.h"
#include "sim/sim_payload.h"
#include "sim/sim_recorder.h"

#include <algorithm>
#include <tuple>

namespace {

TSimReply Ok(TBytes Payload = {}) { return TSimReply{'0', std::move(Payload), false}; }
TSimReply Unknown() { return TSimReply{'1', {}, false}; }

// Reads fixed-width fields by position, as the recorder does.
class TFieldReader {
public:
    explicit TFieldReader(const std::string& Text) : FText(Text) {}
    bool Ok() const { return FOk; }
    bool AtEnd() const { return FPos == FText.size(); }

    unsigned long long Digits(std::size_t Width)
    {
        std::int64_t Value = 0;
        const std::string Field = Take(Width);
        if (!FOk || Field.find_first_not_of("0123456789") != std::string::npos || !StrToIntC(Field, Value)) {
            FOk = false;
            return 0;
        }
        return static_cast<unsigned long long>(Value);
    }
    double Fixed(std::size_t Width)
    {
        double Value = 0;
        const std::string Field = Take(Width);
        if (!FOk || !StrToFloatC(Field, Value))
            FOk = false;
        return Value;
    }
    std::string Text(std::size_t Width)
    {
        const std::string Field = Take(Width);
        return Field.substr(0, Field.find('\0'));
    }

private:
    std::string Take(std::size_t Width)
    {
        if (FPos + Width > FText.size()) {
            FOk = false;
            return {};
        }
        std::string Field = FText.substr(FPos, Width);
        FPos += Width;
        return Field;
    }
    const std::string& FText;
    std::size_t FPos = 0;
    bool FOk = true;
};

// Space-separated decimal numbers.
bool SplitNumbers(const std::string& Text, std::vector<std::int64_t>& Numbers)
{
    Numbers.clear();
    std::size_t Pos = 0;
    while (Pos < Text.size()) {
        const std::size_t End = std::min(Text.find(' ', Pos), Text.size());
        std::int64_t Value = 0;
        const std::string Field = Text.substr(Pos, End - Pos);
        if (Field.empty() || Field.find_first_not_of("0123456789") != std::string::npos || !StrToIntC(Field, Value))
            return false;
        Numbers.push_back(Value);
        Pos = End + 1;
        if (End == Text.size() - 1)
            return false;  // trailing blank
    }
    return true;
}

// The wind/temperature ring's first entry in ring order, as the host places it.
int SlowFirstPosition(const TSimRecorderState& S)
{
    return S.StatWords[3] == 0 ? 0 : (SimSlowRingSize + 1 - S.StatWords[3]) % SimSlowRingSize;
}

void FillRings(TSimRecorder& R)
{
    TSimCommandState& C = R.Commands;
    C.TimeHists.assign(R.State.NumOfTimeHists, {});
    std::uint32_t Seed = 0x2468ACE;
    for (std::size_t i = 0; i < C.TimeHists.size(); ++i) {
        TSimTimeHist& T = C.TimeHists[i];
        T.WindRaw = static_cast<std::uint16_t>(100 + i);
        T.Temperature = static_cast<std::int8_t>(static_cast<int>(i % 60) - 20);
        T.Seconds = 1690000000u + 3600u * static_cast<std::uint32_t>(i);
        T.MaxDiff = static_cast<std::uint16_t>(300 + i);
        for (auto& Byte : T.Packed) {
            Seed = Seed * 1103515245u + 12345u;
            Byte = static_cast<std::uint8_t>(Seed >> 16);
        }
        T.ChunkWindRaw = static_cast<std::uint16_t>(0x0F00 + i);
        T.ChunkTemperature = static_cast<std::int8_t>(-static_cast<int>(i % 40));
    }
    // The ring is written at the setup's measuring interval, as the program pages it by that interval.
    const std::uint32_t Interval = std::max<std::uint32_t>(1u, std::uint32_t{R.State.CycleTimeBase} * R.State.CycleCount);
    C.SlowRing.assign(SimSlowRingSize, {});
    for (int p = 0; p < SimSlowRingSize; ++p) {
        TSimSlowEntry& E = C.SlowRing[static_cast<std::size_t>(p)];
        E.Seconds = 1690000000u + Interval * static_cast<std::uint32_t>(p);
        E.ThirdAndWind = static_cast<std::uint16_t>(p * 7);
        E.WindLow = static_cast<std::uint8_t>(p);
        E.Temperature = static_cast<std::int8_t>(p % 90 - 30);
    }
}

// Setup commands: the parsed values wait for "KDs".
void Pending(TSimRecorder& R, std::function<void(TSimRecorderState&)> Edit)
{
    R.Commands.PendingSetup.push_back(std::move(Edit));
}

TSimReply Classes(TSimRecorder& R, const std::string& Args)
{
    TFieldReader F(Args);
    const auto NAmpli = F.Digits(2);
    const auto MinAmpli = F.Digits(4);
    std::vector<std::uint16_t> Ampli;
    for (unsigned long long i = 0; F.Ok() && i < NAmpli && i < 32; ++i)
        Ampli.push_back(static_cast<std::uint16_t>(F.Digits(4)));
    const auto NFreq = F.Digits(2);
    const auto MinFreq = F.Digits(4);
    std::vector<std::uint16_t> Freq;
    for (unsigned long long i = 0; F.Ok() && i < NFreq && i < 32; ++i)
        Freq.push_back(static_cast<std::uint16_t>(F.Digits(4)));
    if (!F.Ok() || !F.AtEnd() || NAmpli > 32 || NFreq > 32)
        return Unknown();
    Pending(R, [=](TSimRecorderState& S) {
        S.NAmpli = static_cast<std::uint8_t>(NAmpli);
        S.MinAmpli = static_cast<std::uint16_t>(MinAmpli);
        std::copy(Ampli.begin(), Ampli.end(), S.AmpliBounds.begin());
        S.NFreq = static_cast<std::uint8_t>(NFreq);
        S.MinFreq = static_cast<std::uint16_t>(MinFreq);
        std::copy(Freq.begin(), Freq.end(), S.FreqBounds.begin());
    });
    return Ok();
}

TSimReply WindClasses(TSimRecorder& R, const std::string& Args)
{
    TFieldReader F(Args);
    const auto NWind = F.Digits(2);
    const auto MinWind = F.Digits(4);
    std::vector<std::uint8_t> Bounds;
    for (unsigned long long i = 0; F.Ok() && i < NWind && i < 8; ++i)
        Bounds.push_back(static_cast<std::uint8_t>(F.Digits(4)));
    if (!F.Ok() || !F.AtEnd() || NWind > 8)
        return Unknown();
    Pending(R, [=](TSimRecorderState& S) {
        S.NWind = static_cast<std::uint8_t>(NWind);
        S.MinWind = static_cast<std::uint8_t>(MinWind);
        std::copy(Bounds.begin(), Bounds.end(), S.WindBounds.begin());
    });
    return Ok();
}

TSimReply Details(TSimRecorder& R, const std::string& Args)
{
    TFieldReader F(Args);
    const auto Duration = F.Digits(3), Hysteresis = F.Digits(2), CycleCount = F.Digits(4), Begin = F.Digits(10),
               End = F.Digits(10), ThDuration = F.Digits(3), ThHyst = F.Digits(3);
    if (!F.Ok() || !F.AtEnd())
        return Unknown();
    Pending(R, [=](TSimRecorderState& S) {
        S.Duration = static_cast<std::uint8_t>(Duration);
        S.Hysteresis = static_cast<std::uint8_t>(Hysteresis);
        S.CycleCount = static_cast<std::uint16_t>(CycleCount);
        S.BeginTime = static_cast<std::uint32_t>(Begin);
        S.EndTime = static_cast<std::uint32_t>(End);
        S.TimeHistoryDuration = static_cast<std::uint8_t>(ThDuration);
        S.TimeHistHyst = static_cast<std::uint8_t>(ThHyst);
    });
    return Ok();
}

TSimReply AdminSetup(TSimRecorder& R, const std::string& Args)
{
    TFieldReader F(Args);
    TSimRecorderState N;
    N.FastChannel = static_cast<std::uint8_t>(F.Digits(1));
    N.SlowChannel = static_cast<std::uint8_t>(F.Digits(1));
    N.BridgeMinValue = static_cast<float>(F.Fixed(10));
    N.BridgeMaxValue = static_cast<float>(F.Fixed(10));
    for (auto& Bits : N.BridgeKalibBits)
        Bits = static_cast<std::uint16_t>(F.Digits(4));
    for (auto& Value : N.BridgeKalibValue)
        Value = static_cast<float>(F.Fixed(10));
    for (auto& Bits : N.LVDTPosKalibBits)
        Bits = static_cast<std::uint16_t>(F.Digits(4));
    for (auto& Value : N.LVDTPosKalibValue)
        Value = static_cast<std::uint8_t>(F.Digits(3));
    N.NumOfTimeHists = static_cast<std::uint16_t>(F.Digits(4));
    N.CircularBuffer = static_cast<std::uint8_t>(F.Digits(1));
    N.WindSensor = static_cast<std::uint8_t>(F.Digits(1));
    N.InternalTemprActive = static_cast<std::uint8_t>(F.Digits(1));
    N.DebugMode = static_cast<std::uint8_t>(F.Digits(1));
    N.CycleTimeBase = static_cast<std::uint8_t>(F.Digits(2));
    N.RadioListenDuration = static_cast<std::uint8_t>(F.Digits(3));
    N.RadioTimeout = static_cast<std::uint8_t>(F.Digits(3));
    N.RadioListenDelay = static_cast<std::uint8_t>(F.Digits(3));
    N.DACValue = static_cast<std::uint16_t>(F.Digits(4));
    N.DACActive = static_cast<std::uint8_t>(F.Digits(1));
    N.BatteryCapacity = static_cast<std::uint32_t>(F.Digits(10));
    N.WaitForAnalog = static_cast<std::uint16_t>(F.Digits(5));
    N.SerialNumber = F.Text(9);
    N.ProductCode = F.Text(7);
    N.BridgeUnit = F.Text(5);
    N.SlowName = F.Text(19);
    if (!F.Ok() || !F.AtEnd())
        return Unknown();
    Pending(R, [N](TSimRecorderState& S) {
        S.FastChannel = N.FastChannel, S.SlowChannel = N.SlowChannel;
        S.BridgeMinValue = N.BridgeMinValue, S.BridgeMaxValue = N.BridgeMaxValue;
        S.BridgeKalibBits = N.BridgeKalibBits, S.BridgeKalibValue = N.BridgeKalibValue;
        S.LVDTPosKalibBits = N.LVDTPosKalibBits, S.LVDTPosKalibValue = N.LVDTPosKalibValue;
        S.NumOfTimeHists = N.NumOfTimeHists, S.CircularBuffer = N.CircularBuffer;
        S.WindSensor = N.WindSensor, S.InternalTemprActive = N.InternalTemprActive, S.DebugMode = N.DebugMode;
        S.CycleTimeBase = N.CycleTimeBase, S.RadioListenDuration = N.RadioListenDuration;
        S.RadioTimeout = N.RadioTimeout, S.RadioListenDelay = N.RadioListenDelay;
        S.DACValue = N.DACValue, S.DACActive = N.DACActive, S.BatteryCapacity = N.BatteryCapacity;
        S.WaitForAnalog = N.WaitForAnalog, S.SerialNumber = N.SerialNumber, S.ProductCode = N.ProductCode;
        S.BridgeUnit = N.BridgeUnit, S.SlowName = N.SlowName;
    });
    return Ok();
}

TSimReply DateTimeSet(TSimRecorder& R, const std::string& Args)
{
    TFieldReader F(Args);
    const auto Day = F.Digits(2), Month = F.Digits(2), Year = F.Digits(4), Hour = F.Digits(2), Minute = F.Digits(2);
    if (!F.Ok() || !F.AtEnd() || Day < 1 || Day > 31 || Month < 1 || Month > 12 || Hour > 23 || Minute > 59)
        return Unknown();
    const std::chrono::year_month_day Date{std::chrono::year{static_cast<int>(Year)},
                                           std::chrono::month{static_cast<unsigned>(Month)},
                                           std::chrono::day{static_cast<unsigned>(Day)}};
    const auto MSecs = UnixMSecsOf(JoinDateTime(DayNumber(Date), static_cast<std::int64_t>(Hour * 60 + Minute) * 60'000));
    if (!MSecs)
        return Unknown();
    R.State.ClockSeconds = static_cast<std::uint32_t>(*MSecs / 1000);
    return Ok();
}

TSimReply TimeHistList(TSimRecorder& R, const std::string& Args)
{
    std::vector<std::int64_t> N;
    const auto& Ring = R.Commands.TimeHists;
    if (!SplitNumbers(Args, N) || N.size() != 2 || N[1] < 1 || N[1] > 56 || Ring.empty())
        return Unknown();
    TBytes Out;
    for (std::int64_t i = 0; i < N[1]; ++i) {
        const TSimTimeHist& T = Ring[static_cast<std::size_t>((N[0] + i) % static_cast<std::int64_t>(Ring.size()))];
        PutWord(Out, T.WindRaw);
        Out.push_back(static_cast<std::uint8_t>(T.Temperature));
        PutLong(Out, T.Seconds);
        PutWord(Out, T.MaxDiff);
    }
    return Ok(std::move(Out));
}

TSimReply TimeHistChunk(TSimRecorder& R, const std::string& Args)
{
    const auto& Ring = R.Commands.TimeHists;
    if ((Args != "0" && Args != "1" && Args != "2") || Ring.empty())
        return Unknown();
    const int Chunk = Args[0] - '0';
    const TSimTimeHist& T = Ring[static_cast<std::size_t>(R.Commands.SelectedTimeHist) % Ring.size()];
    const std::size_t Bytes = Chunk < 2 ? 512 : 256;
    TBytes Out(T.Packed.begin() + 512 * Chunk, T.Packed.begin() + 512 * Chunk + static_cast<std::ptrdiff_t>(Bytes));
    if (Chunk == 2) {
        PutWord(Out, T.ChunkWindRaw);
        Out.push_back(static_cast<std::uint8_t>(T.ChunkTemperature));
    }
    return Ok(std::move(Out));
}

TSimReply SlowBlock(TSimRecorder& R, const std::string& Args)
{
    std::vector<std::int64_t> N;
    if (!SplitNumbers(Args, N) || N.size() != 1 || N[0] * 64 >= SimSlowRingSize + 64)
        return Unknown();
    TBytes Out;
    const int First = SlowFirstPosition(R.State);
    for (int i = 0; i < 64; ++i) {
        const auto Position = (First + N[0] * 64 + i) % SimSlowRingSize;
        const TSimSlowEntry& E = R.Commands.SlowRing[static_cast<std::size_t>(Position)];
        PutLong(Out, E.Seconds);
        PutWord(Out, E.ThirdAndWind);
        Out.push_back(E.WindLow);
        Out.push_back(static_cast<std::uint8_t>(E.Temperature));
    }
    return Ok(std::move(Out));
}

// A test entry at the ring's write position; a full ring overwrites its oldest entry.
TSimReply SlowFill(TSimRecorder& R, const std::string& Args)
{
    std::vector<std::int64_t> N;
    if (!SplitNumbers(Args, N) || N.size() != 5 || N[0] > 0xFFFFFFFFll)
        return Unknown();
    auto& Top = R.State.StatWords[2];
    auto& Bottom = R.State.StatWords[3];
    int Write = 0;
    if (Bottom == 0 && Top < SimSlowRingSize) {
        Write = Top++;
    } else {
        Write = SlowFirstPosition(R.State);  // the oldest entry
        Top = static_cast<std::uint16_t>(Write);
        Bottom = static_cast<std::uint16_t>(SimSlowRingSize + 1 - (Write + 1) % SimSlowRingSize);
    }
    TSimSlowEntry& E = R.Commands.SlowRing[static_cast<std::size_t>(Write)];
    E.Seconds = static_cast<std::uint32_t>(N[0]);
    E.ThirdAndWind = static_cast<std::uint16_t>((N[3] & 0x0FFF) | ((N[2] >> 8) & 0xF) << 12);
    E.WindLow = static_cast<std::uint8_t>(N[2]);
    E.Temperature = static_cast<std::int8_t>(N[1] - 20);
    return Ok();
}

TSimReply VersionInfo(TSimRecorder& R, const std::string&)
{
    TBytes Out;
    PutText(Out, R.Commands.BootLoader ? R.Commands.BootRelease : R.Commands.Release, 120);
    PutText(Out, R.State.SerialNumber, 12);
    PutText(Out, R.Commands.SerialSuffix, R.Commands.SerialSuffix.size() + 1);
    return Ok(std::move(Out));
}

TSimReply Text(const std::string& Message)
{
    TBytes Out;
    PutText(Out, Message, Message.size() + 1);
    return Ok(std::move(Out));
}

}  // namespace

void CopySimConfiguration(const TSimRecorderState& From, TSimRecorderState& To)
{
    const auto Clock = To.ClockSeconds;
    const auto Used = To.BatteryUsed;
    const auto Status = std::make_tuple(To.StatusName, To.TemperatureRaw, To.StatusIdent, To.NoOfMess, To.StatWords,
                                        To.StatLong, To.FirstMeas, To.LastMeas);
    const auto Counts = To.Counts;
    const auto Wind = To.WindCounts;
    To = From;
    To.ClockSeconds = Clock;
    To.BatteryUsed = Used;
    std::tie(To.StatusName, To.TemperatureRaw, To.StatusIdent, To.NoOfMess, To.StatWords, To.StatLong, To.FirstMeas,
             To.LastMeas) = Status;
    To.Counts = Counts;
    To.WindCounts = Wind;
}

void RegisterRecorderCommands(TSimRecorder& Recorder)
{
    FillRings(Recorder);
    Recorder.Commands.DefaultSetup = std::make_shared<TSimRecorderState>(Recorder.State);

    Recorder.Gate = [](TSimRecorder& R, const std::string& Text, TSimReply& Reply) {
        if (R.NowUs < R.Commands.BusyUntilUs) {
            Reply = TSimReply{'0', {}, true};  // measuring: deaf
            return true;
        }
        if (!R.Commands.BootLoader)
            return false;
        const bool Answered = Text == "KD" || Text == "KDxv" || Text == "KD1" || Text == "KD3" || Text.rfind("KD2", 0) == 0;
        if (!Answered)
            Reply = Unknown();
        return !Answered;
    };

    auto Simple = [&Recorder](const char* Name, bool Arguments, TSimRecorder::THandler Handler) {
        Recorder.RegisterCommand(Name, Arguments, std::move(Handler));
    };
    Simple("KDA", true, Classes);
    Simple("KDW", true, WindClasses);
    Simple("KDC", true, Details);
    Simple("KDB", true, AdminSetup);
    Simple("KDs", false, [](TSimRecorder& R, const std::string&) {
        for (auto& Edit : R.Commands.PendingSetup)
            Edit(R.State);
        R.Commands.PendingSetup.clear();
        return Ok();
    });
    Simple("KDS", false, [](TSimRecorder& R, const std::string&) {
        R.Commands.DefaultSetup = std::make_shared<TSimRecorderState>(R.State);
        return Ok();
    });
    Simple("KDR", false, [](TSimRecorder& R, const std::string&) {
        const auto Default = R.Commands.DefaultSetup;
        Pending(R, [Default](TSimRecorderState& S) { CopySimConfiguration(*Default, S); });
        return Ok();
    });
    Simple("KDaa", true, [](TSimRecorder& R, const std::string& Args) {
        std::vector<std::int64_t> N;
        if (Args.empty() || Args[0] != ' ' || !SplitNumbers(Args.substr(1), N) || N.size() != 2 || N[0] > 255 || N[1] > 2)
            return Unknown();
        TSimRecorderState Factory =
            R.Commands.FactorySetup ? *R.Commands.FactorySetup : DefaultSimRecorderState(R.State.ProductCode);
        Factory.SerialNumber = R.State.SerialNumber;
        Factory.WindSensor = static_cast<std::uint8_t>(N[1]);
        Factory.InternalTemprActive = (N[0] & 128) ? 1 : 0;
        CopySimConfiguration(Factory, R.State);
        R.Commands.FactorySensors = static_cast<std::uint8_t>(N[0]);
        R.Commands.PendingSetup.clear();
        R.Commands.DefaultSetup = std::make_shared<TSimRecorderState>(R.State);
        return Ok();
    });
    Simple("KDT", true, DateTimeSet);
    Simple("KDD", true, [](TSimRecorder& R, const std::string& Args) {
        TFieldReader F(Args);
        const auto Value = F.Digits(4), Active = F.Digits(1);
        if (!F.Ok() || !F.AtEnd())
            return Unknown();
        R.State.DACValue = static_cast<std::uint16_t>(Value);
        R.State.DACActive = static_cast<std::uint8_t>(Active);
        return Ok();
    });

    Simple("KDxD", false, [](TSimRecorder& R, const std::string&) {
        TBytes Out;
        PutLong(Out, R.State.ClockSeconds);  // the device runs it with the line
        return Ok(std::move(Out));
    });
    Simple("KDm", false, [](TSimRecorder& R, const std::string&) {
        const TSimCommandState& C = R.Commands;
        TBytes Out;
        for (auto Word : C.Monitor)
            PutWord(Out, Word);
        PutLong(Out, C.MonitorLong);
        PutWord(Out, C.MonitorThirdAndWind);
        Out.push_back(C.MonitorWindLow);
        Out.push_back(static_cast<std::uint8_t>(C.MonitorTemperature));
        TSimReply Reply = Ok(std::move(Out));
        Reply.DelayUs = C.MonitorUs;
        return Reply;
    });
    Simple("KDM", false, [](TSimRecorder& R, const std::string&) {
        TBytes Out;
        for (auto Word : R.Commands.SimpleMonitor)
            PutWord(Out, Word);
        return Ok(std::move(Out));
    });
    Simple("KDV", false, [](TSimRecorder& R, const std::string&) {
        TBytes Out;
        PutWord(Out, R.Commands.TSicRaw);
        return Ok(std::move(Out));
    });
    Simple("KDU", true, [](TSimRecorder&, const std::string& Args) {
        return Args.size() == 1 ? Ok(TBytes{static_cast<std::uint8_t>(Args[0])}) : Unknown();
    });
    Simple("KDxv", false, VersionInfo);
    Simple("KDFf", false, [](TSimRecorder& R, const std::string&) {
        R.State.NoOfMess = 0;
        R.State.Counts = {};
        R.State.WindCounts = {};
        R.State.StatWords = {};
        ++R.State.StatLong;
        return Ok();
    });
    Simple("KDab", false, [](TSimRecorder& R, const std::string&) {
        R.State.BatteryUsed = 0;
        return Ok();
    });
    Simple("KDX", false, [](TSimRecorder& R, const std::string&) {
        R.Commands.BusyUntilUs = R.NowUs + R.Commands.MeasurementUs;
        ++R.State.NoOfMess;
        TSimReply Reply = Ok();
        Reply.DelayUs = R.Commands.MeasurementUs;  // the one frame at the end of the measurement
        return Reply;
    });
    Simple("KDY", true, [](TSimRecorder& R, const std::string& Args) {
        if (Args != "0" && Args != "1")
            return Unknown();
        R.Commands.AnalogOn = Args == "1";
        return Ok();
    });

    Simple("KDxh", true, TimeHistList);
    Simple("KDHh", true, [](TSimRecorder& R, const std::string& Args) {
        std::vector<std::int64_t> N;
        if (!SplitNumbers(Args, N) || N.size() != 1 || R.Commands.TimeHists.empty())
            return Unknown();
        R.Commands.SelectedTimeHist = static_cast<int>(N[0] % static_cast<std::int64_t>(R.Commands.TimeHists.size()));
        return Ok();
    });
    Simple("KDxH", true, TimeHistChunk);
    Simple("KDxy", true, SlowBlock);
    Simple("KDxz", true, SlowFill);

    Simple("KDP", false, [](TSimRecorder& R, const std::string&) {
        R.Commands.BootLoader = true;
        return Ok();
    });
    Simple("KD1", false, [](TSimRecorder& R, const std::string&) {
        if (!R.Commands.BootLoader)
            return Unknown();
        R.Commands.FlashErased = true;
        R.Commands.FlashBlocks.clear();
        return Text("Flash erased");
    });
    Simple("KD2", true, [](TSimRecorder& R, const std::string& Args) {
        if (!R.Commands.BootLoader || !R.Commands.FlashErased)
            return Unknown();
        R.Commands.FlashBlocks.push_back(Args);
        return Ok();
    });
    Simple("KD3", false, [](TSimRecorder& R, const std::string&) {
        if (!R.Commands.BootLoader)
            return Unknown();
        R.Commands.BootLoader = false;
        R.Commands.FlashErased = false;
        return Text("Leaving bootloader");
    });
}
