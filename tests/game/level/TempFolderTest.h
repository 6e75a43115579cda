#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "LevelPlay.h"

namespace leveltest {

/// A test with a fresh temporary folder of its own (`folder`, ending in a separator), removed
/// with everything in it after the test.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override { folder = levelplay::makeTempDir(); }
    void TearDown() override {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }

    std::string folder;
};

}  // namespace leveltest
