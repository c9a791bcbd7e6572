// The setup write commands of TfrmComm.
#include "comm/command_trace.h"
#include "comm/comm_lock.h"
#include "comm/frm_comm.h"
#include "comm/setup_commands.h"

namespace {

constexpr std::uint8_t Tries = 5;
constexpr std::uint16_t IdleReads = 80;
// Storing makes the recorder write its memory before it answers.
constexpr std::uint16_t StoreIdleReads = 500;

// One part of a setup write: the trace lines, the request built from the record (nothing is sent
// when a value has no raw form), the exchange.
template <class TBuild>
int SendBuilt(TfrmComm& Comm, const char* Method, TBuild Build)
{
    int Result = rcOk;
    TCommandTrace Scope(Comm, Method, TCommandTrace::Always, Result);
    std::string Command;
    if ((Result = Build(Command)) != rcOk)
        return Result;
    TReplyBuffer Buffer;
    return Result = Comm.GetCrcDataPack(Command, Buffer, Tries, IdleReads, 0);
}

}  // namespace

int TfrmComm::SetSetup(const TRecorderSetup& Setup)
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    TCommandTrace Scope(*this, "SetSetup", TCommandTrace::Always, Result);
    // All three parts are checked first: a recorder must not be left with half a parameter set
    // because a later value had no raw form.
    std::string Classes, Wind, Details;
    if ((Result = BuildClassesCommand(Setup, Classes)) != rcOk || (Result = BuildWindClassCommand(Setup, Wind)) != rcOk ||
        (Result = BuildSetupDetailsCommand(Setup, Details)) != rcOk)
        return Result;
    if ((Result = SetClasses(Setup)) != rcOk || (Result = SetWindClass(Setup)) != rcOk ||
        (Result = SetSetupDetails(Setup)) != rcOk)
        return Result;
    return Result = SaveSetup();
}

int TfrmComm::SetClasses(const TRecorderSetup& Setup)
{
    return SendBuilt(*this, "SetClasses", [&](std::string& Command) { return BuildClassesCommand(Setup, Command); });
}

int TfrmComm::SetWindClass(const TRecorderSetup& Setup)
{
    return SendBuilt(*this, "SetWindClass", [&](std::string& Command) { return BuildWindClassCommand(Setup, Command); });
}

int TfrmComm::SetSetupDetails(const TRecorderSetup& Setup)
{
    return SendBuilt(*this, "SetSetupDetails", [&](std::string& Command) { return BuildSetupDetailsCommand(Setup, Command); });
}

int TfrmComm::SaveSetup()
{
    return RunCommand(*this, "SaveSetup", "KDs", {.MaxIdleReads = StoreIdleReads});
}

int TfrmComm::SetAdminSetup(const TRecorderSetup& Setup)
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    TCommandTrace Scope(*this, "SetAdminSetup", TCommandTrace::Always, Result);
    std::string Command;
    if ((Result = BuildAdminSetupCommand(Setup, Command)) != rcOk)
        return Result;
    TReplyBuffer Buffer;
    if ((Result = GetCrcDataPack(Command, Buffer, Tries, IdleReads, 0)) != rcOk || (Result = SaveSetup()) != rcOk)
        return Result;
    return Result = SaveSetupAsDefault();
}

int TfrmComm::SaveSetupAsDefault()
{
    return RunCommand(*this, "SaveSetupAsDefault", "KDS", {.MaxIdleReads = StoreIdleReads});
}

int TfrmComm::ResetToDefault()
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    TCommandTrace Scope(*this, "ResetToDefault", TCommandTrace::OnSuccess, Result);
    TReplyBuffer Buffer;
    if ((Result = GetCrcDataPack("KDR", Buffer, Tries, IdleReads, 0)) != rcOk)
        return Result;
    Scope.SetClose(TCommandTrace::Always);
    return Result = SaveSetup();
}

int TfrmComm::ResetToFactoryDefaults(std::uint8_t Sensors, std::uint8_t WindSensor)
{
    return RunCommand(*this, "ResetToFactoryDefaults", BuildFactoryResetCommand(Sensors, WindSensor),
                      {.MaxIdleReads = StoreIdleReads});
}

int TfrmComm::SetDateTime(TDateTime DateTime)
{
    std::lock_guard Lock(CommLock());
    return SendBuilt(*this, "SetDateTime", [&](std::string& Command) { return BuildDateTimeCommand(DateTime, Command); });
}

int TfrmComm::SetDACSetup(const TRecorderSetup& Setup)
{
    return RunCommand(*this, "SetDACSetup", BuildDACCommand(Setup));
}
