#include "sim/sim_device.h"

#include "sim/sim_dongle.h"
#include "sim/sim_field_season.h"
#include "sim/sim_field_setup.h"

#include "records/crc16.h"

#include <algorithm>
#include <cstdio>

namespace {

void RecomputeCrc(TBytes& Frame)
{
    if (Frame.size() < 2)
        return;
    std::uint16_t Crc = CalcCrc16(Frame.data(), Frame.size() - 2);
    Frame[Frame.size() - 2] = static_cast<std::uint8_t>(Crc & 0xFF);
    Frame[Frame.size() - 1] = static_cast<std::uint8_t>(Crc >> 8);
}

class TSimPort final : public TFtPort {
public:
    explicit TSimPort(std::shared_ptr<TSimDevice> Device) : FDevice(std::move(Device)) {}
    ~TSimPort() override { Close(); }

    int SetBaudRate(std::uint32_t Baud) override { return !FDevice ? ftInvalidHandle : Baud ? ftOk : ftInvalidBaudRate; }
    int SetDataCharacteristics(std::uint8_t WordLength, std::uint8_t StopBits, std::uint8_t Parity) override
    {
        if (!FDevice)
            return ftInvalidHandle;
        bool Valid = (WordLength == 7 || WordLength == 8) && (StopBits == ftStopBits1 || StopBits == ftStopBits2) &&
                     Parity <= 4;
        return Valid ? ftOk : ftInvalidParameter;
    }
    int SetFlowControl(std::uint16_t, std::uint8_t, std::uint8_t) override { return FDevice ? ftOk : ftInvalidHandle; }
    int SetTimeouts(std::uint32_t ReadMs, std::uint32_t WriteMs) override
    {
        return FDevice ? FDevice->SetTimeouts(ReadMs, WriteMs) : ftInvalidHandle;
    }
    int Read(std::uint8_t* Buffer, std::uint32_t Count, std::uint32_t& Returned) override
    {
        Returned = 0;
        return FDevice ? FDevice->Read(Buffer, Count, Returned) : ftInvalidHandle;
    }
    int Write(const std::uint8_t* Buffer, std::uint32_t Count, std::uint32_t& Written) override
    {
        Written = 0;
        return FDevice ? FDevice->Write(Buffer, Count, Written) : ftInvalidHandle;
    }
    int Purge(std::uint32_t Mask) override { return FDevice ? FDevice->Purge(Mask) : ftInvalidHandle; }
    int GetQueueStatus(std::uint32_t& Waiting) override
    {
        Waiting = 0;
        return FDevice ? FDevice->GetQueueStatus(Waiting) : ftInvalidHandle;
    }
    int ReadEeprom(TFtEepromTexts& Texts) override
    {
        if (!FDevice)
            return ftInvalidHandle;
        if (!FDevice->Present())
            return ftIoError;
        auto Field = [](const std::string& Text, std::size_t Size) {
            std::string Out = Text.substr(0, Size);
            Out.resize(Size, '\0');
            return Out;
        };
        Texts.Manufacturer = Field("ORMALIX SIM", 65);
        Texts.ManufacturerId = Field("OS", 17);
        Texts.Description = Field(FDevice->Description, 65);
        Texts.SerialNumber = Field(FDevice->SerialNumber, 17);
        return ftOk;
    }
    int Close() override
    {
        if (FDevice)
            FDevice->Close();
        FDevice.reset();
        return ftOk;
    }

private:
    std::shared_ptr<TSimDevice> FDevice;
};

}  // namespace

TSimDevice::TSimDevice(std::string Serial, std::string Desc, TSimRecorderState State,
                       std::shared_ptr<TLinkClock> Clock)
    : SerialNumber(std::move(Serial)), Description(std::move(Desc)), FRecorder(std::move(State)),
      FClock(std::move(Clock))
{
    FRecorder.ClockTickUs = FClock->NowUs();
}

void TSimDevice::SetTiming(const TSimLineTiming& Timing)
{
    std::lock_guard Guard(FMutex);
    FTiming = Timing;
}

void TSimDevice::SetLineHandler(std::shared_ptr<TSimLineHandler> Handler)
{
    std::lock_guard Guard(FMutex);
    FLineHandler = std::move(Handler);
}

void TSimDevice::InjectFault(const TSimFault& Fault)
{
    std::lock_guard Guard(FMutex);
    FFaults.push_back(Fault);
    FFaultFirst.push_back(static_cast<std::int64_t>(FRequests.size()) + Fault.Skip);
}

void TSimDevice::ClearFaults()
{
    std::lock_guard Guard(FMutex);
    FFaults.clear();
    FFaultFirst.clear();
    FBabbleNextUs.reset();
}

void TSimDevice::UnplugAtUs(std::int64_t Us)
{
    std::lock_guard Guard(FMutex);
    FUnplugAtUs = Us;
}

bool TSimDevice::PresentLocked() const { return !FUnplugAtUs || FClock->NowUs() < *FUnplugAtUs; }

bool TSimDevice::Present()
{
    std::lock_guard Guard(FMutex);
    return PresentLocked();
}

std::vector<std::string> TSimDevice::Requests()
{
    std::lock_guard Guard(FMutex);
    return FRequests;
}

std::int64_t TSimDevice::RequestCount()
{
    std::lock_guard Guard(FMutex);
    return static_cast<std::int64_t>(FRequests.size());
}

bool TSimDevice::Open()
{
    std::lock_guard Guard(FMutex);
    if (FOpen || !PresentLocked())
        return false;
    FOpen = true;
    return true;
}

void TSimDevice::Close()
{
    std::lock_guard Guard(FMutex);
    FOpen = false;
    FOutgoing.clear();
    FRequestLine.clear();
}

int TSimDevice::SetTimeouts(std::uint32_t ReadMs, std::uint32_t)
{
    std::lock_guard Guard(FMutex);
    FReadTimeoutUs = static_cast<std::int64_t>(ReadMs) * 1000;
    return ftOk;
}

TSimFault* TSimDevice::ActiveFault(TSimFaultKind Kind)
{
    const auto Index = static_cast<std::int64_t>(FRequests.size());
    for (std::size_t i = 0; i < FFaults.size(); ++i)
        if (FFaults[i].Kind == Kind && FFaults[i].Times != 0 && Index >= FFaultFirst[i]) {
            if (FFaults[i].Times > 0)
                --FFaults[i].Times;
            return &FFaults[i];
        }
    return nullptr;
}

int TSimDevice::Write(const std::uint8_t* Buffer, std::uint32_t Count, std::uint32_t& Written)
{
    std::lock_guard Guard(FMutex);
    Written = 0;
    if (!PresentLocked())
        return ftIoError;
    if (!FOpen)
        return ftDeviceNotOpened;
    std::uint32_t Take = Count;
    if (ActiveFault(TSimFaultKind::ShortWrite))
        Take = Count / 2;
    const std::int64_t Start = std::max(FClock->NowUs(), FLineFreeUs);
    std::int64_t At = Start;
    for (std::uint32_t i = 0; i < Take; ++i) {
        At = Start + BytesUs(i + 1);
        if (Buffer[i] == '\r') {
            std::string Line;
            Line.swap(FRequestLine);
            Respond(Line, At);
        } else {
            FRequestLine.push_back(static_cast<char>(Buffer[i]));
        }
    }
    FLineFreeUs = At;
    Written = Take;
    return ftOk;
}

void TSimDevice::Respond(const std::string& Line, std::int64_t EndUs)
{
    if (!FLineHandler) {
        RespondFrame(FRecorder, Line, EndUs);
        return;
    }
    const std::string Text = !Line.empty() && Line.front() == '\n' ? Line.substr(1) : Line;
    TSimLineAnswer Answer = FLineHandler->HandleLine(Text);
    if (Answer.PassTo) {
        RespondFrame(*Answer.PassTo, Text, EndUs);
        return;
    }
    FRequests.push_back(Text);
    std::int64_t At = EndUs + FTiming.LatencyUs;
    if (!FOutgoing.empty())
        At = std::max(At, FOutgoing.back().AtUs);
    for (const TSimLineAnswer::TChunk& Chunk : Answer.Chunks) {
        At += Chunk.DelayUs;
        for (char C : Chunk.Text) {
            At += BytesUs(1);
            FOutgoing.push_back({At, static_cast<std::uint8_t>(C)});
        }
    }
}

void TSimDevice::RespondFrame(TSimRecorder& Recorder, const std::string& Line, std::int64_t EndUs)
{
    // Faults are chosen by the index of this request; they are looked up before it is counted.
    TSimFault* Silence = ActiveFault(TSimFaultKind::Silence);
    TSimFault* Babble = ActiveFault(TSimFaultKind::Babble);
    TSimFault* Status = ActiveFault(TSimFaultKind::Status);
    TSimFault* FlipPayload = ActiveFault(TSimFaultKind::FlipPayloadBit);
    TSimFault* FlipCrc = ActiveFault(TSimFaultKind::FlipCrcByte);
    TSimFault* Magic = ActiveFault(TSimFaultKind::WrongMagic);
    TSimFault* LengthText = ActiveFault(TSimFaultKind::LengthText);
    TSimFault* LengthDelta = ActiveFault(TSimFaultKind::LengthDelta);
    TSimFault* Truncate = ActiveFault(TSimFaultKind::TruncateReply);
    TSimFault* Stray = ActiveFault(TSimFaultKind::StrayBytes);
    TSimFault* Split = ActiveFault(TSimFaultKind::SplitReply);
    TSimFault* Delay = ActiveFault(TSimFaultKind::Delay);
    FRequests.push_back(Line);
    FBabbleNextUs.reset();
    // The answering recorder's clock runs with the line's clock, in whole seconds.
    if (Recorder.ClockTickUs < 0)
        Recorder.ClockTickUs = EndUs;
    const std::int64_t Seconds = (EndUs - Recorder.ClockTickUs) / 1000000;
    if (Seconds > 0) {
        Recorder.State.ClockSeconds += static_cast<std::uint32_t>(Seconds);
        Recorder.ClockTickUs += Seconds * 1000000;
    }

    Recorder.NowUs = EndUs;
    TSimReply Reply = Recorder.HandleRequest(Line);
    if (Status)
        Reply = TSimReply{Status->Status, {}, false};
    std::int64_t At = EndUs + FTiming.LatencyUs + (Delay ? Delay->GapUs : 0) + Reply.DelayUs;
    if (Babble) {
        FBabbleNextUs = At;
        return;
    }
    if (Reply.Silent || Silence)
        return;

    TBytes Frame = BuildReplyFrame(Reply.Status, Reply.Payload);
    if (Magic) {
        Frame[3] = 'Q';
        RecomputeCrc(Frame);
    }
    if (LengthText) {
        std::string Text = LengthText->Text;
        Text.resize(3, ' ');
        std::copy(Text.begin(), Text.end(), Frame.begin() + 4);
        RecomputeCrc(Frame);
    }
    if (LengthDelta) {
        char Digits[8];
        std::snprintf(Digits, sizeof Digits, "%03d", static_cast<int>(Frame.size()) - 2 + LengthDelta->Delta);
        std::copy(Digits, Digits + 3, Frame.begin() + 4);
        RecomputeCrc(Frame);
    }
    if (FlipPayload) {
        std::size_t Index = 8 + static_cast<std::size_t>(FlipPayload->Offset);
        if (Index < Frame.size() - 2)
            Frame[Index] ^= 0x01;
        else
            Frame[7] ^= 0x40;  // no payload: the status byte, still a "carried out" status
    }
    if (FlipCrc)
        Frame[Frame.size() - 2] ^= 0xFF;
    if (Truncate)
        Frame.resize(Frame.size() - std::min<std::size_t>(Frame.size(), static_cast<std::size_t>(Truncate->Count)));
    if (Stray)
        Frame.insert(Frame.end(), static_cast<std::size_t>(Stray->Count), 0x55);

    if (!FOutgoing.empty())
        At = std::max(At, FOutgoing.back().AtUs);
    for (std::size_t i = 0; i < Frame.size(); ++i) {
        if (Split && static_cast<int>(i) == Split->Offset)
            At += Split->GapUs;
        FOutgoing.push_back({At + BytesUs(static_cast<std::int64_t>(i) + 1), Frame[i]});
    }
}

void TSimDevice::ProduceBabble(std::int64_t UntilUs)
{
    if (!FBabbleNextUs)
        return;
    while (*FBabbleNextUs <= UntilUs) {
        FBabbleSeed = FBabbleSeed * 1103515245u + 12345u;
        FOutgoing.push_back({*FBabbleNextUs, static_cast<std::uint8_t>(FBabbleSeed >> 16)});
        *FBabbleNextUs += BytesUs(1);
    }
}

int TSimDevice::Read(std::uint8_t* Buffer, std::uint32_t Count, std::uint32_t& Returned)
{
    Returned = 0;
    std::int64_t EndUs;
    {
        std::lock_guard Guard(FMutex);
        if (!PresentLocked())
            return ftIoError;
        if (!FOpen)
            return ftDeviceNotOpened;
        const std::int64_t Start = FClock->NowUs();
        std::int64_t Deadline = Start + FReadTimeoutUs;
        if (FUnplugAtUs)
            Deadline = std::min(Deadline, *FUnplugAtUs);
        ProduceBabble(Deadline);
        // Bytes already waiting are all taken; later ones while the line keeps busy.
        std::int64_t Last = Start;
        while (!FOutgoing.empty() && Returned < Count) {
            const std::int64_t At = FOutgoing.front().AtUs;
            if (At > Deadline || (At > Start && Returned > 0 && At - Last >= FTiming.QuietUs))
                break;
            Buffer[Returned++] = FOutgoing.front().Value;
            FOutgoing.pop_front();
            Last = At;
        }
        if (Returned == 0)
            EndUs = Deadline;
        else if (Returned == Count)
            EndUs = std::max(Last, Start);
        else
            EndUs = std::max(Start, std::min(Last + FTiming.QuietUs, Deadline));
    }
    FClock->SleepUntilUs(EndUs);
    return ftOk;
}

int TSimDevice::Purge(std::uint32_t Mask)
{
    std::lock_guard Guard(FMutex);
    if (!PresentLocked())
        return ftIoError;
    const std::int64_t Now = FClock->NowUs();
    if (Mask & ftPurgeRx) {
        ProduceBabble(Now);
        while (!FOutgoing.empty() && FOutgoing.front().AtUs <= Now)
            FOutgoing.pop_front();
    }
    if (Mask & ftPurgeTx)
        FRequestLine.clear();  // an incomplete request never reaches the recorder
    return ftOk;
}

int TSimDevice::GetQueueStatus(std::uint32_t& Waiting)
{
    std::lock_guard Guard(FMutex);
    Waiting = 0;
    if (!PresentLocked())
        return ftIoError;
    const std::int64_t Now = FClock->NowUs();
    ProduceBabble(Now);
    for (const TTimedByte& B : FOutgoing)
        if (B.AtUs <= Now)
            ++Waiting;
    return ftOk;
}

TSimBus::TSimBus(std::shared_ptr<TLinkClock> Clock) : FClock(std::move(Clock)) {}

std::shared_ptr<TSimBus> TSimBus::Virtual()
{
    return std::make_shared<TSimBus>(std::make_shared<TVirtualLinkClock>(1000000));
}

std::shared_ptr<TSimDevice> TSimBus::Plug(const std::string& SerialNumber, const std::string& Description,
                                          TSimRecorderState State)
{
    auto Device = std::make_shared<TSimDevice>(SerialNumber, Description, std::move(State), FClock);
    std::lock_guard Guard(FMutex);
    FDevices.push_back(Device);
    return Device;
}

void TSimBus::Unplug(const std::string& SerialNumber)
{
    std::lock_guard Guard(FMutex);
    for (auto& Device : FDevices)
        if (Device->SerialNumber == SerialNumber)
            Device->UnplugAtUs(FClock->NowUs());
}

std::vector<std::shared_ptr<TSimDevice>> TSimBus::Attached()
{
    std::lock_guard Guard(FMutex);
    std::vector<std::shared_ptr<TSimDevice>> List;
    for (auto& Device : FDevices)
        if (Device->Present())
            List.push_back(Device);
    return List;
}

int TSimBus::CountDevices(std::uint32_t& Count)
{
    Count = static_cast<std::uint32_t>(Attached().size());
    return ftOk;
}

int TSimBus::GetDeviceInfoList(std::vector<TFtDeviceInfo>& List)
{
    List.clear();
    std::uint32_t Location = 0x11;
    for (auto& Device : Attached()) {
        TFtDeviceInfo Info;
        Info.Id = 0x04036001;
        Info.LocId = Location++;
        Info.SerialNumber = Device->SerialNumber.substr(0, 16);
        Info.Description = Device->Description.substr(0, 64);
        List.push_back(Info);
    }
    return ftOk;
}

int TSimBus::OpenDevice(const std::shared_ptr<TSimDevice>& Device, std::unique_ptr<TFtPort>& Port)
{
    if (!Device->Open())
        return ftDeviceNotOpened;
    Port = std::make_unique<TSimPort>(Device);
    return ftOk;
}

int TSimBus::OpenBySerialNumber(const std::string& SerialNumber, std::unique_ptr<TFtPort>& Port)
{
    for (auto& Device : Attached())
        if (Device->SerialNumber == SerialNumber)
            return OpenDevice(Device, Port);
    return ftDeviceNotFound;
}

int TSimBus::OpenByDescription(const std::string& Description, std::unique_ptr<TFtPort>& Port)
{
    for (auto& Device : Attached())
        if (Device->Description == Description)
            return OpenDevice(Device, Port);
    return ftDeviceNotFound;
}

std::shared_ptr<TFtDriver> SimulatorDriverFromName(const std::string& Name)
{
    struct TChoice {
        const char* Name;
        const char* ProductCode;
    };
    static const TChoice Choices[] = {{"recorder", "RM"}, {"recorder-nov", "NOV"}, {"recorder-ql", "QL"}};
    if (Name == "none")
        return std::make_shared<TSimBus>(std::make_shared<TSteadyLinkClock>());
    if (Name == "dongle")
        return SimulatorDongleBus();
    for (const TChoice& C : Choices)
        if (Name == C.Name) {
            auto Bus = std::make_shared<TSimBus>(std::make_shared<TSteadyLinkClock>());
            auto Device = Bus->Plug("FT4XQ2ZB", "KD300", FieldSetup(C.ProductCode));
            LoadFieldSeason(Device->Recorder(), {PcClockSeconds()});
            return Bus;
        }
    return nullptr;
}
