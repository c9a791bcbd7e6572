#pragma once
// The fuzz input as the replies to a text dialogue with the radio dongle or a recorder's radio
// module: a NUL byte stands for a pause between two replies.
#include "comm/dongle_dialogue.h"
#include "scripted_device.h"

#include <string>

struct TScriptedDialogue {
    TScriptedLink Scripted;
    TTextLink Link;

    TScriptedDialogue(const std::uint8_t* Data, std::size_t Size, std::string Owner)
        : Scripted(Data, Size, true), Link(Scripted.Device, std::move(Owner))
    {
    }
};
