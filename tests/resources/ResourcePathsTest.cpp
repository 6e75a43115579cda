// Every resource the game reads is found by the engine's look-up in both
// resolution sets, pictures measure the same in points in both, and the
// folders do not shadow each other.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ResourceLocator.h"
#include "ResourceTestSupport.h"

namespace fs = std::filesystem;
using namespace restest;

namespace {

class ResourcePaths : public ::testing::TestWithParam<ResolutionSet> {
protected:
    void SetUp() override {
        locator_ = std::make_unique<ResourceLocator>(resourceRoot(), GetParam().folder);
        ASSERT_TRUE(parseJson(locator_->read("LevelsConfig.json"), levels_));
        ASSERT_TRUE(parseJson(locator_->read("images/ui/flags/flags.json"), flags_));
        paths_ = gamePaths(levels_, flags_);
    }

    std::unique_ptr<ResourceLocator> locator_;
    rapidjson::Document levels_, flags_;
    std::vector<std::string> paths_;
};

std::string setName(const ::testing::TestParamInfo<ResolutionSet>& info) {
    std::string s = info.param.folder;
    for (char& c : s) {
        if (c == '-')
            c = '_';
    }
    return s;
}

}  // namespace

TEST_P(ResourcePaths, EveryPathTheGameReadsResolves) {
    // The list must cover the level file's tracks and items, not just the fixed names.
    ASSERT_GT(paths_.size(), 300u);
    std::vector<std::string> missing;
    for (const std::string& p : paths_) {
        if (locator_->resolve(p).empty())
            missing.push_back(p);
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first: " << missing.front();
}

TEST_P(ResourcePaths, SizedPicturesComeFromTheResolutionFolder) {
    // Pictures drawn at their own size must have a copy per set; only pictures
    // the game scales itself (flags, uploaded avatars) live outside them.
    for (const std::string& p : paths_) {
        if (p.size() < 4 || p.compare(p.size() - 4, 4, ".png") != 0)
            continue;
        const bool scaledByGame = p.rfind("images/ui/flags/", 0) == 0 || p.rfind("images/avatars/", 0) == 0;
        EXPECT_EQ(locator_->resolvesInResolutionFolder(p), !scaledByGame) << p;
    }
}

TEST_P(ResourcePaths, PicturesAreValidPng) {
    for (const std::string& p : paths_) {
        if (p.size() < 4 || p.compare(p.size() - 4, 4, ".png") != 0)
            continue;
        int w = 0, h = 0;
        EXPECT_TRUE(pngSize(locator_->resolve(p), w, h)) << p;
    }
}

INSTANTIATE_TEST_SUITE_P(BothSets, ResourcePaths, ::testing::ValuesIn(resolutionSets()), setName);

TEST(ResourcePictures, ContentSizeInPointsIsTheSameInBothSets) {
    const auto& sets = resolutionSets();
    ResourceLocator small(resourceRoot(), sets[0].folder), large(resourceRoot(), sets[1].folder);
    rapidjson::Document levels, flags;
    ASSERT_TRUE(parseJson(small.read("LevelsConfig.json"), levels));
    ASSERT_TRUE(parseJson(small.read("images/ui/flags/flags.json"), flags));
    int compared = 0;
    for (const std::string& p : gamePaths(levels, flags)) {
        if (!small.resolvesInResolutionFolder(p) || p.compare(p.size() - 4, 4, ".png") != 0)
            continue;
        int w1, h1, w2, h2;
        ASSERT_TRUE(pngSize(small.resolve(p), w1, h1)) << p;
        ASSERT_TRUE(pngSize(large.resolve(p), w2, h2)) << p;
        // Tracks are drawn at an extra scale per set; what must match is the track's size.
        const bool track = p.size() > 10 && p.compare(p.size() - 10, 10, "/track.png") == 0;
        const double k1 = (track ? sets[0].trackScale : 1.0) / sets[0].contentScale;
        const double k2 = (track ? sets[1].trackScale : 1.0) / sets[1].contentScale;
        // Half a pixel of rounding in each set.
        const double tolerance = 0.5 * (k1 + k2) + 1e-6;
        EXPECT_NEAR(w1 * k1, w2 * k2, tolerance) << p;
        EXPECT_NEAR(h1 * k1, h2 * k2, tolerance) << p;
        ++compared;
    }
    EXPECT_GT(compared, 150);
}

TEST(ResourceFolders, NoFileInPVResourcesShadowsAResolutionFolder) {
    // "PVResources/<name>" is tried before "<root>/<folder>/<name>": a copy there
    // would hide the per-set picture.
    const fs::path root = resourceRoot();
    const fs::path pv = root / "PVResources";
    ASSERT_TRUE(fs::is_directory(pv));
    for (const auto& entry : fs::recursive_directory_iterator(pv)) {
        if (!entry.is_regular_file())
            continue;
        const fs::path rel = fs::relative(entry.path(), pv);
        const std::string first = rel.begin()->string();
        if (first.rfind("resources-", 0) == 0)
            continue;
        for (const ResolutionSet& set : resolutionSets()) {
            EXPECT_FALSE(fs::exists(root / set.folder / rel)) << rel;
            EXPECT_FALSE(fs::exists(pv / set.folder / rel)) << rel;
        }
        EXPECT_FALSE(fs::exists(root / rel)) << rel;
    }
}

TEST(ResourceFolders, RootHoldsNoPicturesOfItsOwn) {
    // Pictures at the root would be found for a set that lacks its copy and hide the fault.
    const fs::path root = resourceRoot();
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".png")
            continue;
        const std::string first = fs::relative(entry.path(), root).begin()->string();
        EXPECT_TRUE(first == "PVResources" || first.rfind("resources-", 0) == 0)
            << fs::relative(entry.path(), root);
    }
}
