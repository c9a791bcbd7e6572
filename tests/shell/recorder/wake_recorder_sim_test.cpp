// The wake-up against the simulated recorder on virtual time.
#include "comm/comm_lock.h"
#include "comm/frm_comm.h"
#include "shell/recorder/comm_link.h"
#include "sim/sim_device.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct TCase {
    const char* Name;
    const char* ProductCode;  // what the recorder reports
    TRecorderType KnownType;  // what the last status query set
    bool AllowAnyType;
    int SilentRequests;  // requests the recorder leaves unanswered (-1: all)
    int Result;
    int MinPauseMs;  // virtual time the wake-up waited at least
    bool Traffic;
};

class WakeRecorderSimulated : public ::testing::TestWithParam<TCase> {};

TEST_P(WakeRecorderSimulated, AgainstTheSimulator)
{
    const TCase& c = GetParam();
    auto bus = TSimBus::Virtual();
    auto device = bus->Plug("FT4XQ2ZB", "KD300", DefaultSimRecorderState(c.ProductCode));
    TfrmComm comm(nullptr, bus);
    comm.Converter.SerialNumber = "FT4XQ2ZB";
    comm.Converter.SetConnected(true);
    comm.RecorderType = c.KnownType;
    comm.ErrorCounters[0] = 9;
    if (c.SilentRequests != 0)
        device->InjectFault(SimFault(TSimFaultKind::Silence, 0, c.SilentRequests));
    TCommLink link(comm);

    const std::int64_t start = bus->Clock().NowUs();
    EXPECT_EQ(WakeRecorder(link, c.AllowAnyType, OrmalixVariant()), c.Result);
    EXPECT_GE(bus->Clock().NowUs() - start, c.MinPauseMs * 1000LL);
    EXPECT_EQ(device->RequestCount() > 0, c.Traffic);
    EXPECT_EQ(comm.ErrorCounters[0], c.Result == 10 ? 9 : 0);
    if (c.Traffic) {
        for (const std::string& request : device->Requests())
            EXPECT_EQ(request.substr(0, 2), "KD");
    }
}

// A link check that meets silence gives up after its second attempt: four silent requests fail two checks.
INSTANTIATE_TEST_SUITE_P(
    Table, WakeRecorderSimulated,
    ::testing::Values(
        TCase{"AnswersAtOnce", "RM", rtRM, false, 0, 0, 0, true},
        TCase{"AnswersAtThirdCheck", "RM", rtRM, false, 4, 0, 400, true},
        TCase{"NeverAnswers", "RM", rtRM, false, -1, 2, 1000, true},
        TCase{"OtherGenerationRefusedWithoutTraffic", "QL", rtQL, false, 0, 10, 0, false},
        TCase{"OtherGenerationTakenByAnyTypeActions", "QL", rtQL, true, 0, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(WakeRecorderSimulated, ThirdCheckAnswersAfterExactlyTwoPauses)
{
    auto bus = TSimBus::Virtual();
    auto device = bus->Plug("FT4XQ2ZB", "KD300");
    TfrmComm comm(nullptr, bus);
    comm.Converter.SerialNumber = "FT4XQ2ZB";
    comm.Converter.SetConnected(true);
    device->InjectFault(SimFault(TSimFaultKind::Silence, 0, 4));
    TCommLink link(comm);
    ASSERT_EQ(WakeRecorder(link, false, OrmalixVariant()), 0);
    EXPECT_EQ(device->RequestCount(), 5);  // two failed checks of two attempts each, then one answered

    device->InjectFault(SimFault(TSimFaultKind::Silence, 0, -1));
    const std::int64_t start = bus->Clock().NowUs();
    EXPECT_EQ(WakeRecorder(link, false, OrmalixVariant()), 2);
    EXPECT_EQ(device->RequestCount(), 5 + 10);  // five checks
    EXPECT_GE(bus->Clock().NowUs() - start, 5 * 200000LL);  // a pause after every failed check
}

}  // namespace

namespace {

TEST(CommLinkState, DeviceStateDoesNotWaitForABusyLink)
{
    auto bus = TSimBus::Virtual();
    bus->Plug("FT4XQ2ZB", "KD300");
    TfrmComm comm(nullptr, bus);
    TCommLink link(comm);
    comm.Converter.SerialNumber = "FT4XQ2ZB";
    comm.Converter.SetConnected(true);
    ASSERT_TRUE(link.DeviceConnected());
    bool seen = false;
    std::thread holder([&] {
        std::lock_guard lock(CommLock());  // a search thread holding the link
        comm.Converter.SetConnected(false);
        std::thread idle([&] { seen = link.DeviceConnected(); });  // the GUI's idle moment
        idle.join();
    });
    holder.join();
    EXPECT_TRUE(seen);  // the last state seen, without waiting
    EXPECT_FALSE(link.DeviceConnected());
}

}  // namespace
