#include "comm/dongle_dialogue.h"

#include "comm/result_codes.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int EmptyReadPauseMs = 10;
constexpr int ShortWaitLimit = 50;
constexpr int BroadcastWaitLimit = 2000;
const std::string EnterBroadcast = "<CONFIG_MODE>\r\n#S10000\r\n";
const std::string EnterConnect = "<CONFIG_MODE>\r\n#S10001\r\n";
const std::string EnterInfo = "<CONFIG_MODE>\r\n#S00\r\n";
const std::string DropConnection = "#S03\r\n";
const std::string LeaveConfigMode = "<\\CONFIG_MODE>\r\n";

// Clears the flag when the exchange ends, whichever way.
struct TActiveScope {
    bool* Flag;
    ~TActiveScope()
    {
        if (Flag)
            *Flag = false;
    }
};

// The opening trace line at once; the closing one when asked to at the end.
class TMethodTrace {
public:
    TMethodTrace(TTextLink& Link, const char* Method) : FLink(Link), FName(Link.Owner() + "." + Method)
    {
        FLink.Trace("> " + FName);
    }
    void Close() { FLink.Trace("< " + FName); }

private:
    TTextLink& FLink;
    std::string FName;
};

}  // namespace

std::function<bool(const std::string&)> Contains(std::string Awaited)
{
    return [Awaited = std::move(Awaited)](const std::string& Text) { return Text.find(Awaited) != std::string::npos; };
}

TTextLink::TTextLink(TFTDI_Dev& Device, std::string Owner)
    : FDevice(Device), FOwner(std::move(Owner)), FReceive(65536 + 1)
{
}

void TTextLink::Trace(const std::string& Text)
{
    if (!CheckDevice || FDevice.Connected())
        FDevice.Trace(Text);
}

bool TTextLink::Write(const std::string& Request)
{
    LastWriteFailed = true;
    if (CheckDevice && !FDevice.Connected())
        return false;
    LastWriteFailed = FDevice.Write(reinterpret_cast<const std::uint8_t*>(Request.data()),
                                    static_cast<int>(Request.size())) != static_cast<int>(Request.size());
    return !LastWriteFailed;
}

bool TTextLink::Send(const std::string& Request)
{
    LastWriteFailed = true;
    if (ExchangeActive && *ExchangeActive)
        return false;
    return Write(Request);
}

bool TTextLink::Claimed(const std::function<bool()>& Step)
{
    LastWriteFailed = true;
    if (ExchangeActive && *ExchangeActive)
        return false;
    if (ExchangeActive)
        *ExchangeActive = true;
    TActiveScope Scope{ExchangeActive};
    return Step();
}

bool TTextLink::Exchange(const std::string& Request, std::string& Collected,
                         const std::function<bool(const std::string&)>& Done, int Limit,
                         const std::function<bool()>& Stop)
{
    return Claimed([&] { return Write(Request) && Wait(Collected, Done, Limit, Stop); });
}

bool TTextLink::SendPauseWait(const std::string& Request, int PauseMs, std::string& Collected,
                              const std::function<bool(const std::string&)>& Done, int Limit)
{
    return Claimed([&] {
        Write(Request);
        FDevice.Clock().SleepMs(PauseMs);
        return Wait(Collected, Done, Limit);
    });
}

bool TTextLink::SendPauseDrain(const std::string& Request, int PauseMs, std::string& Collected)
{
    return Claimed([&] {
        if (!Write(Request))
            return false;
        FDevice.Clock().SleepMs(PauseMs);
        Drain(Collected);
        return true;
    });
}

int TTextLink::ReadChunk(std::string& Collected)
{
    const int Got = FDevice.Read(FReceive.data(), static_cast<int>(FReceive.size() - 1));
    if (Got <= 0)
        return 0;
    FReceive[static_cast<std::size_t>(Got)] = 0;
    const std::size_t Length = std::strlen(reinterpret_cast<const char*>(FReceive.data()));
    if (Collected.size() < DialogueTextCap)
        Collected.append(reinterpret_cast<const char*>(FReceive.data()),
                         std::min(Length, DialogueTextCap - Collected.size()));
    return Got;
}

bool TTextLink::Wait(std::string& Collected, const std::function<bool(const std::string&)>& Done, int Limit,
                     const std::function<bool()>& Stop)
{
    int Empty = 0;
    for (;;) {
        if (PumpMessages)
            PumpMessages();
        if (CheckDevice && !FDevice.Connected())
            return false;
        if (ReadChunk(Collected) > 0) {
            if (Collected.size() < DialogueTextCap || ++Empty < Limit)
                continue;
            return true;
        }
        FDevice.Clock().SleepMs(EmptyReadPauseMs);
        if (++Empty >= Limit)
            return true;
        if ((Done && Done(Collected)) || (Stop && Stop()))
            return true;
    }
}

void TTextLink::Drain(std::string& Collected)
{
    for (;;) {
        if (PumpMessages)
            PumpMessages();
        if (ReadChunk(Collected) == 0)
            return;
    }
}

std::vector<std::string> ReadBroadcastReply(const std::string& Reply, std::vector<std::string>& Ids)
{
    std::vector<std::string> New;
    const std::size_t First = Reply.find("#s01,00");
    if (First == std::string::npos)
        return New;
    std::string Text = Reply.substr(First);
    for (;;) {
        const std::size_t D = Text.find("#s01,");
        if (D == std::string::npos)
            break;
        const std::size_t End = Text.find("#s01,broadcast end", D + 1);
        if (End == std::string::npos)
            break;
        const std::size_t E = Text.find("\r\n");
        if (E == std::string::npos)
            break;  // cannot happen while the end line follows, but never loop on a line without end
        // A stray line before an entry gives an empty id; the entry after it still counts.
        const std::string Id = E >= D + 10 ? Text.substr(D + 10, E - D - 10) : std::string();
        bool Known = false;
        for (const std::string& K : Ids)
            Known = Known || K == Id;
        if (!Known) {
            Ids.push_back(Id);
            New.push_back(Id);
        }
        Text.erase(0, E + 2);
    }
    return New;
}

int TDongleDialogue::Collected(const std::string& Text) const { return Text.empty() ? rcTimeout : rcOk; }

int TDongleDialogue::StartBroadCast(std::string& Reply)
{
    Reply.clear();
    TMethodTrace Trace(FLink, "StartBroadCast");
    if (!FLink.Exchange(EnterBroadcast, Reply, Contains("#s10,000"), ShortWaitLimit))
        return rcTimeout;
    if (!FLink.Exchange(DropConnection, Reply, Contains("#s03,terminate connection"), ShortWaitLimit))
        return rcTimeout;
    Trace.Close();
    return Collected(Reply);
}

int TDongleDialogue::DoBroadCast(std::string& Reply)
{
    Reply.clear();
    TMethodTrace Trace(FLink, "DoBroadCast");
    if (!FLink.Exchange("#S01\r\n", Reply, Contains("broadcast end"), BroadcastWaitLimit, RoundStop))
        return rcTimeout;
    Trace.Close();
    return Collected(Reply);
}

int TDongleDialogue::EndConfigMode(std::string& Reply, const char* Method)
{
    Reply.clear();
    TMethodTrace Trace(FLink, Method);
    const bool Written = FLink.Send(LeaveConfigMode);
    Trace.Close();
    return Written ? rcOk : rcTimeout;
}

int TDongleDialogue::EndBroadCast(std::string& Reply, const char* Method) { return EndConfigMode(Reply, Method); }

int TDongleDialogue::EndRadioConnect(std::string& Reply, const char* Method) { return EndConfigMode(Reply, Method); }

int TDongleDialogue::StartRadioConnect(std::string& Reply)
{
    Reply.clear();
    TMethodTrace Trace(FLink, "StartRadioConnect");
    if (!FLink.Exchange(EnterConnect, Reply, Contains("#s10,001"), ShortWaitLimit))
        return rcTimeout;
    if (ForgetBeforeDrop)
        Reply.clear();
    const bool Dropped = FLink.Exchange(DropConnection, Reply, Contains("#s03,terminate connection"), ShortWaitLimit);
    Trace.Close();
    return Dropped ? Collected(Reply) : rcTimeout;
}

int TDongleDialogue::DoRadioConnect(const std::string& RecorderId, std::string& Reply)
{
    Reply.clear();
    TMethodTrace Trace(FLink, "DoRadioConnect");
    const bool Sent = FLink.Exchange("#S02" + RecorderId + "\r\n", Reply, Contains("ACK"), ShortWaitLimit);
    Trace.Close();
    return Sent ? Collected(Reply) : rcTimeout;
}

int TDongleDialogue::GetDongleInfo(std::string& Reply)
{
    Reply.clear();
    TMethodTrace Trace(FLink, "GetDongleInfo");
    if (!FLink.Exchange(EnterInfo, Reply, Contains("#s00"), ShortWaitLimit))
        return rcTimeout;
    int Result = rcOk;
    for (int N = 1; N <= 20 && Result == rcOk; ++N) {
        char Digits[8];
        std::snprintf(Digits, sizeof Digits, "%02d", N);
        if (!FLink.Exchange("#R" + std::string(Digits) + "\r\n", Reply, Contains("#r" + std::string(Digits)),
                            ShortWaitLimit))
            Result = rcTimeout;
    }
    if (Result == rcOk)
        FLink.Send(LeaveConfigMode);  // its failure changes nothing: the dump is in
    Trace.Close();
    return Result == rcOk ? Collected(Reply) : Result;
}

int TDongleDialogue::GetDongleReleaseInfo(std::string& Release)
{
    Release.clear();
    TMethodTrace Trace(FLink, "GetDongleReleaseInfo");
    std::string Text;
    if (!FLink.Exchange(EnterInfo, Text, Contains("#s00"), ShortWaitLimit)) {
        Release = "Unknown";
        return rcTimeout;
    }
    const std::size_t P = Text.find("#s00");
    // From the fifth character after the tag up to, without, the last one of the text.
    Release = P != std::string::npos && P + 5 < Text.size() ? Text.substr(P + 5, Text.size() - 1 - (P + 5))
              : P != std::string::npos                       ? std::string()
                                                             : "Unknown";
    FLink.Send(LeaveConfigMode);
    Trace.Close();
    return Collected(Text);
}
