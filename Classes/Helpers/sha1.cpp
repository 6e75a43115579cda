#include "Helpers/sha1.h"

#include <cstdint>
#include <cstring>

namespace sha1 {

namespace {

// Needs bits from 1 to 31: at 0 the right shift would be by 32, which is undefined for this type.
inline uint32_t rotateLeft(uint32_t value, int bits) {
    return (value << bits) | (value >> (32 - bits));
}

// One SHA-1 compression of the sixteen-word block `w` (the schedule is expanded in place).
void compress(uint32_t state[5], uint32_t w[80]) {
    // Only w[16] to w[79] are written here, so callers must refill the first sixteen words before
    // each call.
    for (int t = 16; t < 80; ++t) w[t] = rotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f, k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        uint32_t temp = rotateLeft(a, 5) + f + e + w[t] + k;
        e = d;
        d = c;
        c = rotateLeft(b, 30);
        b = a;
        a = temp;
    }
    // Adding to the incoming state, modulo 2^32, chains this block to the ones before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

}  // namespace

void calc(const void* data, int length, unsigned char* digest) {
    if (!digest) return;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (!bytes || length < 0) length = 0;

    uint32_t state[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    uint32_t w[80];

    // Every full 64-byte block, words read big-endian.
    int offset = 0;
    for (; length - offset >= 64; offset += 64) {
        for (int i = 0; i < 16; ++i) {
            const unsigned char* p = bytes + offset + 4 * i;
            w[i] = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
        }
        compress(state, w);
    }

    // The 0–63 remaining bytes, then 0x80.
    const int rest = length - offset;
    std::memset(w, 0, sizeof w);
    // Same big-endian packing as above: tail byte 5 lands in w[1], shifted left by 16.
    for (int i = 0; i < rest; ++i) w[i >> 2] |= uint32_t(bytes[offset + i]) << (24 - 8 * (i & 3));
    w[rest >> 2] |= 0x80u << (24 - 8 * (rest & 3));

    // No room for the 64-bit length after 55 bytes: this block goes alone.
    if (rest > 55) {
        compress(state, w);
        // Clears the marker and the expanded schedule, leaving only zeros and the length for the
        // last block.
        std::memset(w, 0, sizeof w);
    }

    // The length in bits, computed in 64 bits so that large inputs don't overflow.
    const uint64_t bits = uint64_t(length) * 8u;
    w[14] = uint32_t(bits >> 32);
    w[15] = uint32_t(bits);
    compress(state, w);

    for (int i = 0; i < 5; ++i) {
        digest[4 * i] = static_cast<unsigned char>(state[i] >> 24);
        digest[4 * i + 1] = static_cast<unsigned char>(state[i] >> 16);
        digest[4 * i + 2] = static_cast<unsigned char>(state[i] >> 8);
        digest[4 * i + 3] = static_cast<unsigned char>(state[i]);
    }
}

void toHexString(const unsigned char* digest, char* hexstring) {
    static const char kHex[] = "0123456789abcdef";
    if (!digest || !hexstring) return;
    for (int i = 0; i < 20; ++i) {
        // High nibble first: 0x3a gives "3", then "a".
        hexstring[2 * i] = kHex[digest[i] >> 4];
        hexstring[2 * i + 1] = kHex[digest[i] & 0x0f];
    }
    hexstring[40] = '\0';
}

}  // namespace sha1
