// Little-endian fields of the instrument's wire blocks.
#pragma once

#include <cstdint>
#include <cstring>

// Writes the low byte first whatever the host's byte order: 0x1234 is stored as 0x34, 0x12.
inline void putU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Stores the float's bit pattern unchanged, so a value read back through getF32 is the same value.
inline void putF32(std::uint8_t* p, float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    putU32(p, u);
}
inline std::uint16_t getU16(const std::uint8_t* p) {
    // Both bytes are promoted to int before the shift, so the high byte is kept until the cast.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t getU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// The four bytes are read as an unsigned word and reinterpreted as two's complement: FF FF FF FF
// gives -1.
inline std::int32_t getI32(const std::uint8_t* p) { return static_cast<std::int32_t>(getU32(p)); }
inline float getF32(const std::uint8_t* p) {
    std::uint32_t u = getU32(p);
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}
