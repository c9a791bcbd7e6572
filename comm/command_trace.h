#pragma once
// Brackets one recorder command in the communication trace: "> TfrmComm.<name>" on entry, and
// "< TfrmComm.<name>" at the end, always or only when the command's result is 0.
#include "comm/frm_comm.h"
#include "comm/result_codes.h"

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
