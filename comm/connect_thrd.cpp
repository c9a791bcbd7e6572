#include "comm/connect_thrd.h"

#include "comm/comm_lock.h"
#include "comm/result_codes.h"

TConnectThrd::TConnectThrd(TFTDI_Dev& Device, std::shared_ptr<TGuiPostBox> Window, TConnectReports Reports,
                           std::string RecorderId, std::uint16_t Timeout)
    : TWorkerThread(std::move(Window)), FDevice(Device), FReports(std::move(Reports)),
      FRecorderId(std::move(RecorderId)), FTimeout(Timeout), FLink(Device, "TConnectThrd"), FDialogue(FLink),
      FExchange(Device, "TConnectThrd", FTerminated, false)
{
    FLink.CheckDevice = true;
    FDialogue.ForgetBeforeDrop = true;
    Start([this] { Execute(); });
}

void TConnectThrd::Report(const std::function<void()>& Function)
{
    if (Function)
        Post(Function);
}

int TConnectThrd::GetConnection()
{
    if (!FDevice.Connected())
        return rcTimeout;
    if (Terminated())
        return rcOk;
    FDevice.Trace("> TConnectThrd.GetConnection");
    TReplyBuffer Buffer;
    int Result = FExchange.GetCrcDataPack("KD", Buffer, 5, 50, 0);
    if (!FDevice.Connected())
        Result = rcTimeout;
    FDevice.Trace("< TConnectThrd.GetConnection");
    return Result;
}

void TConnectThrd::Execute()
{
    bool Connected = false;
    {
        std::lock_guard Lock(CommLock());
        const std::int64_t StartUs = FDevice.Clock().NowUs();
        std::string Reply;
        int Result = FDialogue.StartRadioConnect(Reply);
        Report(FReports.ConfigMode);
        if (Result == rcOk) {
            bool Gone = false;
            for (;;) {
                Result = FDialogue.DoRadioConnect(FRecorderId, Reply);
                // A request that cannot be written means the device has gone: no use going on. Every
                // further step would fail at once, a busy loop holding CommLock for the rest of the
                // time, and the plug detection of the dongle plugged in again would wait as long.
                Gone = FLink.LastWriteFailed;
                if (Result != rcTimeout && Reply.find("ACK") != std::string::npos &&
                    Reply.find("NACK") == std::string::npos) {
                    FDevice.Clock().SleepMs(10);
                    std::string EndReply;
                    if (FDialogue.EndRadioConnect(EndReply, "EndConnect") == rcOk) {
                        Report(FReports.Linked);
                        for (int Try = 1; Try <= 5; ++Try) {
                            Result = GetConnection();
                            if (Result == rcOk)
                                break;
                            if (Result == rcTimeout && Try < 5)
                                FDevice.Clock().SleepMs(50);
                        }
                        // A stop asked meanwhile skips the check: that is not a connection.
                        Connected = Result == rcOk && !Terminated();
                    }
                    if (!Connected) {
                        Gone = Gone || (FDialogue.StartRadioConnect(Reply) != rcOk && FLink.LastWriteFailed);
                        Report(FReports.ConfigMode);
                    }
                }
                const int Elapsed = static_cast<int>((FDevice.Clock().NowUs() - StartUs) / 1000000);
                if (FReports.Progress)
                    Post([F = FReports.Progress, Elapsed] { F(Elapsed); });
                if (Terminated() || Elapsed >= FTimeout || Connected || Gone || !FDevice.Connected())
                    break;
            }
            if (Connected)
                Report(FReports.Done);
            else
                FDialogue.EndRadioConnect(Reply, "EndConnect");
        }
    }
    FConnected = Connected;
    Report(FReports.Ended);
}
