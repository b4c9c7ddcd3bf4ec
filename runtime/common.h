// Basic types and byte access shared by the whole port.
#pragma once

#include <cstdint>
#include <cstring>

typedef uint8_t u8;
typedef int8_t i8;
typedef uint16_t u16;
typedef int16_t i16;
typedef uint32_t u32;
typedef int32_t i32;
typedef uint64_t u64;
typedef int64_t i64;

// Host-order loads and stores at any alignment: game records place 32-bit fields at
// 2-byte offsets, which plain pointer access would make undefined.
inline u16 load_u16(const void* p) { u16 v; std::memcpy(&v, p, 2); return v; }
inline u32 load_u32(const void* p) { u32 v; std::memcpy(&v, p, 4); return v; }
inline u64 load_u64(const void* p) { u64 v; std::memcpy(&v, p, 8); return v; }
inline i16 load_i16(const void* p) { i16 v; std::memcpy(&v, p, 2); return v; }
inline i32 load_i32(const void* p) { i32 v; std::memcpy(&v, p, 4); return v; }
inline void store_u16(void* p, u16 v) { std::memcpy(p, &v, 2); }
inline void store_u32(void* p, u32 v) { std::memcpy(p, &v, 4); }

// Big-endian loads and stores, for data as it stands on the disc.
inline u16 load_be16(const void* p) {
    const u8* b = static_cast<const u8*>(p);
    return static_cast<u16>(b[0] << 8 | b[1]);
}
inline u32 load_be32(const void* p) {
    const u8* b = static_cast<const u8*>(p);
    return static_cast<u32>(b[0]) << 24 | static_cast<u32>(b[1]) << 16 | static_cast<u32>(b[2]) << 8 | b[3];
}
inline void store_be16(void* p, u16 v) {
    u8* b = static_cast<u8*>(p);
    b[0] = static_cast<u8>(v >> 8);
    b[1] = static_cast<u8>(v);
}
inline void store_be32(void* p, u32 v) {
    u8* b = static_cast<u8*>(p);
    b[0] = static_cast<u8>(v >> 24);
    b[1] = static_cast<u8>(v >> 16);
    b[2] = static_cast<u8>(v >> 8);
    b[3] = static_cast<u8>(v);
}
