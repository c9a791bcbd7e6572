/*
 * Each test gets a fresh virtual bus, one plugged-in recorder and a form opened on it; calling
 * Attach again starts over with another recorder state.
 */
#pragma once
// A TfrmComm on a simulated recorder, everything on virtual time.
#include "tests/comm/sim_comm.h"

#include <gtest/gtest.h>

#include <memory>

class TLinkFixture : public ::testing::Test {
protected:
    void SetUp() override { Attach(DefaultSimRecorderState()); }

    void Attach(const TSimRecorderState& State)
    {
        // Destroys the old form before the bus it used is replaced.
        Comm.reset();
        Bus = TSimBus::Virtual();
        Device = Bus->Plug("FT4XQ2ZB", "KD300", State);
        Comm = OpenSimComm(Bus);
        ASSERT_TRUE(Comm->Converter.Connected());
    }

    std::int64_t NowUs() { return Bus->Clock().NowUs(); }

    std::shared_ptr<TSimBus> Bus;
    std::shared_ptr<TSimDevice> Device;
    std::unique_ptr<TfrmComm> Comm;
};
