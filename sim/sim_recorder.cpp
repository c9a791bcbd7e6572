#include "sim/sim_recorder.h"

#include "records/crc16.h"
#include "sim/sim_payload.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace {

bool IsUpperHex(char C) { return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F'); }

}  // namespace

TSimRecorderState DefaultSimRecorderState(const std::string& ProductCode)
{
    TSimRecorderState S;
    S.ProductCode = ProductCode;
    // Amplitude digits in multiples of 52 convert to whole micrometres (x 2000 / 832 = x 125 / 52).
    for (int i = 0; i < 32; ++i)
        S.AmpliBounds[i] = static_cast<std::uint16_t>(52 * (i + 2));
    // Periods 200, 100, 50, 40, 25, 20, 10, 8 ms give 5, 10, 20, 25, 40, 50, 100, 125 Hz.
    const std::uint16_t Periods[8] = {200, 100, 50, 40, 25, 20, 10, 8};
    for (int i = 0; i < 32; ++i)
        S.FreqBounds[i] = i < 8 ? Periods[i] : static_cast<std::uint16_t>(1000 + i);
    for (int i = 0; i < 8; ++i)
        S.WindBounds[i] = static_cast<std::uint8_t>(10 * (i + 1));
    for (int a = 0; a < 32; ++a)
        for (int f = 0; f < 32; ++f)
            S.Counts[a][f] = static_cast<std::uint32_t>(a * 100000 + f * 1000 + 7);
    for (int w = 0; w < 8; ++w)
        S.WindCounts[w] = static_cast<std::uint32_t>(0x01020304u * (w + 1));
    return S;
}

TBytes EncodeStatusPayload(const TSimRecorderState& S)
{
    TBytes Out;
    PutLong(Out, S.ClockSeconds);
    PutLong(Out, S.BatteryCapacity);
    PutLong(Out, S.BatteryUsed);
    PutText(Out, S.StatusName, 30);
    PutWord(Out, S.TemperatureRaw);
    PutText(Out, S.StatusIdent, 8);
    PutText(Out, S.ProductCode, S.ProductCode.size() + 1);
    return Out;
}

TBytes EncodeConfigPayload(const TSimRecorderState& S)
{
    TBytes Out;
    PutLong(Out, 0);
    PutText(Out, S.SerialNumber, 9);
    PutText(Out, S.ProductCode, 7);
    PutText(Out, S.SlowName, 19);
    PutWord(Out, S.NumOfTimeHists);
    PutByte(Out, S.CircularBuffer);
    PutByte(Out, S.FastChannel);
    PutByte(Out, S.SlowChannel);
    PutSingle(Out, S.BridgeMinValue);
    PutSingle(Out, S.BridgeMaxValue);
    for (auto Bits : S.BridgeKalibBits)
        PutWord(Out, Bits);
    for (auto Value : S.BridgeKalibValue)
        PutSingle(Out, Value);
    PutText(Out, S.BridgeUnit, 5);
    PutByte(Out, S.WindSensor);
    PutByte(Out, S.InternalTemprActive);
    PutByte(Out, S.DebugMode);
    PutByte(Out, S.Duration);
    PutByte(Out, S.Hysteresis);
    PutByte(Out, S.CycleTimeBase);
    PutWord(Out, S.CycleCount);
    PutByte(Out, S.RadioListenDuration);
    PutByte(Out, S.RadioTimeout);
    PutByte(Out, S.RadioListenDelay);
    PutLong(Out, S.BeginTime);
    PutLong(Out, S.EndTime);
    PutByte(Out, S.TimeHistoryDuration);
    PutByte(Out, S.TimeHistHyst);
    PutWord(Out, S.DACValue);
    PutLong(Out, S.BatteryCapacity);
    PutByte(Out, S.DACActive);
    PutWord(Out, S.WaitForAnalog);
    PutByte(Out, S.NAmpli);
    PutWord(Out, S.MinAmpli);
    for (auto Bound : S.AmpliBounds)
        PutWord(Out, Bound);
    PutByte(Out, S.NFreq);
    PutWord(Out, S.MinFreq);
    for (auto Bound : S.FreqBounds)
        PutWord(Out, Bound);
    PutByte(Out, S.NWind);
    PutByte(Out, S.MinWind);
    for (auto Bound : S.WindBounds)
        PutByte(Out, Bound);
    for (auto Bits : S.LVDTPosKalibBits)
        PutWord(Out, Bits);
    for (auto Value : S.LVDTPosKalibValue)
        PutByte(Out, Value);
    return Out;
}

TBytes EncodeStatisticsPayload(const TSimRecorderState& S)
{
    TBytes Out;
    PutLong(Out, 0);
    PutLong(Out, S.BatteryUsed);
    PutLong(Out, S.NoOfMess);
    for (auto Word : S.StatWords)
        PutWord(Out, Word);
    PutLong(Out, S.StatLong);
    PutLong(Out, S.FirstMeas);
    PutLong(Out, S.LastMeas);
    return Out;
}

TBytes EncodeMatrixPayload(const TSimRecorderState& S, int FirstFreqClass)
{
    TBytes Out;
    for (int Block = 0; Block < 4; ++Block)
        for (int Ampli = 0; Ampli < 32; ++Ampli)
            PutLong(Out, S.Counts[Ampli][FirstFreqClass + Block]);
    return Out;
}

TBytes EncodeWindPayload(const TSimRecorderState& S)
{
    TBytes Out;
    for (auto Count : S.WindCounts)
        PutLong(Out, Count);
    return Out;
}

TBytes BuildReplyFrame(char Status, const TBytes& Payload)
{
    TBytes Frame = {'B', 'O', 'D', 'P'};
    char Length[8];
    std::snprintf(Length, sizeof Length, "%03u", static_cast<unsigned>(8 + Payload.size()) % 1000);
    Frame.insert(Frame.end(), Length, Length + 3);
    Frame.push_back(static_cast<std::uint8_t>(Status));
    Frame.insert(Frame.end(), Payload.begin(), Payload.end());
    std::uint16_t Crc = CalcCrc16(Frame.data(), Frame.size());
    Frame.push_back(static_cast<std::uint8_t>(Crc & 0xFF));
    Frame.push_back(static_cast<std::uint8_t>(Crc >> 8));
    return Frame;
}

TSimRecorder::TSimRecorder(TSimRecorderState InitialState) : State(std::move(InitialState))
{
    auto Payload = [](TBytes (*Encode)(const TSimRecorderState&)) {
        return [Encode](TSimRecorder& R, const std::string&) { return TSimReply{'0', Encode(R.State), false}; };
    };
    RegisterCommand("KD", false, [](TSimRecorder&, const std::string&) { return TSimReply{}; });
    RegisterCommand("KDZ", false, [](TSimRecorder&, const std::string&) { return TSimReply{}; });
    RegisterCommand("KDxp", false, Payload(EncodeStatusPayload));
    RegisterCommand("KDxC", false, Payload(EncodeConfigPayload));
    RegisterCommand("KDxs", false, Payload(EncodeStatisticsPayload));
    RegisterCommand("KDxW", false, Payload(EncodeWindPayload));
    RegisterCommand("KDxM", true, [](TSimRecorder& R, const std::string& Arguments) {
        int First = -1;
        if (!Arguments.empty() && Arguments.size() <= 2 &&
            Arguments.find_first_not_of("0123456789") == std::string::npos)
            First = std::stoi(Arguments);
        if (First < 0 || First > 28 || First % 4 != 0)
            return TSimReply{'1', {}, false};
        return TSimReply{'0', EncodeMatrixPayload(R.State, First), false};
    });
    RegisterRecorderCommands(*this);
}

void TSimRecorder::RegisterCommand(const std::string& Name, bool TakesArguments, THandler Handler)
{
    FCommands.push_back({Name, TakesArguments, std::move(Handler)});
}

TSimReply TSimRecorder::HandleRequest(const std::string& Line)
{
    if (Line.size() < 4)
        return {'2', {}, false};
    const std::string Text = Line.substr(0, Line.size() - 4);
    const std::string Digits = Line.substr(Line.size() - 4);
    for (char C : Digits)
        if (!IsUpperHex(C))
            return {'2', {}, false};
    const std::uint16_t Crc = CalcCrc16(reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size());
    if (static_cast<std::uint16_t>(std::stoul(Digits, nullptr, 16)) != Crc)
        return {'2', {}, false};
    TSimReply Gated;
    if (Gate && Gate(*this, Text, Gated))
        return Gated;
    const TEntry* Best = nullptr;
    for (const TEntry& E : FCommands) {
        bool Match = E.TakesArguments ? Text.compare(0, E.Name.size(), E.Name) == 0 : Text == E.Name;
        if (Match && (!Best || E.Name.size() >= Best->Name.size()))  // a later registration overrides
            Best = &E;
    }
    if (!Best)
        return {'1', {}, false};
    return Best->Handler(*this, Text.substr(Best->Name.size()));
}
