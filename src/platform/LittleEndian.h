#pragma once
// Little-endian numbers in byte buffers: how the program's files, records and module data store
// every number.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tolvar {

// The unsigned number of `bytes` bytes (1 to 8) at p.
inline uint64_t ReadLE(const uint8_t* p, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}
inline uint16_t ReadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t ReadLE32(const uint8_t* p) {
    if constexpr (std::endian::native == std::endian::little) {
        // One load where the machine's order is the file's (a checksum reads every word).
        uint32_t value;
        std::memcpy(&value, p, sizeof value);
        return value;
    } else {
        return static_cast<uint32_t>(ReadLE(p, 4));
    }
}

// Writes the low `bytes` bytes of value at p.
inline void WriteLE(uint8_t* p, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Appends the low `bytes` bytes of value to a byte string or vector.
template <class Bytes>
void AppendLE(Bytes& out, uint64_t value, int bytes) {
    // Put down in one insert rather than a byte at a time: records are built of these.
    typename Bytes::value_type le[8];
    for (int i = 0; i < bytes; ++i) le[i] = static_cast<typename Bytes::value_type>((value >> (8 * i)) & 0xFF);
    out.insert(out.end(), le, le + bytes);
}
template <class Bytes>
void AppendLE16(Bytes& out, uint16_t value) { AppendLE(out, value, 2); }
template <class Bytes>
void AppendLE32(Bytes& out, uint32_t value) { AppendLE(out, value, 4); }

}  // namespace tolvar
