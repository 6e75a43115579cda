#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

/// Standard Base64 (RFC 4648, alphabet "A–Z a–z 0–9 + /", "=" padding) of `size` bytes at `data`.
std::string base64Encode(const unsigned char* data, std::size_t size);
/// Base64 of the bytes of `data`.
std::string base64Encode(const std::string& data);

/// Decodes padded RFC 4648 Base64 into `out`. Returns false and leaves `out` empty on any bad
/// input: a length that is not a multiple of 4, a character outside the alphabet (whitespace
/// included), misplaced "=", or non-zero bits in the last character before the padding.
bool base64Decode(const std::string& text, std::vector<unsigned char>& out);
/// Same as above, decoding into a byte string.
bool base64Decode(const std::string& text, std::string& out);

}  // namespace engine
