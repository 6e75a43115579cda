/*
 * Converts between bytes and Base64 text, turning three bytes into four characters and back
 * through a 24-bit group. Both decode overloads run the same template, so vector and string
 * results obey the same checks. Decoding builds a local buffer and swaps it into the output only
 * after the whole text has passed.
 */
#include "engine/base/Base64.h"

namespace engine {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of an alphabet character, -1 for anything else.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

template <typename Bytes>
bool decodeInto(const std::string& text, Bytes& out) {
    out.clear();
    if (text.size() % 4 != 0) return false;
    Bytes decoded;
    // An upper bound: padding shortens the result by one or two bytes.
    decoded.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int padding = 0;
        if (last) {
            // Only the last group may carry padding; an "=" anywhere else reaches `sextet` and is
            // rejected there.
            if (text[i + 3] == '=') padding = text[i + 2] == '=' ? 2 : 1;
        }
        int v[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4 - padding; ++k) {
            v[k] = sextet(text[i + k]);
            if (v[k] < 0) return false;
        }
        // Padding must be exactly the trailing "=" of the last group, and the bits it hides zero.
        if (padding == 2 && (v[1] & 0x0f) != 0) return false;
        if (padding == 1 && (v[2] & 0x03) != 0) return false;
        // Padded places stay 0 here. "TWFu" gives 19, 22, 5, 46, which pack to 0x4D616E, the bytes
        // of "Man".
        const unsigned int group = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        decoded.push_back(static_cast<unsigned char>(group >> 16));
        if (padding < 2) decoded.push_back(static_cast<unsigned char>((group >> 8) & 0xff));
        if (padding < 1) decoded.push_back(static_cast<unsigned char>(group & 0xff));
    }
    out.swap(decoded);
    return true;
}

}  // namespace

std::string base64Encode(const unsigned char* data, std::size_t size) {
    std::string out;
    // Null data encodes to an empty string whatever `size` says.
    if (!data) return out;
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const unsigned int group = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += kAlphabet[(group >> 18) & 0x3f];
        out += kAlphabet[(group >> 12) & 0x3f];
        out += kAlphabet[(group >> 6) & 0x3f];
        out += kAlphabet[group & 0x3f];
    }
    // One or two bytes may remain. A lone "M" (0x4D) becomes the group 0x4D0000, sextets 19 and
    // 16, so "TQ==".
    const std::size_t rest = size - i;
    if (rest > 0) {
        unsigned int group = data[i] << 16;
        if (rest == 2) group |= data[i + 1] << 8;
        out += kAlphabet[(group >> 18) & 0x3f];
        out += kAlphabet[(group >> 12) & 0x3f];
        out += rest == 2 ? kAlphabet[(group >> 6) & 0x3f] : '=';
        out += '=';
    }
    return out;
}

std::string base64Encode(const std::string& data) {
    return base64Encode(reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

bool base64Decode(const std::string& text, std::vector<unsigned char>& out) {
    return decodeInto(text, out);
}

// `text` and `out` must be different strings, because `out` is cleared before `text` is read.
bool base64Decode(const std::string& text, std::string& out) { return decodeInto(text, out); }

}  // namespace engine
