/*
 * Builds the base for radio tests: a simulated bus on virtual time is wrapped in TRecordingBus,
 * and a TfrmComm is created on that driver. Ports opened by serial number are wrapped in
 * TRecordingPort, which copies each written buffer into the shared TWriteLog before passing it on.
 * Every other call goes straight to the simulated bus, except that FailCount can make device
 * counts fail. AttachDongle plugs a simulated dongle, connects the form's converter to it and
 * empties the log, so Writes() returns only what the test itself caused to be sent.
 */
#pragma once
// A TfrmComm on a simulated bus (virtual time) whose converters record every write as it was made.
#include "comm/frm_comm.h"
#include "sim/sim_device.h"
#include "sim/sim_dongle.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The writes of all ports, one entry per write.
struct TWriteLog {
    // Guards Writes, because recording ports append from whichever thread writes while the test
    // thread calls Take.
    std::mutex Mutex;
    std::vector<std::string> Writes;
    // Hands back every write logged since the last call and leaves the log empty. The swap happens
    // under the lock, so a concurrent write lands either in the returned list or in the next one.
    std::vector<std::string> Take()
    {
        std::lock_guard Guard(Mutex);
        std::vector<std::string> Out;
        Out.swap(Writes);
        return Out;
    }
};

// Forwards every call unchanged to the wrapped port and adds recording only to Write.
class TRecordingPort final : public TFtPort {
public:
    TRecordingPort(std::unique_ptr<TFtPort> Port, std::shared_ptr<TWriteLog> Log)
        : FPort(std::move(Port)), FLog(std::move(Log))
    {
    }
    int SetBaudRate(std::uint32_t B) override { return FPort->SetBaudRate(B); }
    int SetDataCharacteristics(std::uint8_t W, std::uint8_t S, std::uint8_t P) override
    {
        return FPort->SetDataCharacteristics(W, S, P);
    }
    int SetFlowControl(std::uint16_t M, std::uint8_t On, std::uint8_t Off) override
    {
        return FPort->SetFlowControl(M, On, Off);
    }
    int SetTimeouts(std::uint32_t R, std::uint32_t W) override { return FPort->SetTimeouts(R, W); }
    int Read(std::uint8_t* B, std::uint32_t C, std::uint32_t& R) override { return FPort->Read(B, C, R); }
    int Write(const std::uint8_t* B, std::uint32_t C, std::uint32_t& W) override
    {
        {
            // The inner scope releases the log lock before forwarding, so Take is never held up by
            // the port's own write.
            std::lock_guard Guard(FLog->Mutex);
            // The record is made before the inner write runs. A write that the port then fails or
            // cuts short therefore still appears in full, as C bytes from B.
            FLog->Writes.emplace_back(reinterpret_cast<const char*>(B), C);
        }
        return FPort->Write(B, C, W);
    }
    int Purge(std::uint32_t M) override { return FPort->Purge(M); }
    int GetQueueStatus(std::uint32_t& W) override { return FPort->GetQueueStatus(W); }
    int ReadEeprom(TFtEepromTexts& T) override { return FPort->ReadEeprom(T); }
    int Close() override { return FPort->Close(); }

private:
    std::unique_ptr<TFtPort> FPort;
    std::shared_ptr<TWriteLog> FLog;
};

class TRecordingBus final : public TFtDriver {
public:
    explicit TRecordingBus(std::shared_ptr<TSimBus> Bus) : Bus(std::move(Bus)) {}
    int CountDevices(std::uint32_t& Count) override
    {
        // While FailCount is nonzero, each count reports zero devices and returns FailCount as the
        // driver status, without asking the bus.
        if (FailCount != 0) {
            Count = 0;
            return FailCount;
        }
        return Bus->CountDevices(Count);
    }
    int GetDeviceInfoList(std::vector<TFtDeviceInfo>& List) override { return Bus->GetDeviceInfoList(List); }
    int OpenBySerialNumber(const std::string& Serial, std::unique_ptr<TFtPort>& Port) override
    {
        std::unique_ptr<TFtPort> Inner;
        const int Status = Bus->OpenBySerialNumber(Serial, Inner);
        // Only a successful open is wrapped. On failure Port is left as the caller passed it and
        // the bus status is returned unchanged.
        if (Status == ftOk)
            Port = std::make_unique<TRecordingPort>(std::move(Inner), Log);
        return Status;
    }
    int OpenByDescription(const std::string& Description, std::unique_ptr<TFtPort>& Port) override
    {
        // Ports opened by description are not wrapped, so their writes never reach the log.
        return Bus->OpenByDescription(Description, Port);
    }
    TLinkClock& Clock() override { return Bus->Clock(); }

    std::shared_ptr<TSimBus> Bus;
    std::shared_ptr<TWriteLog> Log = std::make_shared<TWriteLog>();
    int FailCount = 0;  // a driver status for every count from now on
};

class TRadioFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Bus = TSimBus::Virtual();
        Driver = std::make_shared<TRecordingBus>(Bus);
        Comm = std::make_unique<TfrmComm>(nullptr, Driver);
        Comm->StartPlugDetection(false);
        // With error reports off, a failed open raises no ErrorBox call, as the traced-device
        // tests show.
        Comm->ConverterList.EnableErrorReports = false;
    }
    // Destroys the form before the fixture's shared pointers are released.
    void TearDown() override { Comm.reset(); }

    // The dongle with the given recorders in range, open and recognised as the dongle.
    void AttachDongle(std::vector<TSimRadioPeer> Peers = {})
    {
        Dongle = std::make_shared<TSimDongle>();
        Dongle->Peers = std::move(Peers);
        // The serial number given here must match the one set on Converter below, or
        // SetConnected(true) opens nothing and the ASSERT stops the test.
        Device = PlugSimDongle(*Bus, "DGL00001", Dongle);
        Comm->Converter.SerialNumber = "DGL00001";
        Comm->Converter.SetConnected(true);
        ASSERT_TRUE(Comm->Converter.Connected());
        Comm->SetIsRadio(true);
        // Discards the writes made while connecting and switching to radio mode.
        Driver->Log->Take();
    }

    // AnswerAfterUs defaults to 200000 unless a test passes another value.
    static TSimRadioPeer Peer(const std::string& Id, std::int64_t AfterUs = 200000)
    {
        TSimRadioPeer P;
        P.Id = Id;
        P.AnswerAfterUs = AfterUs;
        return P;
    }

    std::int64_t NowUs() { return Bus->Clock().NowUs(); }
    std::vector<std::string> Writes() { return Driver->Log->Take(); }

    std::shared_ptr<TSimBus> Bus;
    std::shared_ptr<TRecordingBus> Driver;
    std::shared_ptr<TSimDongle> Dongle;
    std::shared_ptr<TSimDevice> Device;
    std::unique_ptr<TfrmComm> Comm;
};
