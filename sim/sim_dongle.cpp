#include "sim/sim_dongle.h"

#include "sim/sim_field_season.h"
#include "sim/sim_field_setup.h"

namespace {

bool StartsWith(const std::string& Text, const std::string& Prefix)
{
    return Text.compare(0, Prefix.size(), Prefix) == 0;
}

}  // namespace

bool TSimRadioModule::Handle(const std::string& Line, std::string& Reply)
{
    if (Line == "<KD-300_config>") {
        Lines.push_back(Line);
        ConfigMode = true;
        if (!Silent)
            Reply = "\r\n--  KD-300 in config mode  --\r\n";
        return true;
    }
    if (!ConfigMode)
        return false;
    Lines.push_back(Line);
    if (Line == "<\\KD-300_config>") {
        ConfigMode = false;
        Reply = "leaving config mode\n";
    } else if (Line == "#V00") {
        Reply = Identification + "\n";
    } else if (Line == "#V95") {
        Reply = BaudReply.empty() ? std::to_string(BaudCode) + "\n" : BaudReply;
    } else if (Line == "#V97") {
        Reply = RadioId + "\n";
    } else if (StartsWith(Line, "#V96")) {
        BaudCode = std::atoi(Line.c_str() + 4);
        Reply = "#v96\n";
    } else if (StartsWith(Line, "#V99")) {
        RadioId = Line.substr(4);
        Reply = "#v99\n";
    }
    if (Silent)
        Reply.clear();
    return true;
}

TSimLineAnswer TSimDongle::Text(const std::string& Reply)
{
    TSimLineAnswer Answer;
    if (!Reply.empty() && !Silent)
        Answer.Chunks.push_back({0, Reply});
    return Answer;
}

TSimLineAnswer TSimDongle::HandleLine(const std::string& Line)
{
    if (OnLine)
        OnLine(Line);
    std::lock_guard Guard(FMutex);
    FLines.push_back(Line);
    if (FRoundsAnswered.size() != Peers.size())
        FRoundsAnswered.resize(Peers.size(), 0);
    if (Line == "<CONFIG_MODE>") {
        FConfigMode = true;
        return {};
    }
    if (!FConfigMode) {
        if (FConnected < 0)
            return {};  // no radio connection: the frame goes nowhere
        TSimRadioPeer& Peer = Peers[static_cast<std::size_t>(FConnected)];
        std::string Reply;
        if (Peer.Module.Handle(Line, Reply)) {
            TSimLineAnswer Answer;
            if (!Reply.empty())
                Answer.Chunks.push_back({0, Reply});
            return Answer;
        }
        TSimLineAnswer Answer;
        Answer.PassTo = Peer.Recorder.get();
        return Answer;
    }
    if (Line == "<\\CONFIG_MODE>") {
        FConfigMode = false;
        if (FAccepted >= 0)
            FConnected = FAccepted;
        FAccepted = -1;
        return {};
    }
    if (Line == "#S10000")
        return Text("#s10,000\r\n");
    if (Line == "#S10001")
        return Text("#s10,001\r\n");
    if (Line == "#S03") {
        FConnected = FAccepted = -1;
        return Text("#s03,terminate connection\r\n");
    }
    if (Line == "#S00")
        return Text(ReleaseReply.empty() ? "#s00," + Release + "\r\n" : ReleaseReply);
    if (StartsWith(Line, "#R") && Line.size() == 4)
        return Text("#r" + Line.substr(2) + ",5A\r\n");
    if (Line == "#S01") {
        TSimLineAnswer Answer;
        if (Silent)
            return Answer;
        std::int64_t Elapsed = 0;
        std::vector<std::size_t> Order;
        for (std::size_t i = 0; i < Peers.size(); ++i)
            if (Peers[i].Rounds < 0 || FRoundsAnswered[i] < Peers[i].Rounds)
                Order.push_back(i);
        std::stable_sort(Order.begin(), Order.end(),
                         [&](std::size_t A, std::size_t B) { return Peers[A].AnswerAfterUs < Peers[B].AnswerAfterUs; });
        for (std::size_t i : Order) {
            ++FRoundsAnswered[i];
            Answer.Chunks.push_back({Peers[i].AnswerAfterUs - Elapsed, "#s01," + Peers[i].Tag + Peers[i].Id + "\r\n"});
            Elapsed = Peers[i].AnswerAfterUs;
        }
        Answer.Chunks.push_back({std::max<std::int64_t>(0, RoundUs - Elapsed), "#s01,broadcast end\r\n"});
        return Answer;
    }
    if (StartsWith(Line, "#S02")) {
        const std::string Id = Line.substr(4);
        for (std::size_t i = 0; i < Peers.size(); ++i)
            if (Peers[i].Id == Id) {
                if (Peers[i].Nacks > 0) {
                    --Peers[i].Nacks;
                    break;
                }
                FAccepted = static_cast<int>(i);
                return Text("#s02,ACK\r\n");
            }
        return Text("#s02,NACK\r\n");
    }
    return {};
}

std::vector<std::string> TSimDongle::Lines()
{
    std::lock_guard Guard(FMutex);
    return FLines;
}

bool TSimDongle::InConfigMode()
{
    std::lock_guard Guard(FMutex);
    return FConfigMode;
}

std::string TSimDongle::ConnectedId()
{
    std::lock_guard Guard(FMutex);
    return FConnected >= 0 ? Peers[static_cast<std::size_t>(FConnected)].Id : std::string();
}

TSimRadioPeer* TSimDongle::Peer(const std::string& Id)
{
    for (auto& P : Peers)
        if (P.Id == Id)
            return &P;
    return nullptr;
}

std::shared_ptr<TSimDevice> PlugSimDongle(TSimBus& Bus, const std::string& SerialNumber,
                                          std::shared_ptr<TSimDongle> Dongle)
{
    auto Device = Bus.Plug(SerialNumber, "KD300_RADIO");
    Device->SetLineHandler(std::move(Dongle));
    return Device;
}

std::shared_ptr<TSimDongle> FieldDongle(std::uint32_t ClockSeconds)
{
    auto Dongle = std::make_shared<TSimDongle>();
    for (const char* Id : {"0815", "4711"}) {
        TSimRadioPeer Peer;
        Peer.Id = Id;
        Peer.Tag = Dongle->Peers.empty() ? "00x1y" : "01x1y";
        Peer.AnswerAfterUs = Dongle->Peers.empty() ? 300000 : 800000;
        // Two recorders on neighbouring spans: the same weather, each its own vibration.
        Peer.Recorder = std::make_shared<TSimRecorder>(FieldSetup("RM", std::string("0471") + Id));
        TSimSeason Season{ClockSeconds};
        Season.VibrationSeed += std::stoul(Id);
        LoadFieldSeason(*Peer.Recorder, Season);
        Dongle->Peers.push_back(Peer);
    }
    return Dongle;
}

std::shared_ptr<TSimBus> SimulatorDongleBus()
{
    auto Bus = std::make_shared<TSimBus>(std::make_shared<TSteadyLinkClock>());
    auto Dongle = FieldDongle(PcClockSeconds());
    for (TSimRadioPeer& Peer : Dongle->Peers)
        Peer.Recorder->ClockTickUs = Bus->Clock().NowUs();  // the clocks run from now
    PlugSimDongle(*Bus, "DGL00001", Dongle);
    return Bus;
}
