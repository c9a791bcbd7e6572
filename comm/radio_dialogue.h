#pragma once
// The plain-text configuration dialogue with the recorder's radio module: enter its configuration
// mode, read or write the baud-rate code ("#V95"/"#V96") and the Radio-ID ("#V97"/"#V99"), leave it.
#include "comm/dongle_dialogue.h"

#include <string>

// Baud rates of the codes 1 to 4.
extern const char* const RadioBaudRates[4];

class TRecorderRadioDialogue {
public:
    explicit TRecorderRadioDialogue(TTextLink& Link) : FLink(Link) {}

    // Result 0 or 2; 3 when the baud-rate reply is not a decimal number, with ErrorText saying so
    // (the dialogue ends there, as after any failure).
    int GetRecorderRadioSetup(std::string& Info, std::string& RadioId, int& BaudCode, std::string& ErrorText);
    // Leaves the module in configuration mode.
    int SetRecorderRadioSetup(const std::string& RadioId, int BaudCode);
    // The whole read dialogue as one text, every reply line ended by CR LF.
    int GetRecorderRadioInfo(std::string& Info);

private:
    TTextLink& FLink;
};

// Text without one final line feed.
std::string WithoutFinalLineFeed(std::string Text);
// The whole text as a decimal integer (an optional sign, digits); false otherwise.
bool DecimalInteger(const std::string& Text, int& Value);
