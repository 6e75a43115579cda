/*
 * Runs UTF-8 to UTF-16 conversion over a table of cases, then checks the reverse direction and a
 * round trip. Malformed input is never reported as an error in these checks: it comes out as
 * U+FFFD replacement characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/bridge/TextCodec.h"

using host::TextCodec;

namespace {

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

class Utf8ToUtf16 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16, ConvertsOrReplacesMalformedBytes) {
    EXPECT_EQ(TextCodec::utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

// Each malformed byte gets its own U+FFFD: the truncated E2 82 gives two, the six-byte encoded
// surrogate pair gives six. The embedded_nul row passes a length of 3, because a bare literal
// would end at the nul.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToUtf16,
    ::testing::Values(
        Utf8Case{"ascii", "Shop", u"Shop"},
        Utf8Case{"two_bytes", "Caf\xC3\xA9", u"Caf\u00E9"},
        Utf8Case{"three_bytes", "\xE2\x82\xAC", u"\u20AC"},
        Utf8Case{"four_bytes_pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        Utf8Case{"embedded_nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        Utf8Case{"lone_continuation", "a\x80z", u"a\uFFFDz"},
        Utf8Case{"truncated", "a\xE2\x82", u"a\uFFFD\uFFFD"},
        Utf8Case{"overlong_nul", "\xC0\x80", u"\uFFFD\uFFFD"},
        Utf8Case{"encoded_surrogate_cesu", "\xED\xA0\xBD\xED\xB8\x80",
                 u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"beyond_10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"bad_lead", "\xFFok", u"\uFFFDok"}),
    [](const ::testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

TEST(Utf16ToUtf8, JoinsPairsAndReplacesLoneSurrogates) {
    EXPECT_EQ(TextCodec::utf16ToUtf8(u"\U0001D11E"), "\xF0\x9D\x84\x9E");
    // The literal is split because a hex escape takes in every hex digit after it, and the letter
    // a is one.
    EXPECT_EQ(TextCodec::utf16ToUtf8(std::u16string{0xDC00, u'a'}), "\xEF\xBF\xBD" "a");
    EXPECT_EQ(TextCodec::utf16ToUtf8(std::u16string{u'a', 0xD83D}), "a\xEF\xBF\xBD");
    const std::string mixed = "x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    EXPECT_EQ(TextCodec::utf16ToUtf8(TextCodec::utf8ToUtf16(mixed)), mixed);
}

}  // namespace
