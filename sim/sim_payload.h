#pragma once
// Writers of the recorder's reply payloads: big-endian numbers and zero-filled text fields.
#include "records/kddata_codec.h"

#include <bit>
#include <cstdint>
#include <string>

inline void PutByte(TBytes& Out, std::uint8_t Value) { Out.push_back(Value); }
inline void PutWord(TBytes& Out, std::uint16_t Value)
{
    Out.push_back(static_cast<std::uint8_t>(Value >> 8));
    Out.push_back(static_cast<std::uint8_t>(Value));
}
inline void PutLong(TBytes& Out, std::uint32_t Value)
{
    PutWord(Out, static_cast<std::uint16_t>(Value >> 16));
    PutWord(Out, static_cast<std::uint16_t>(Value));
}
inline void PutSingle(TBytes& Out, float Value) { PutLong(Out, std::bit_cast<std::uint32_t>(Value)); }
// A text field of Width bytes, zero-filled behind the text (a full field has no zero byte).
inline void PutText(TBytes& Out, const std::string& Text, std::size_t Width)
{
    for (std::size_t i = 0; i < Width; ++i)
        Out.push_back(i < Text.size() ? static_cast<std::uint8_t>(Text[i]) : 0);
}
