// A libFuzzer mutator that repairs PNG chunk checksums after each mutation, so that mutated
// pictures reach the decoder instead of stopping at the first checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace trelvo::fuzz {

inline uint32_t crc32(const uint8_t* bytes, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline uint32_t read_be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline void write_be32(uint8_t* p, uint32_t n) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(n >> (24 - 8 * i));
}

/// Rewrites the checksum of every whole chunk after the PNG signature; other data is left.
inline void fix_png_crcs(uint8_t* data, size_t size) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(data, signature, 8) != 0) return;
    size_t at = 8;
    while (size - at >= 12) {
        const uint32_t length = read_be32(data + at);
        if (length > size - at - 12) return;
        write_be32(data + at + 8 + length, crc32(data + at + 4, length + 4));
        at += 12 + length;
    }
}

}  // namespace trelvo::fuzz

#define TRELVO_PNG_CRC_MUTATOR                                                             \
    extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, \
                                              unsigned int /*seed*/) {                     \
        const size_t mutated = LLVMFuzzerMutate(data, size, max_size);                     \
        trelvo::fuzz::fix_png_crcs(data, mutated);                                         \
        return mutated;                                                                    \
    }
