#pragma once

/// One-shot MD5 (RFC 1321): names the cache files of downloaded pictures.
class MD5 {
public:
    /// A new 33-byte zero-filled buffer holding the 32 lower-case hex digits of the MD5 of the
    /// text's bytes (up to its NUL) and a NUL. The caller owns it and releases it with delete[].
    /// A null text hashes the empty message.
    static char* md5(const char* text);
    /// As above, for `length` bytes at `data` (a null `data` hashes the empty message).
    static char* md5(const void* data, unsigned length);
};
