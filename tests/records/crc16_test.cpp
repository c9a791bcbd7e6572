/*
 * Checks CalcCrc16 in its returning form and in its form that writes into a caller's variable,
 * against one table that includes the CRC-16/ARC check value.
 */
#include "records/crc16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

TEST(CalcCrc16, CheckValueAndCommands)
{
    struct Case {
        std::string Data;
        std::uint16_t Crc;
    } cases[] = {
        {"", 0x0000},
        {std::string(1, '\0'), 0x0000},  // init 0: zero bytes do not move it
        {"A", 0x30C0},
        {"123456789", 0xBB3D},  // CRC-16/ARC check value
        {"KDX", 0xEC42},
        {"KDxp", 0x1574},
        {"BODP012", 0x7E19},
    };
    for (const auto& c : cases) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(c.Data.data());
        EXPECT_EQ(CalcCrc16(data, c.Data.size()), c.Crc) << c.Data;
        std::uint16_t crc = 0xFFFF;  // overwritten, not continued
        // Both forms must agree on every entry; this one is given the length cast to 16 bits.
        CalcCrc16(data, static_cast<std::uint16_t>(c.Data.size()), crc);
        EXPECT_EQ(crc, c.Crc) << c.Data;
    }
}
