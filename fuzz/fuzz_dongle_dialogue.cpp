// Any bytes as the radio dongle's replies to every request of its dialogue: each request ends with
// one of its result codes, a reply never grows beyond the dialogue's text cap, and the recorder ids
// read from a broadcast reply are each taken once.
#include "comm/dongle_dialogue.h"
#include "comm/result_codes.h"
#include "scripted_dialogue.h"

#include <algorithm>
#include <cstdlib>

namespace {

void CheckReply(int Result, const std::string& Reply)
{
    Check(Result == rcOk || Result == rcTimeout);
    Check(Reply.size() <= DialogueTextCap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TScriptedDialogue Input(Data, Size, "TfrmComm");
    TDongleDialogue Dialogue(Input.Link);
    Dialogue.ForgetBeforeDrop = Input.Scripted.Selector & 0x40;

    std::string Reply;
    std::vector<std::string> Ids;
    CheckReply(Dialogue.StartBroadCast(Reply), Reply);
    for (int Round = 0; Round < 2; ++Round) {
        CheckReply(Dialogue.DoBroadCast(Reply), Reply);
        const std::size_t Before = Ids.size();
        const std::vector<std::string> New = ReadBroadcastReply(Reply, Ids);
        Check(Ids.size() == Before + New.size());
        for (std::size_t i = 0; i < Ids.size(); ++i)
            Check(std::count(Ids.begin(), Ids.end(), Ids[i]) == 1);
    }
    CheckReply(Dialogue.EndBroadCast(Reply), Reply);
    CheckReply(Dialogue.StartRadioConnect(Reply), Reply);
    CheckReply(Dialogue.DoRadioConnect(Ids.empty() ? "0000" : Ids.front(), Reply), Reply);
    CheckReply(Dialogue.EndRadioConnect(Reply), Reply);
    CheckReply(Dialogue.GetDongleInfo(Reply), Reply);
    std::string Release;
    CheckReply(Dialogue.GetDongleReleaseInfo(Release), Release);
    return 0;
}
