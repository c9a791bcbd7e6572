/*
 * Maps a recorder action's result code to the box it ends with, a kind (information, warning or
 * error) and its text, with the variant's program titles filled in for code 10.
 */
#include "shell/result_messages.h"

std::optional<TResultMessage> ResultMessageFor(std::uint16_t Code, const TVariant& Variant)
{
    using K = TMessageKind;
    switch (Code) {
    case 0: return TResultMessage{K::Information, "Operation completed"};
    case 2: return TResultMessage{K::Error, "Timeout ERROR\rPlease check connection to recorder"};
    case 3: return TResultMessage{K::Error, "Incorrect data"};
    case 4: return TResultMessage{K::Error, "CRC receiving error"};
    case 5: return TResultMessage{K::Error, "CRC sending error"};
    case 7:
        return TResultMessage{K::Information, "This function is not supported with your recorder,\r"
                                              "please contact your KD300 supplier for further information"};
    case 8: return TResultMessage{K::Error, "Uuups, unknown command"};
    case 9: return TResultMessage{K::Information, "RTC timeout ERROR\rPlease check the power supply of the recorder"};
    // Code 10 is the only text built at run time: with Variant.Title "A" and OtherProgramTitle "B"
    // it reads "This recorder type is not supported by A,\rplease use B instead."
    case 10:
        return TResultMessage{K::Warning, "This recorder type is not supported by " + Variant.Title +
                                              ",\rplease use " + Variant.OtherProgramTitle + " instead."};
    case 99: return TResultMessage{K::Warning, "Function aborted"};
    // Codes 100 and 101 share one box.
    case 100:
    case 101: return TResultMessage{K::Warning, "No data available"};
    // Any code not listed, 1 and 6 among them, gives nullopt, and no box is shown for it.
    default: return std::nullopt;
    }
}
