#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// CRC-16 as label printers check their compressed graphics (the XMODEM
// variant): start 0, polynomial 0x1021, high bit first, no final XOR.
// Crc16("123456789") is 0x31C3; no bytes give 0.
std::uint16_t Crc16(const void* Data, std::size_t Len);
inline std::uint16_t Crc16(std::string_view Data) { return Crc16(Data.data(), Data.size()); }
