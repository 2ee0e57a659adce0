/*
 * Folds each byte into the high half of a 16-bit register, then shifts it out bit by bit, with no
 * lookup table.
 */
#include "core/data/Crc16.h"

std::uint16_t Crc16(const void* Data, std::size_t Len) {
    auto bytes = static_cast<const std::uint8_t*>(Data);
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < Len; ++i) {
        crc ^= static_cast<std::uint16_t>(bytes[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : static_cast<std::uint16_t>(crc << 1);
    }
    return crc;
}
