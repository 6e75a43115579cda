#pragma once

#include <string>

namespace host {

/// Conversions between UTF-8 (the engine's text) and UTF-16 (Java's String).
///
/// Java's own "modified UTF-8" (NewStringUTF, GetStringUTFChars) writes a character outside
/// the Basic Multilingual Plane as two 3-byte surrogates and NUL as two bytes, so standard
/// UTF-8 must not cross JNI in that form; the bridge converts through UTF-16 instead.
class TextCodec {
public:
    /// UTF-8 to UTF-16. Every malformed byte (bad lead or continuation byte, overlong form,
    /// encoded surrogate, value beyond U+10FFFF, truncated sequence) becomes U+FFFD.
    static std::u16string utf8ToUtf16(const std::string& utf8);
    /// UTF-16 to UTF-8; surrogate pairs become one 4-byte sequence, a lone surrogate U+FFFD.
    static std::string utf16ToUtf8(const std::u16string& utf16);
};

}  // namespace host
