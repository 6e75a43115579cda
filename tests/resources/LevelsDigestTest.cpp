// The built-in integrity digest matches the shipped level file, so the world
// selection lists the worlds.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "LevelsConfigDigest.h"
#include "ResourceTestSupport.h"

using namespace restest;

TEST(LevelsDigest, MatchesTheShippedLevelFile) {
    std::ifstream in(resourceRoot() / "LevelsConfig.json", std::ios::binary);
    ASSERT_TRUE(in.good());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    ASSERT_EQ(std::strlen(pennivo::kLevelsConfigSalt), 63u);
    ASSERT_EQ(std::strlen(pennivo::kLevelsConfigDigest), 40u);
    EXPECT_EQ(sha1Hex(bytes.str() + pennivo::kLevelsConfigSalt), pennivo::kLevelsConfigDigest);
}

TEST(LevelsDigest, Sha1OfKnownTexts) {
    // FIPS 180-1 examples, so that the check above stands on a correct digest.
    EXPECT_EQ(sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}
