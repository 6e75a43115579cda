/*
 * Checks how the one shared GameConfig object takes its values from a JSON file or an inline
 * string, what it holds after bad input, and what it writes to the log. Because that object
 * outlives a test, the fixture resets it before and after each one. A typical body writes a file
 * into a temporary folder, loads it, then compares the getters with the expected texts. A load
 * also changes the global addresses kBaseApiUrl, kTermsUrl and kPrivacyUrl, so those are compared
 * as well. Where log lines matter, a LogCapture is created before the load it has to observe.
 */
#include <gtest/gtest.h>

#include <string>

#include "AppTestSupport.h"
#include "Constants.h"
#include "GameConfig.h"
#include "engine/base/Log.h"

namespace {

class GameConfigTest : public ::testing::Test {
protected:
    // The reset before the test guards against settings loaded earlier in the same process; the
    // one after it keeps this test's values from reaching later suites.
    void SetUp() override { GameConfig::getInstance()->resetToDefaults(); }
    void TearDown() override { GameConfig::getInstance()->resetToDefaults(); }

    GameConfig* config = GameConfig::getInstance();
    testsupport::TempDir dir{"app"};
};

// The state that a reset and a failed load must both leave behind. The email domain is the one
// text here whose default is not empty. EXPECT is used instead of ASSERT so that one wrong value
// does not hide the others.
void expectDefaults(const GameConfig* config) {
    EXPECT_EQ(config->getApiBaseUrl(), "");
    EXPECT_EQ(config->getTermsUrl(), "");
    EXPECT_EQ(config->getStoreSecret(), "");
    EXPECT_EQ(config->getStoreGameKey(), "");
    EXPECT_EQ(config->getStoreEnvironmentKey(), "");
    EXPECT_EQ(config->getResultSigningSecret(), "");
    EXPECT_EQ(config->getPlaceholderEmailDomain(), "users.invalid");
    EXPECT_EQ(config->getAdBannerUnitId(), "");
    EXPECT_EQ(config->getAdFullScreenUnitId(), "");
    EXPECT_EQ(config->getFacebookPictureHost(), "");
    EXPECT_EQ(config->getImagePickerCommand(), "");
    // These are C strings, so STREQ compares the characters; EXPECT_EQ would compare pointers.
    EXPECT_STREQ(kBaseApiUrl, "");
    EXPECT_STREQ(kTermsUrl, "");
    EXPECT_STREQ(kPrivacyUrl, "");
}

TEST_F(GameConfigTest, ReadsEveryValueAndPublishesTheAddresses) {
    const std::string path = dir / "settings.json";
    // The values all differ, so a getter wired to another member's value fails here. The two ad
    // ids share their first half and differ after the slash.
    testsupport::writeFile(path, apptest::settingsJson({
                                 {"apiBaseUrl", "https://api.example.test/api"},
                                 {"termsUrl", "https://www.example.test/terms-and-conditions"},
                                 {"storeSecret", "secret-of-the-store"},
                                 {"storeGameKey", "11111111-2222-3333-4444-555555555555"},
                                 {"storeEnvironmentKey", "66666666-7777-8888-9999-000000000000"},
                                 {"resultSigningSecret", "signing-secret"},
                                 {"placeholderEmailDomain", "players.example.test"},
                                 {"adBannerUnitId", "ca-app-pub-1234567890123456/1234567890"},
                                 {"adFullScreenUnitId", "ca-app-pub-1234567890123456/0987654321"},
                                 {"facebookPictureHost", "graph.example.test"},
                                 {"imagePickerCommand", "/usr/bin/zenity"},
                             }));
    engine::LogCapture log;
    ASSERT_TRUE(config->loadFromFile(path));
    EXPECT_TRUE(config->isLoaded());
    EXPECT_EQ(config->getApiBaseUrl(), "https://api.example.test/api");
    EXPECT_EQ(config->getTermsUrl(), "https://www.example.test/terms-and-conditions");
    EXPECT_EQ(config->getStoreSecret(), "secret-of-the-store");
    EXPECT_EQ(config->getStoreGameKey(), "11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(config->getStoreEnvironmentKey(), "66666666-7777-8888-9999-000000000000");
    EXPECT_EQ(config->getResultSigningSecret(), "signing-secret");
    EXPECT_EQ(config->getPlaceholderEmailDomain(), "players.example.test");
    EXPECT_EQ(config->getAdBannerUnitId(), "ca-app-pub-1234567890123456/1234567890");
    EXPECT_EQ(config->getAdFullScreenUnitId(), "ca-app-pub-1234567890123456/0987654321");
    EXPECT_EQ(config->getFacebookPictureHost(), "graph.example.test");
    EXPECT_EQ(config->getImagePickerCommand(), "/usr/bin/zenity");
    EXPECT_STREQ(kBaseApiUrl, "https://api.example.test/api");
    EXPECT_STREQ(kTermsUrl, "https://www.example.test/terms-and-conditions");
    // The settings above have no member for a privacy address: after a load it equals the terms
    // address.
    EXPECT_STREQ(kPrivacyUrl, kTermsUrl);
    // Values never reach the log.
    for (const char* value : {"secret-of-the-store", "signing-secret", "11111111-2222", "66666666-7777",
                              "ca-app-pub-1234567890123456"}) {
        // Beginnings of the keys are enough, since a line holding a whole key holds its beginning
        // too. One ad prefix covers both unit ids.
        EXPECT_FALSE(log.contains(value)) << value;
    }
}

TEST_F(GameConfigTest, BadFilesGiveOneLogLineAndSafeDefaults) {
    struct Case {
        const char* name;
        const char* text;  // null: the file is not written
        const char* logLine;
    };
    // The cases fail at successive stages: reading, parsing, then the type of the top-level value.
    // An empty file can be read, so it counts as invalid JSON and not as unreadable.
    const Case cases[] = {
        {"missing file", nullptr, "settings: cannot read"},
        {"truncated JSON", "{\"storeSecret\": \"abc", "is not valid JSON"},
        {"empty file", "", "is not valid JSON"},
        {"not an object", "[\"storeSecret\"]", "is not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good file first, so that a bad one must also drop what was read before.
        const std::string good = dir / "good.json";
        testsupport::writeFile(good, apptest::settingsJson({{"storeSecret", "old"}, {"apiBaseUrl", "https://a.test/api"}}));
        ASSERT_TRUE(config->loadFromFile(good));

        // The case name keeps the paths apart, such as "bad-missing file", so the missing file
        // cannot be one that another case wrote.
        const std::string path = dir / (std::string("bad-") + c.name);
        // Null and "" differ here: null leaves the path without a file, "" creates a file of zero
        // bytes.
        if (c.text) testsupport::writeFile(path, c.text);
        // Starts after the good load, so that the count of exactly one line covers the bad load
        // alone.
        engine::LogCapture log;
        EXPECT_FALSE(config->loadFromFile(path));
        EXPECT_FALSE(config->isLoaded());
        EXPECT_TRUE(log.contains(c.logLine)) << log.text();
        EXPECT_EQ(log.lines().size(), 1u) << log.text();
        // The good file set the store secret to "old" and an API address; both must be gone again.
        expectDefaults(config);
    }
}

// An empty path has its own message, different from the "cannot read" of a path with no file
// behind it.
TEST_F(GameConfigTest, NoFileNamedIsLoggedAndGivesDefaults) {
    engine::LogCapture log;
    EXPECT_FALSE(config->loadFromFile(""));
    EXPECT_TRUE(log.contains("settings: no settings file named"));
    expectDefaults(config);
}

// A member of the wrong type does not fail the load: the number and the null fall back to their
// defaults while the valid address beside them is still taken.
TEST_F(GameConfigTest, AMemberThatIsNotATextKeepsItsDefault) {
    engine::LogCapture log;
    ASSERT_TRUE(config->loadFromString(
        "{\"storeSecret\": 12345, \"apiBaseUrl\": \"https://api.example.test/api\", \"placeholderEmailDomain\": null}",
        "inline"));
    EXPECT_EQ(config->getStoreSecret(), "");
    EXPECT_EQ(config->getApiBaseUrl(), "https://api.example.test/api");
    EXPECT_EQ(config->getPlaceholderEmailDomain(), "users.invalid");
    // The message names the member and the source label passed as second argument, but not the
    // rejected value.
    EXPECT_TRUE(log.contains("\"storeSecret\" in \"inline\" is not a text"));
    EXPECT_FALSE(log.contains("12345"));
}

// The answer size cap is a whole number of bytes from 1 on; anything else keeps 4 MiB.
TEST_F(GameConfigTest, TheAnswerCapIsAWholeNumberAboveZero) {
    // The values are pasted into the JSON unquoted, so "1000" is a number, while the entry with
    // escaped quotes is a JSON text and is refused.
    const struct {
        const char* value;
        size_t cap;
    } cases[] = {{"1000", 1000}, {"\"1000\"", GameConfig::kDefaultMaxAnswerBytes},
                 {"0", GameConfig::kDefaultMaxAnswerBytes}, {"-5", GameConfig::kDefaultMaxAnswerBytes},
                 {"2.5", GameConfig::kDefaultMaxAnswerBytes}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        engine::LogCapture log;
        ASSERT_TRUE(config->loadFromString(std::string("{\"maxAnswerBytes\": ") + c.value + "}", "inline"));
        EXPECT_EQ(config->getMaxAnswerBytes(), c.cap);
        // Ties the message to the fallback: for 1000 both sides are false, and for 2.5 both are
        // true because the default cap was kept.
        EXPECT_EQ(log.contains("\"maxAnswerBytes\" in \"inline\" is not a whole number"),
                  c.cap == GameConfig::kDefaultMaxAnswerBytes);
    }
    config->resetToDefaults();
    EXPECT_EQ(config->getMaxAnswerBytes(), GameConfig::kDefaultMaxAnswerBytes);
}

TEST_F(GameConfigTest, OtherMembersAreIgnoredAndAnEmptyDomainFallsBack) {
    // The desktop host keeps its plug-in script in the same file.
    ASSERT_TRUE(config->loadFromString(
        "{\"ads\": [{\"call\": \"show\", \"results\": [{\"code\": 0}]}], \"placeholderEmailDomain\": \"\","
        " \"apiBaseUrl\": \"https://api.example.test/api/\"}",
        "inline"));
    EXPECT_EQ(config->getPlaceholderEmailDomain(), "users.invalid");
    // A trailing "/" would double the one every request path starts with.
    EXPECT_EQ(config->getApiBaseUrl(), "https://api.example.test/api");
}

TEST_F(GameConfigTest, TheShippedSettingsHoldNoSecrets) {
    // The macro is a string literal that the compiler joins with the rest of the path, so this
    // reads the file in the source tree and not a copy.
    ASSERT_TRUE(config->loadFromFile(PENNIVO_SOURCE_DIR "/Resources/config/settings.json"));
    EXPECT_EQ(config->getStoreSecret(), "");
    EXPECT_EQ(config->getStoreGameKey(), "");
    EXPECT_EQ(config->getStoreEnvironmentKey(), "");
    EXPECT_EQ(config->getResultSigningSecret(), "");
    EXPECT_EQ(config->getPlaceholderEmailDomain(), "users.invalid");
    // No back end is named: requests fail cleanly (and look up no host) until a settings file
    // or --api-url names one.
    EXPECT_EQ(config->getApiBaseUrl(), "");
    // With start position 0, rfind can match only at the beginning: it gives 0 for an https
    // address and npos for anything else.
    EXPECT_EQ(config->getTermsUrl().rfind("https://", 0), 0u);
}

}  // namespace
