#pragma once

#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"

namespace leveltest {

/// A test with a fresh temporary folder of its own (`folder`, ending in a separator), removed
/// with everything in it after the test.
class TempFolderTest : public ::testing::Test {
protected:
    testsupport::TempDir dir{"level"};
    const std::string folder = dir.folder();
};

}  // namespace leveltest
