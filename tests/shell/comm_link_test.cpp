// The main window's close as the communication form sees it: what reaches the dongle.
#include "comm/result_codes.h"
#include "shell/comm_link.h"
#include "tests/comm/radio_fixture.h"

namespace {

using TStrings = std::vector<std::string>;

class CommLinkClose : public TRadioFixture {};

TEST_F(CommLinkClose, OnlyARecorderLinkedOverTheRadioIsDisconnected)
{
    struct TCase {
        const char* Name;
        bool Linked;
        TStrings Writes;
    };
    const TCase Cases[] = {
        {"dongle alone", false, {}},
        {"recorder linked by radio", true, {"KDZ2DC3\r", "<CONFIG_MODE>\r\n#S03\r\n<\\CONFIG_MODE>\r\n"}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        SetUp();
        AttachDongle({Peer("AB12")});
        if (Case.Linked) {
            std::string Reply;
            ASSERT_EQ(Comm->StartRadioConnect(Reply), rcOk);
            ASSERT_EQ(Comm->DoRadioConnect("AB12", Reply), rcOk);
            ASSERT_EQ(Comm->EndRadioConnect(Reply), rcOk);
            Comm->Linked = true;
            Writes();
        }
        TCommLink(*Comm).CloseDown();
        EXPECT_EQ(Writes(), Case.Writes);
        EXPECT_FALSE(Comm->Linked);
        TearDown();
    }
}

}  // namespace
