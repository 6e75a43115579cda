/*
 * Pins down the Base64 codec with known pairs in both directions, round trips over many lengths
 * and the full range of byte values, and malformed text. The decoder is tried with both kinds of
 * output, string and byte vector. It must replace what they held, and leave them empty on failure,
 * which is why they start out filled in some tests.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/base/Base64.h"

using namespace engine;

TEST(Base64, RfcTestVectorsEncodeAndDecode) {
    // RFC 4648 section 10.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.first);
        EXPECT_EQ(base64Encode(std::string(v.first)), v.second);
        std::string decoded = "stale";
        EXPECT_TRUE(base64Decode(v.second, decoded));
        EXPECT_EQ(decoded, v.first);
    }
}

TEST(Base64, EveryByteValueAndLengthRoundTrips) {
    std::mt19937 rng(7);
    // Lengths 0 to 69 take in full groups and both kinds of padding; the fixed seed gives the same
    // bytes on each run.
    for (size_t length = 0; length < 70; ++length) {
        std::vector<unsigned char> bytes(length);
        for (auto& b : bytes) b = static_cast<unsigned char>(rng());
        std::string text = base64Encode(bytes.data(), bytes.size());
        // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
        std::vector<unsigned char> back;
        ASSERT_TRUE(base64Decode(text, back)) << text;
        EXPECT_EQ(back, bytes);
    }
    std::vector<unsigned char> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
    std::string text = base64Encode(all.data(), all.size());
    // 256 = 85 * 3 + 1, so the last group is the lone byte 0xFF, written /w==, and the one before
    // it is 0xFC 0xFD 0xFE, written /P3+.
    EXPECT_EQ(text.substr(text.size() - 8), "/P3+/w==");
    std::vector<unsigned char> back;
    ASSERT_TRUE(base64Decode(text, back));
    EXPECT_EQ(back, all);
}

TEST(Base64, BadInputIsRejectedAndGivesNothing) {
    const char* bad[] = {
        "Zg",        // not a multiple of 4
        "Zg=",       // padding cut short
        "Zm9v\n",    // whitespace
        "Zm 9v",     // whitespace inside
        "Zm9-",      // URL-safe alphabet is not this one
        "Zm_v",
        "Z===",      // too much padding
        "====",
        "Zg==Zm9v",  // padding before the end
        "Z=g=",      // "=" inside a group
        "Zm=v",
        "Zh==",      // non-zero bits under the padding
        "Zm9=",
        "Zm9v\xc3\xa9\xc3\xa9",  // non-ASCII
    };
    // "Zh==" differs from the valid "Zg==" just in the four bits that decoding drops: they are
    // 0001 in h and 0000 in g.
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        std::vector<unsigned char> bytes{1, 2, 3};
        EXPECT_FALSE(base64Decode(text, bytes));
        EXPECT_TRUE(bytes.empty());
        std::string s = "stale";
        EXPECT_FALSE(base64Decode(text, s));
        EXPECT_TRUE(s.empty());
    }
}
