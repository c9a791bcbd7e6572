#include "records/reply_cursor.h"

#include <algorithm>
#include <bit>

namespace {

// Reads Width bytes most significant first; a field the payload does not hold reads as 0.
std::uint32_t ReadBigEndian(TReplyCursor& Cursor, int Width)
{
    std::uint32_t value = 0;
    if (Cursor.Remaining() < static_cast<std::size_t>(Width)) {
        Cursor.Overrun = true;
    } else {
        for (int i = 0; i < Width; ++i)
            value = (value << 8) | Cursor.Pos[i];
    }
    Cursor.Pos += Width;
    return value;
}

}  // namespace

void ReadFixedString(TReplyCursor& Cursor, int Length, std::string& Text)
{
    Text.clear();
    if (Length <= 0)
        return;
    const std::size_t available = std::min<std::size_t>(static_cast<std::size_t>(Length), Cursor.Remaining());
    for (std::size_t i = 0; i < available && Cursor.Pos[i] != 0; ++i)
        Text.push_back(static_cast<char>(Cursor.Pos[i]));
    Cursor.Pos += Length;
}

float ReadBESingle(TReplyCursor& Cursor)
{
    return std::bit_cast<float>(ReadBigEndian(Cursor, 4));
}

std::int32_t ReadBELongInt(TReplyCursor& Cursor)
{
    return static_cast<std::int32_t>(ReadBigEndian(Cursor, 4));
}

std::uint32_t ReadBELongWord(TReplyCursor& Cursor)
{
    return ReadBigEndian(Cursor, 4);
}

std::uint16_t ReadBEWord(TReplyCursor& Cursor)
{
    return static_cast<std::uint16_t>(ReadBigEndian(Cursor, 2));
}

std::uint8_t ReadByte(TReplyCursor& Cursor)
{
    return static_cast<std::uint8_t>(ReadBigEndian(Cursor, 1));
}

std::int8_t ReadShortInt(TReplyCursor& Cursor)
{
    return static_cast<std::int8_t>(ReadBigEndian(Cursor, 1));
}
