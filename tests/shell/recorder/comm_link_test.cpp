// The main window's close as the communication form sees it: what reaches the dongle.
#include "comm/result_codes.h"
#include "shell/recorder/comm_link.h"
#include "tests/comm/radio_fixture.h"

namespace {

using TStrings = std::vector<std::string>;

// Checks what TCommLink::CloseDown writes to the dongle: nothing when no recorder is linked, and
// two fixed writes when one was connected over the radio. Each TCloseCase gives a name, whether to
// link first and the exact writes expected.
struct TCloseCase {
    const char* Name;
    bool Linked;
    TStrings Writes;
};

class CommLinkClose : public TRadioFixture, public ::testing::WithParamInterface<TCloseCase> {};

TEST_P(CommLinkClose, OnlyARecorderLinkedOverTheRadioIsDisconnected)
{
    const TCloseCase& Case = GetParam();
    AttachDongle({Peer("AB12")});
    if (Case.Linked) {
        std::string Reply;
        ASSERT_EQ(Comm->StartRadioConnect(Reply), rcOk);
        ASSERT_EQ(Comm->DoRadioConnect("AB12", Reply), rcOk);
        ASSERT_EQ(Comm->EndRadioConnect(Reply), rcOk);
        Comm->SetLinked(true);
        // Draining the connect traffic here leaves only the close's writes to compare.
        Writes();
    }
    TCommLink(*Comm).CloseDown();
    EXPECT_EQ(Writes(), Case.Writes);
    // Both cases must end with the link marked down.
    EXPECT_FALSE(Comm->Linked());
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommLinkClose,
    ::testing::Values(TCloseCase{"DongleAlone", false, {}},
                      TCloseCase{"RecorderLinkedByRadio",
                                 true,
                                 {"KDZ2DC3\r", "<CONFIG_MODE>\r\n#S03\r\n<\\CONFIG_MODE>\r\n"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
