/*
 * Runs the text dialogues with the radio module over a TTextLink. Each call enters configuration
 * mode, sends "#V" commands and waits until the reply text meets a predicate (a fixed text, or a
 * minimum length). The first failed step ends the dialogue with its code.
 */
#include "comm/radio_dialogue.h"

#include "comm/result_codes.h"
#include "records/shown_bytes.h"

#include <charconv>

namespace {

// The wait limit passed with every exchange of these dialogues.
constexpr int WaitLimit = 50;
const std::string Enter = "<KD-300_config>\r\n";
const std::string Leave = "<\\KD-300_config>\r\n";
const char* const Banner = "--  KD-300 in config mode  --";
const char* const Identification = "ZANTU KD-300 MSP430F149 SW V";

// True once Text holds Count characters past From: AtLeast(40, 2) waits for 42 characters.
// GetRecorderRadioInfo passes the length so far because its replies gather in one text.
std::function<bool(const std::string&)> AtLeast(std::size_t From, std::size_t Count)
{
    return [From, Count](const std::string& Text) { return Text.size() >= From + Count; };
}

// A reply line ending in a bare LF ends in CR LF for display.
void LineEndForDisplay(std::string& Info)
{
    // Only the final line end is touched: "ab\n" becomes "ab\r\n", "\n" alone becomes "\r\n",
    // "ab\r\n" stays.
    if (!Info.empty() && Info.back() == '\n' && (Info.size() < 2 || Info[Info.size() - 2] != '\r'))
        Info.insert(Info.size() - 1, 1, '\r');
}

}  // namespace

const char* const RadioBaudRates[4] = {"115200", "230400", "460800", "921600"};

std::string WithoutFinalLineFeed(std::string Text)
{
    // Only the LF goes; a CR before it stays in the text.
    if (!Text.empty() && Text.back() == '\n')
        Text.pop_back();
    return Text;
}

bool DecimalInteger(const std::string& Text, int& Value)
{
    const char* Begin = Text.data();
    const char* End = Text.data() + Text.size();
    // from_chars takes a '-' but not a '+', so a leading '+' is skipped here; "+" alone still
    // fails.
    if (Begin != End && *Begin == '+')
        ++Begin;
    auto [Ptr, Ec] = std::from_chars(Begin, End, Value);
    // Empty text, trailing characters and values beyond int give false: "12" is 12, while "12 "
    // and "99999999999" fail.
    return Begin != End && Ec == std::errc() && Ptr == End;
}

int TRecorderRadioDialogue::GetRecorderRadioSetup(std::string& Info, std::string& RadioId, int& BaudCode,
                                                  std::string& ErrorText)
{
    ErrorText.clear();
    FLink.Trace("> " + FLink.Owner() + ".GetRecorderRadioSetup");
    const auto Close = [&](int Result) {
        FLink.Trace("< " + FLink.Owner() + ".GetRecorderRadioSetup");
        return Result;
    };
    std::string Text;
    // The module must answer with its banner before any "#V" command.
    if (!FLink.Exchange(Enter, Text, Contains(Banner), WaitLimit))
        return rcTimeout;
    Text.clear();
    if (!FLink.Exchange("#V00\r\n", Text, Contains(Identification), WaitLimit))
        return rcTimeout;
    Info = WithoutFinalLineFeed(Text);
    Text.clear();
    if (!FLink.Exchange("#V95\r\n", Text, AtLeast(0, 2), WaitLimit))
        return Close(rcTimeout);
    const std::string Code = WithoutFinalLineFeed(Text);
    // A reply that is no integer ends the dialogue here, before Leave is sent.
    if (!DecimalInteger(Code, BaudCode)) {
        ErrorText = QuotedBytes(Code) + " is not a valid integer value";
        return rcIncorrectData;
    }
    Text.clear();
    // The Radio-ID reply needs at least eight characters.
    if (!FLink.Exchange("#V97\r\n", Text, AtLeast(0, 8), WaitLimit))
        return Close(rcTimeout);
    RadioId = WithoutFinalLineFeed(Text);
    if (!FLink.Exchange(Leave, Text, Contains("mode"), WaitLimit))
        return Close(rcTimeout);
    return Close(Text.empty() ? rcTimeout : rcOk);
}

int TRecorderRadioDialogue::SetRecorderRadioSetup(const std::string& RadioId, int BaudCode)
{
    FLink.Trace("> " + FLink.Owner() + ".SetRecorderRadioSetup");
    const auto Close = [&](int Result) {
        FLink.Trace("< " + FLink.Owner() + ".SetRecorderRadioSetup");
        return Result;
    };
    std::string Text;
    if (!FLink.Exchange(Enter, Text, Contains(Banner), WaitLimit))
        return rcTimeout;
    Text.clear();
    // The module echoes each write command in lower case, and the wait looks for that echo.
    if (!FLink.Exchange("#V96" + std::to_string(BaudCode) + "\r\n", Text, Contains("#v96"), WaitLimit))
        return Close(rcTimeout);
    Text.clear();
    if (!FLink.Exchange("#V99" + RadioId + "\r\n", Text, Contains("#v99"), WaitLimit))
        return Close(rcTimeout);
    return Close(Text.empty() ? rcTimeout : rcOk);
}

int TRecorderRadioDialogue::GetRecorderRadioInfo(std::string& Info)
{
    Info.clear();
    FLink.Trace("> " + FLink.Owner() + ".GetRecorderRadioInfo");
    const auto Close = [&](int Result) {
        FLink.Trace("< " + FLink.Owner() + ".GetRecorderRadioInfo");
        return Result;
    };
    // Each reply is appended to Info, so every later wait counts only the characters after the
    // text so far.
    if (!FLink.Exchange(Enter, Info, Contains(Banner), WaitLimit))
        return rcTimeout;
    LineEndForDisplay(Info);
    if (!FLink.Exchange("#V00\r\n", Info, Contains(Identification), WaitLimit))
        return rcTimeout;
    LineEndForDisplay(Info);
    std::size_t From = Info.size();
    if (!FLink.Exchange("#V95\r\n", Info, AtLeast(From, 2), WaitLimit))
        return Close(rcTimeout);
    LineEndForDisplay(Info);
    From = Info.size();
    if (!FLink.Exchange("#V97\r\n", Info, AtLeast(From, 8), WaitLimit))
        return Close(rcTimeout);
    LineEndForDisplay(Info);
    // The result of the leave is not checked; any gathered text makes the read a success.
    FLink.SendPauseWait(Leave, 300, Info, Contains("mode"), WaitLimit);  // a failed leave does not end the read
    return Close(Info.empty() ? rcTimeout : rcOk);
}
