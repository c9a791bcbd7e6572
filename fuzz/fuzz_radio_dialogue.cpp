// Any bytes as the recorder radio module's replies to its configuration dialogue: every dialogue
// ends with one of its result codes, a baud-rate code is only taken from a decimal reply, and no
// collected text grows without bound.
#include "comm/radio_dialogue.h"
#include "comm/result_codes.h"
#include "scripted_dialogue.h"

#include <cstdlib>

namespace {

// Each reply step may add a CR before its final LF for display.
constexpr std::size_t InfoCap = DialogueTextCap + 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TScriptedDialogue Input(Data, Size, "TfrmRadioSetupDlg");
    TRecorderRadioDialogue Dialogue(Input.Link);

    std::string Info, RadioId, ErrorText;
    int BaudCode = -12345;
    int Result = Dialogue.GetRecorderRadioSetup(Info, RadioId, BaudCode, ErrorText);
    Check(Result == rcOk || Result == rcTimeout || Result == rcIncorrectData);
    Check((Result == rcIncorrectData) == !ErrorText.empty());
    Check(Result != rcOk || BaudCode != -12345);
    Check(Info.size() <= DialogueTextCap && RadioId.size() <= DialogueTextCap);

    Result = Dialogue.SetRecorderRadioSetup(RadioId.empty() ? "00000001" : RadioId, Input.Scripted.Selector % 4 + 1);
    Check(Result == rcOk || Result == rcTimeout);

    Result = Dialogue.GetRecorderRadioInfo(Info);
    Check(Result == rcOk || Result == rcTimeout);
    Check(Info.size() <= InfoCap);

    int Value = 0;
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    if (DecimalInteger(Text, Value))
        Check(!Text.empty() && Text.find_first_not_of("+-0123456789") == std::string::npos);
    return 0;
}
