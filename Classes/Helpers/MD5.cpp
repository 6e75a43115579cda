/*
 * Computes an MD5 digest and returns it as 32 lower-case hex digits. Both public overloads go
 * through hexOf, which takes a local Context through init, update and finish in that order. update
 * hands full 64-byte blocks to transform and buffers the remainder; finish pads through update and
 * then writes out the state. Calls share no mutable data.
 */
#include "Helpers/MD5.h"

#include <cstdint>
#include <cstring>

namespace {

// The RFC 1321 context: four state words, the bit count (low word first) and the input buffer.
struct Context {
    uint32_t state[4];
    uint32_t count[2];
    unsigned char buffer[64];
};

// n must be 1 to 31, as a shift by 32 is undefined; the table below holds 4 to 23.
inline uint32_t rotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Per-step shift amounts and sine-derived constants of the four rounds.
const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

void transform(uint32_t state[4], const unsigned char block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        // Words are read low byte first whatever the machine's byte order: bytes 01 02 03 04 give
        // 0x04030201.
        x[i] = uint32_t(block[4 * i]) | (uint32_t(block[4 * i + 1]) << 8) |
               (uint32_t(block[4 * i + 2]) << 16) | (uint32_t(block[4 * i + 3]) << 24);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            // The mask keeps the word index in 0 to 15: step 16 reads word 81 & 15 = 1, step 17
            // word 86 & 15 = 6.
            g = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        uint32_t rotated = b + rotateLeft(a + f + kSine[i] + x[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = rotated;
    }
    // Adding to the old state chains the blocks, so their order affects the digest.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void init(Context& ctx) {
    ctx.state[0] = 0x67452301u;
    ctx.state[1] = 0xefcdab89u;
    ctx.state[2] = 0x98badcfeu;
    ctx.state[3] = 0x10325476u;
    ctx.count[0] = ctx.count[1] = 0;
}

void update(Context& ctx, const unsigned char* input, unsigned length) {
    // Bytes already waiting in the buffer: after 70 bytes the count is 560 bits, and 70 & 63 = 6.
    unsigned index = (ctx.count[0] >> 3) & 0x3f;
    // The bit count is 64 bits in two words: carry into the high word.
    uint32_t bitsLow = uint32_t(length) << 3;
    // An unsigned sum smaller than the added value has wrapped, which signals the carry.
    if ((ctx.count[0] += bitsLow) < bitsLow) ++ctx.count[1];
    // Adds the top three bits of the length, which the shift by 3 pushed out of the low word.
    ctx.count[1] += uint32_t(length) >> 29;

    unsigned partLength = 64 - index;
    unsigned i = 0;
    if (length >= partLength) {
        std::memcpy(&ctx.buffer[index], input, partLength);
        transform(ctx.state, ctx.buffer);
        for (i = partLength; i + 63 < length; i += 64) transform(ctx.state, &input[i]);
        index = 0;
    }
    // Keeps the tail for the next call; i is 0 when the input did not fill the buffer.
    if (length > i) std::memcpy(&ctx.buffer[index], &input[i], length - i);
}

void finish(Context& ctx, unsigned char digest[16]) {
    unsigned char bits[8];
    // The length must be saved before padding, because update also counts the padding bytes.
    for (int i = 0; i < 8; ++i) bits[i] = static_cast<unsigned char>(ctx.count[i >> 2] >> (8 * (i & 3)));
    static const unsigned char kPadding[64] = {0x80};
    unsigned index = (ctx.count[0] >> 3) & 0x3f;
    // Padding ends 8 bytes short of a block boundary, leaving room for the length. With 3 bytes
    // buffered it adds 53; with 60 it adds 60, reaching 120 in a second block. The largest value,
    // 64 at index 56, matches the size of kPadding.
    unsigned padLength = index < 56 ? 56 - index : 120 - index;
    update(ctx, kPadding, padLength);
    update(ctx, bits, 8);
    for (int i = 0; i < 16; ++i) digest[i] = static_cast<unsigned char>(ctx.state[i >> 2] >> (8 * (i & 3)));
}

// Zeroes memory in a way the compiler may not drop as a dead store.
void wipe(void* p, std::size_t size) {
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(p);
    while (size--) *bytes++ = 0;
}

char* hexOf(const void* data, unsigned length) {
    // The 33 bytes start as zero, so the last one ends the string. The caller owns the array and
    // must free it with delete[].
    char* result = new char[33]();
    Context ctx;
    init(ctx);
    // Null or empty input skips this step and yields the digest of an empty message.
    if (data && length > 0) update(ctx, static_cast<const unsigned char*>(data), length);
    unsigned char digest[16];
    finish(ctx, digest);
    wipe(&ctx, sizeof ctx);
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        // High half first: byte 0xd4 becomes "d4".
        result[2 * i] = kHex[digest[i] >> 4];
        result[2 * i + 1] = kHex[digest[i] & 0x0f];
    }
    return result;
}

}  // namespace

char* MD5::md5(const char* text) {
    // Stops at the first zero byte; data that may contain zeros needs the overload with a length.
    return hexOf(text, text ? static_cast<unsigned>(std::strlen(text)) : 0u);
}

char* MD5::md5(const void* data, unsigned length) { return hexOf(data, length); }
