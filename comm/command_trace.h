#pragma once
// Brackets one recorder command in the communication trace: "> TfrmComm.<name>" on entry, and
// "< TfrmComm.<name>" at the end, always or only when the command's result is 0. RunCommand runs the
// common shape of a command: CommLock, the trace lines, one exchange, the reply decoded on success.
#include "comm/comm_lock.h"
#include "comm/crc_exchange.h"
#include "comm/frm_comm.h"
#include "comm/result_codes.h"

#include <mutex>
#include <string>

class TCommandTrace {
public:
    enum TClose { Always, OnSuccess, Never };
    TCommandTrace(TfrmComm& Comm, const char* Method, TClose Close, const int& Result)
        : FComm(Comm), FName(std::string("TfrmComm.") + Method), FClose(Close), FResult(Result)
    {
        FComm.Trace("> " + FName);
    }
    TCommandTrace(const TCommandTrace&) = delete;
    TCommandTrace& operator=(const TCommandTrace&) = delete;
    ~TCommandTrace()
    {
        if (FClose == Always || (FClose == OnSuccess && FResult == rcOk))
            FComm.Trace("< " + FName);
    }
    void SetClose(TClose Close) { FClose = Close; }

private:
    TfrmComm& FComm;
    std::string FName;
    TClose FClose;
    const int& FResult;
};

struct TCommandParams {
    TCommandTrace::TClose Close = TCommandTrace::Always;
    std::uint16_t MaxIdleReads = 80;
    std::uint16_t DelayMs = 0;
};

// Decode(TReplyCursor) returns 0, or 3 when the payload does not hold its fields; it runs only on a
// verified reply.
template <class TDecode>
int RunCommand(TfrmComm& Comm, const char* Method, const std::string& Command, TCommandParams Params, TDecode Decode)
{
    std::lock_guard Lock(CommLock());
    int Result = rcOk;
    TCommandTrace Scope(Comm, Method, Params.Close, Result);
    TReplyBuffer Buffer;
    if ((Result = Comm.GetCrcDataPack(Command, Buffer, 5, Params.MaxIdleReads, Params.DelayMs)) != rcOk)
        return Result;
    return Result = Decode(Buffer.Payload());
}

inline int RunCommand(TfrmComm& Comm, const char* Method, const std::string& Command, TCommandParams Params = {})
{
    return RunCommand(Comm, Method, Command, Params, [](TReplyCursor) { return static_cast<int>(rcOk); });
}
