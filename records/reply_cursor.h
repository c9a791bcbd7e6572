#pragma once
// Reading a recorder's reply payload: big-endian numbers and fixed-width texts.
#include <cstddef>
#include <cstdint>
#include <string>

// A moving read position in a reply payload. The readers never go past End: a numeric field that the
// payload does not hold reads as 0 and sets Overrun (the caller turns that into "incorrect data"); a
// text field reads as far as the payload goes. The cursor advances by the field width either way.
struct TReplyCursor {
    const std::uint8_t* Pos = nullptr;
    const std::uint8_t* End = nullptr;
    bool Overrun = false;

    TReplyCursor() = default;
    TReplyCursor(const std::uint8_t* Begin, std::size_t Length) : Pos(Begin), End(Begin + Length) {}
    std::size_t Remaining() const { return Pos < End ? static_cast<std::size_t>(End - Pos) : 0; }
};

// Takes up to Length bytes, stopping after the first zero byte (not appended).
void ReadFixedString(TReplyCursor& Cursor, int Length, std::string& Text);
float ReadBESingle(TReplyCursor& Cursor);
std::int32_t ReadBELongInt(TReplyCursor& Cursor);
std::uint32_t ReadBELongWord(TReplyCursor& Cursor);
std::uint16_t ReadBEWord(TReplyCursor& Cursor);
std::uint8_t ReadByte(TReplyCursor& Cursor);
std::int8_t ReadShortInt(TReplyCursor& Cursor);
