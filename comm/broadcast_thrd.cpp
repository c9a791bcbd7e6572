#include "comm/broadcast_thrd.h"

#include "comm/comm_lock.h"
#include "comm/result_codes.h"

TBroadCastThrd::TBroadCastThrd(TFTDI_Dev& Device, std::shared_ptr<TGuiPostBox> Window, TBroadcastReports Reports,
                               std::uint16_t Timeout)
    : TWorkerThread(std::move(Window)), FDevice(Device), FReports(std::move(Reports)), FTimeout(Timeout),
      FLink(Device, "TBroadCastThrd"), FDialogue(FLink)
{
    FLink.CheckDevice = true;
    FDialogue.RoundStop = [this] { return Terminated(); };
    Start([this] { Execute(); });
}

void TBroadCastThrd::Execute()
{
    {
        std::lock_guard Lock(CommLock());
        const std::int64_t StartUs = FDevice.Clock().NowUs();
        std::vector<std::string> FoundIds;
        std::string Reply;
        if (FDialogue.StartBroadCast(Reply) == rcOk) {
            for (;;) {
                const int Result = FDialogue.DoBroadCast(Reply);
                if (Result != rcTimeout)
                    for (const std::string& Id : ReadBroadcastReply(Reply, FoundIds))
                        if (FReports.Found)
                            Post([F = FReports.Found, Id] { F(Id); });
                const int Elapsed = static_cast<int>((FDevice.Clock().NowUs() - StartUs) / 1000000);
                if (FReports.Progress)
                    Post([F = FReports.Progress, Elapsed] { F(Elapsed); });
                if (Terminated() || Elapsed >= FTimeout || Result != rcOk)
                    break;
            }
            FDialogue.EndBroadCast(Reply);
        }
    }
    if (FReports.Ended)
        Post(FReports.Ended);
}
