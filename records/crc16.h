#pragma once
// The frame checksum of the recorder protocol: CRC-16/ARC (reflected 0xA001, init 0, no final XOR).
#include <cstddef>
#include <cstdint>

// Length 0 gives 0.
void CalcCrc16(const std::uint8_t* Data, std::uint16_t Length, std::uint16_t& Crc);
std::uint16_t CalcCrc16(const std::uint8_t* Data, std::size_t Length);
