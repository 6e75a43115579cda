/*
 * Checks that the country list, read from a JSON file under the resource root, turns numeric
 * country codes into two-letter names. The list lives in one shared CountryHelper, so state passes
 * from test to test unless it is reloaded. Each change of list therefore takes two steps in order:
 * point FileUtils at a root, then call initCountries. The last test covers the plain CountryInfo
 * record and needs neither.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/io/FileUtils.h"

#include "CountryInfo.h"
#include "Helpers/CountryHelper.h"
#include "WidgetTestSupport.h"

namespace {

/// Points the resource look-up at a folder of the test's own flag list, and back at the
/// shipped resources (reloading the shipped list) afterwards.
class CountryHelperTest : public ::testing::Test {
protected:
    void SetUp() override { engine::FileUtils::getInstance()->setDefaultResourceRootPath(PENNIVO_RESOURCE_DIR); }
    void TearDown() override {
        // The root goes back first because initCountries reads from wherever it points at that
        // moment; swapped, the test's own list would stay loaded for the next test.
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(PENNIVO_RESOURCE_DIR);
        CountryHelper::getInstance()->initCountries();
    }

    // Writes the file before moving the root and reloading. Repeated calls in one test overwrite
    // the same file.
    void useFlagList(const std::string& json) {
        folder.write("images/ui/flags/flags.json", json);
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(folder.path());
        CountryHelper::getInstance()->initCountries();
    }

    testsupport::TempDir folder{"widgets"};
};

TEST_F(CountryHelperTest, ShippedListTurnsNumericCodesIntoFlagNames) {
    CountryHelper* countries = CountryHelper::getInstance();
    EXPECT_EQ(countries, CountryHelper::getInstance());
    EXPECT_EQ(countries->getCountryInitials("826"), "GB");
    EXPECT_EQ(countries->getCountryInitials("840"), "US");
    EXPECT_EQ(countries->getCountryInitials("276"), "DE");
    EXPECT_EQ(countries->getCountryInitials("004"), "AF");  // the code is text: leading zeros count
    EXPECT_EQ(countries->getCountryInitials("4"), "");
    // An unknown code and an empty one both give an empty text, not an error.
    EXPECT_EQ(countries->getCountryInitials("999"), "");
    EXPECT_EQ(countries->getCountryInitials(""), "");
}

TEST_F(CountryHelperTest, LaterDuplicatesWinAndOddElementsAreSkipped) {
    // Code "100" appears twice, first as OL and last as NW. The number 300 is not text, so looking
    // up "300" finds nothing.
    useFlagList(R"([
        {"name": "Old", "alpha-2": "OL", "country-code": "100"},
        42, "text", null, [1, 2],
        {"name": "Nowhere", "alpha-2": "", "country-code": "200"},
        {"name": "No code", "alpha-2": "NC"},
        {"name": "Numeric code", "alpha-2": "NU", "country-code": 300},
        {"name": "Fine", "alpha-2": "FI", "country-code": "400", "extra": true},
        {"name": "New", "alpha-2": "NW", "country-code": "100"}
    ])");
    CountryHelper* countries = CountryHelper::getInstance();
    EXPECT_EQ(countries->getCountryInitials("100"), "NW");
    EXPECT_EQ(countries->getCountryInitials("200"), "");
    EXPECT_EQ(countries->getCountryInitials("300"), "");
    EXPECT_EQ(countries->getCountryInitials("400"), "FI");
}

TEST_F(CountryHelperTest, MalformedOrMissingListLeavesItEmpty) {
    // In turn: valid JSON of the wrong kind, JSON cut short, and an empty file. "826" is in the
    // shipped list, so an empty answer also shows that no shipped entry is left.
    for (const char* json : {"{\"name\": \"not an array\"}", "[{\"name\": ", ""}) {
        useFlagList(json);
        EXPECT_EQ(CountryHelper::getInstance()->getCountryInitials("826"), "") << json;
    }
    // Nothing is written below this subfolder, so here the file is absent rather than malformed.
    engine::FileUtils::getInstance()->setDefaultResourceRootPath(folder / "nowhere");
    CountryHelper::getInstance()->initCountries();
    EXPECT_EQ(CountryHelper::getInstance()->getCountryInitials("826"), "");
}

TEST(CountryInfoTest, IsAPlainCopyableRecordOfThreeTexts) {
    CountryInfo empty;
    EXPECT_TRUE(empty.name.empty() && empty.alpha2.empty() && empty.countryCode.empty());
    CountryInfo uk("United Kingdom", "GB", "826");
    // The copy is taken before the move, since the texts of `uk` are unspecified once moved from.
    CountryInfo copy = uk;
    CountryInfo moved = std::move(uk);
    empty = copy;
    EXPECT_EQ(empty.name, "United Kingdom");
    EXPECT_EQ(moved.alpha2, "GB");
    EXPECT_EQ(copy.countryCode, "826");
}

}  // namespace
