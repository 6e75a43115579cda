/*
 * Checks that message boxes are recorded and logged; the list outlives each call, so the test
 * clears it first and last.
 */
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/director/MessageBox.h"

using namespace engine;

TEST(MessageBoxTest, KeepsEveryNoticeInOrderAndLogsIt) {
    clearShownMessageBoxes();
    LogCapture log;
    MessageBox("Error parsing file", "Error");
    // The text comes first here but second in the stored pair, and a null text is kept as empty.
    MessageBox(nullptr, "Second");
    const auto notices = shownMessageBoxes();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].first, "Error");
    EXPECT_EQ(notices[0].second, "Error parsing file");
    EXPECT_EQ(notices[1].first, "Second");
    EXPECT_EQ(notices[1].second, "");
    EXPECT_TRUE(log.contains("MessageBox: Error: Error parsing file"));

    clearShownMessageBoxes();
    EXPECT_TRUE(shownMessageBoxes().empty());
}
