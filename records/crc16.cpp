/*
 * Computes a table-driven CRC-16 over a byte buffer. A 256-entry table, built at compile time,
 * holds the effect of eight shift-and-xor steps for each byte value, so the checksum loop needs
 * only one lookup per byte.
 */
#include "records/crc16.h"

#include <array>

namespace {

constexpr std::array<std::uint16_t, 256> MakeCrcTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned n = 0; n < 256; ++n) {
        std::uint16_t c = static_cast<std::uint16_t>(n);
        // Each entry is the register after byte n is shifted through eight bit steps, with the
        // reflected polynomial xored in whenever a one bit drops out.
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? static_cast<std::uint16_t>((c >> 1) ^ 0xA001) : static_cast<std::uint16_t>(c >> 1);
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> CrcTable = MakeCrcTable();

}  // namespace

void CalcCrc16(const std::uint8_t* Data, std::uint16_t Length, std::uint16_t& Crc)
{
    Crc = CalcCrc16(Data, static_cast<std::size_t>(Length));
}

std::uint16_t CalcCrc16(const std::uint8_t* Data, std::size_t Length)
{
    // The register starts at 0 and gets no final XOR, so an empty buffer returns 0 unchanged.
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < Length; ++i)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ CrcTable[(crc ^ Data[i]) & 0xFF]);
    return crc;
}
