/*
 * Checks the SHA-1 and MD5 helpers against fixed vectors and against OpenSSL's digests. Small
 * wrappers turn each of the three implementations into a function from a byte string to lower-case
 * hex, so results compare as plain strings. SHA-1 writes into buffers that the caller supplies,
 * while MD5 returns a heap array that the caller must free with delete[], mostly left here to
 * unique_ptr<char[]>. Generated inputs come from fixed seeds, so a failing case returns with the
 * same bytes when the same build runs again.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "Helpers/MD5.h"
#include "Helpers/sha1.h"

namespace {

// Passing the size means that zero bytes inside the input are hashed too. Twenty digest bytes give
// 40 hex digits, and the terminator makes 41.
std::string sha1Hex(const std::string& bytes) {
    unsigned char digest[20];
    sha1::calc(bytes.data(), static_cast<int>(bytes.size()), digest);
    char hex[41];
    sha1::toHexString(digest, hex);
    return hex;
}

// The returned string is a copy, made before the unique_ptr frees the array.
std::string md5Hex(const std::string& bytes) {
    std::unique_ptr<char[]> hex(MD5::md5(bytes.data(), static_cast<unsigned>(bytes.size())));
    return hex.get();
}

// The reference digest from OpenSSL, as lower-case hex.
std::string opensslHex(const EVP_MD* type, const std::string& bytes) {
    // Room for the longest digest OpenSSL has; EVP_Digest then reports the real size, 16 for MD5
    // and 20 for SHA-1, and the loop stops there.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest, &size, type, nullptr), 1);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: 0xa9 becomes "a" and then "9".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

// Bytes that cover every value, including those at and above 0x80.
std::string patternBytes(size_t length, unsigned seed) {
    // The generator is local, so the bytes depend on nothing but length and seed, not on earlier
    // calls.
    std::mt19937 rng(seed);
    std::string bytes(length, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xff);
    return bytes;
}

}  // namespace

// Usage example: the cache-file name of a downloaded picture and a request signature.
TEST(Digest, NamesACacheFileAndSignsABody) {
    char* name = MD5::md5("https://example.com/avatar.jpg");
    EXPECT_EQ(std::strlen(name), 32u);
    EXPECT_EQ(std::string(name), opensslHex(EVP_md5(), "https://example.com/avatar.jpg"));
    // The checks above are EXPECTs, which do not leave the test, so the array is freed even when
    // one fails.
    delete[] name;

    std::string signed_ = std::string("{\"score\":10}") + "signature-text";
    unsigned char digest[20];
    sha1::calc(signed_.data(), static_cast<int>(signed_.size()), digest);
    char hex[41];
    sha1::toHexString(digest, hex);
    EXPECT_EQ(std::string(hex), opensslHex(EVP_sha1(), signed_));
}

TEST(Digest, Sha1PublishedVectors) {
    // FIPS 180-1 appendices A and B, and the empty message.
    EXPECT_EQ(sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // A million bytes are exactly 15625 blocks of 64, so the padding falls into a block of its
    // own.
    EXPECT_EQ(sha1Hex(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(Digest, Md5PublishedVectors) {
    // RFC 1321 appendix A.5.
    const std::pair<const char*, const char*> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.first);
        // Each vector goes through both forms: this one has to find the end of the text itself,
        // md5Hex passes the length.
        std::unique_ptr<char[]> fromText(MD5::md5(v.first));
        EXPECT_STREQ(fromText.get(), v.second);
        EXPECT_EQ(md5Hex(v.first), v.second);
    }
}

TEST(Digest, PaddingBoundariesMatchOpenSsl) {
    // 55 bytes fit with their padding in one block, 56–63 need a second, 64 is a full block.
    const size_t lengths[] = {0, 1, 54, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129};
    for (size_t length : lengths) {
        SCOPED_TRACE(length);
        std::string bytes = patternBytes(length, static_cast<unsigned>(length) + 1);
        EXPECT_EQ(sha1Hex(bytes), opensslHex(EVP_sha1(), bytes));
        EXPECT_EQ(md5Hex(bytes), opensslHex(EVP_md5(), bytes));
    }
}

TEST(Digest, RandomInputsMatchOpenSsl) {
    std::mt19937 rng(20240601);
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 0 to 2999, so inputs span up to 47 blocks with padding.
        std::string bytes = patternBytes(rng() % 3000, rng());
        SCOPED_TRACE(bytes.size());
        // ASSERT ends the test at the first mismatch, so a broken digest does not report hundreds
        // of failures.
        ASSERT_EQ(sha1Hex(bytes), opensslHex(EVP_sha1(), bytes));
        ASSERT_EQ(md5Hex(bytes), opensslHex(EVP_md5(), bytes));
    }
}

TEST(Digest, HighBytesHashAsUnsigned) {
    // Where char is signed, 0xff is -1; widened without a step through unsigned char it would
    // become 0xffffffff and spill into the neighbouring bytes of a word.
    const std::string high(100, '\xff');
    EXPECT_EQ(sha1Hex(high), opensslHex(EVP_sha1(), high));
    EXPECT_EQ(md5Hex(high), opensslHex(EVP_md5(), high));
    const std::string utf8 = "Zoë 日本";
    std::unique_ptr<char[]> fromText(MD5::md5(utf8.c_str()));
    EXPECT_EQ(std::string(fromText.get()), opensslHex(EVP_md5(), utf8));
}

TEST(Digest, HexTextsHaveExactLengthAndStayInTheirBuffers) {
    unsigned char digest[20];
    std::memset(digest, 0xff, sizeof digest);
    // 41 bytes for the text and 7 guard bytes, which must still be 'X' after the call.
    char hex[48];
    std::memset(hex, 'X', sizeof hex);
    sha1::toHexString(digest, hex);
    EXPECT_EQ(std::string(hex), std::string(40, 'f'));
    EXPECT_EQ(hex[40], '\0');
    EXPECT_EQ(std::string(hex + 41, 7), "XXXXXXX");

    // A digest byte below 0x10 keeps its leading zero.
    std::memset(digest, 0x0a, sizeof digest);
    sha1::toHexString(digest, hex);
    EXPECT_EQ(std::string(hex, 4), "0a0a");

    std::unique_ptr<char[]> md5(MD5::md5(""));
    EXPECT_EQ(std::strlen(md5.get()), 32u);
    EXPECT_EQ(md5[32], '\0');
    // strchr also matches a zero byte, so it is the length check above that catches a text that
    // ends early.
    for (int i = 0; i < 32; ++i) EXPECT_TRUE(std::strchr("0123456789abcdef", md5[i])) << md5[i];
}

TEST(Digest, BadArgumentsHashTheEmptyMessage) {
    unsigned char digest[20];
    char hex[41];
    // A negative length counts as zero, so the text is ignored; a null pointer gives the same
    // digest even with a length of 10.
    sha1::calc("ignored", -5, digest);
    sha1::toHexString(digest, hex);
    EXPECT_STREQ(hex, "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    sha1::calc(nullptr, 10, digest);
    sha1::toHexString(digest, hex);
    EXPECT_STREQ(hex, "da39a3ee5e6b4b0d3255bfef95601890afd80709");

    // The casts pick the overload, so that the text form and the data form each meet a null
    // pointer.
    std::unique_ptr<char[]> nullText(MD5::md5(static_cast<const char*>(nullptr)));
    EXPECT_STREQ(nullText.get(), "d41d8cd98f00b204e9800998ecf8427e");
    std::unique_ptr<char[]> nullData(MD5::md5(static_cast<const void*>(nullptr), 10));
    EXPECT_STREQ(nullData.get(), "d41d8cd98f00b204e9800998ecf8427e");
}
