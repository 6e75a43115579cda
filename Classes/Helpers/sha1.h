#pragma once

/// One-shot SHA-1 (FIPS 180-1): signs the versus results and checks the level file.
namespace sha1 {

/// Writes the 20-byte SHA-1 digest of `length` bytes at `data` into `digest` (room for 20 bytes).
/// A negative length or a null `data` hashes the empty message.
void calc(const void* data, int length, unsigned char* digest);

/// Writes the 20-byte `digest` as 40 lower-case hex digits and a NUL into `hexstring`
/// (room for 41 bytes).
void toHexString(const unsigned char* digest, char* hexstring);

}  // namespace sha1
