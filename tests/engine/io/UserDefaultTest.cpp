/*
 * Exercises the persistent key-value settings through their file on disk. The fixture points the
 * writable path at a temporary directory, and a restart is imitated by destroying the singleton
 * and asking for it again, so values read afterwards come from the file. Most tests set values,
 * flush, restart and read back; others look at the file itself, at a damaged or blocked file, at a
 * changed writable path and at concurrent use. Getters are given defaults that differ from the
 * stored values, so a lost key can't pass for a stored one.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "EngineState.h"
#include "TempDir.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"

using namespace engine;

namespace {

// Every test gets a fresh writable directory and a fresh settings instance.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::useWritableDirectory(dir.path()); }
    // The singleton outlives a test, so it is destroyed here; otherwise the next test could see
    // this one's keys in memory.
    void TearDown() override {
        UserDefault::destroyInstance();
    }

    // The process ends and starts again: only what reached the file survives.
    UserDefault* restart() {
        // Pointers from before this call are dead afterwards; callers go on with the returned one.
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }

    // As a fixture member it is removed only after TearDown, so the directory still exists while
    // the instance is destroyed.
    testsupport::TempDir dir{"io"};
};

}  // namespace

// Usage example: a switch stored, flushed, and read after a restart.
TEST_F(UserDefaultTest, ASwitchSurvivesARestart) {
    UserDefault* settings = UserDefault::getInstance();
    EXPECT_TRUE(settings->getBoolForKey("PENNIVOSoundKey", true));
    settings->setBoolForKey("PENNIVOSoundKey", false);
    ASSERT_TRUE(settings->flush());

    // The default is true and the stored value false, so false can only have come from the file.
    EXPECT_FALSE(restart()->getBoolForKey("PENNIVOSoundKey", true));
    EXPECT_EQ(UserDefault::getFilePath(), dir / "UserDefault.xml");
}

// Floating-point values are compared exactly, so the file must hold enough digits: a third written
// as 0.333333 would fail.
TEST_F(UserDefaultTest, EveryTypeReadsBackExactlyAfterARestart) {
    UserDefault* settings = UserDefault::getInstance();
    settings->setBoolForKey("true", true);
    settings->setBoolForKey("false", false);
    settings->setIntegerForKey("int", 12345);
    settings->setIntegerForKey("intMin", INT_MIN);
    settings->setIntegerForKey("intMax", INT_MAX);
    settings->setFloatForKey("float", 0.1f);
    settings->setDoubleForKey("tenth", 0.1);
    settings->setDoubleForKey("third", 1.0 / 3.0);
    settings->setDoubleForKey("PennivoUDProductsDateKey", 1712345678.901234);
    // Whole-numbered but far above INT_MAX, so passing it through a 32-bit integer on the way
    // would lose it.
    settings->setDoubleForKey("gameId", 170000000000123.0);
    // The characters &, <, > and the quotes have a meaning in XML and must be escaped on writing
    // and restored on reading.
    settings->setStringForKey("token", "eyJ.abc&<def>\"'");
    settings->setStringForKey("name", "Zoë 日本 🎲");
    settings->setStringForKey("empty", "");
    ASSERT_TRUE(settings->flush());

    settings = restart();
    EXPECT_TRUE(settings->getBoolForKey("true", false));
    EXPECT_FALSE(settings->getBoolForKey("false", true));
    EXPECT_EQ(settings->getIntegerForKey("int", 0), 12345);
    EXPECT_EQ(settings->getIntegerForKey("intMin", 0), INT_MIN);
    EXPECT_EQ(settings->getIntegerForKey("intMax", 0), INT_MAX);
    EXPECT_EQ(settings->getFloatForKey("float", 0), 0.1f);
    EXPECT_EQ(settings->getDoubleForKey("tenth", 0), 0.1);
    EXPECT_EQ(settings->getDoubleForKey("third", 0), 1.0 / 3.0);
    EXPECT_EQ(settings->getDoubleForKey("PennivoUDProductsDateKey", 0), 1712345678.901234);
    EXPECT_EQ(settings->getDoubleForKey("gameId", 0), 170000000000123.0);
    EXPECT_EQ(settings->getStringForKey("token", "x"), "eyJ.abc&<def>\"'");
    EXPECT_EQ(settings->getStringForKey("name", "x"), "Zoë 日本 🎲");
    // The default "x" tells a stored empty text from a missing key.
    EXPECT_EQ(settings->getStringForKey("empty", "x"), "");

    // Types are kept in the file: an integer is not turned into a real or a text.
    ValueMap file = FileUtils::getInstance()->getValueMapFromFile(UserDefault::getFilePath());
    EXPECT_EQ(file["int"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(file["third"].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(file["true"].getType(), Value::Type::BOOLEAN);
    EXPECT_EQ(file["empty"].getType(), Value::Type::STRING);
}

TEST_F(UserDefaultTest, MissingKeysGiveTheDefault) {
    UserDefault* settings = UserDefault::getInstance();
    EXPECT_TRUE(settings->getBoolForKey("kUDUserHasAds", true));
    EXPECT_EQ(settings->getIntegerForKey("PennivoUDApiUserId", -1), -1);
    EXPECT_EQ(settings->getFloatForKey("f", 2.5f), 2.5f);
    EXPECT_EQ(settings->getDoubleForKey("d", 0.25), 0.25);
    EXPECT_EQ(settings->getStringForKey("kUDSelectedCoin", "coin_pence"), "coin_pence");
    // Reading defaults must not store them: with no flush there is still no file.
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(UserDefault::getFilePath()));
}

// The first flush puts the key into the file, so the second one has to write it out again without
// the key, not merge with what is there.
TEST_F(UserDefaultTest, DeletedKeyStaysDeletedAfterFlushAndRestart) {
    UserDefault* settings = UserDefault::getInstance();
    settings->setStringForKey("PennivoUDApiAccessToken", "secret");
    settings->setIntegerForKey("other", 3);
    ASSERT_TRUE(settings->flush());
    settings->deleteValueForKey("PennivoUDApiAccessToken");
    EXPECT_EQ(settings->getStringForKey("PennivoUDApiAccessToken", "none"), "none");
    ASSERT_TRUE(settings->flush());

    settings = restart();
    EXPECT_EQ(settings->getStringForKey("PennivoUDApiAccessToken", "none"), "none");
    EXPECT_EQ(settings->getIntegerForKey("other", 0), 3);
}

TEST_F(UserDefaultTest, FlushWritesACompleteOwnerOnlyFileAndNoTemporaryFile) {
    UserDefault* settings = UserDefault::getInstance();
    for (int i = 0; i < 200; ++i) settings->setIntegerForKey("key" + std::to_string(i), i);
    ASSERT_TRUE(settings->flush());
    // The second flush has to replace an existing file, which is a different case from creating
    // it.
    settings->setIntegerForKey("key0", -1);
    ASSERT_TRUE(settings->flush());

    // The whole listing is compared, so a temporary file left behind by either flush would show
    // up.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"UserDefault.xml"});
    ValueMap file = FileUtils::getInstance()->getValueMapFromFile(UserDefault::getFilePath());
    // Still 200: setting key0 again replaced its value and added no second entry.
    EXPECT_EQ(file.size(), 200u);
    EXPECT_EQ(file["key0"], Value(-1));
    EXPECT_EQ(file["key199"], Value(199));
    struct stat info {};
    ASSERT_EQ(::stat(UserDefault::getFilePath().c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions; 0600 is read and write for the
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The instance is fetched anew after each path change, because a pointer taken earlier need not
// belong to the new directory.
TEST_F(UserDefaultTest, ANewWritablePathReadsThatDirectorysFile) {
    UserDefault::getInstance()->setStringForKey("where", "first");
    ASSERT_TRUE(UserDefault::getInstance()->flush());

    testsupport::TempDir other{"io"};
    FileUtils::getInstance()->setWritablePath(other.path());
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("where", "nowhere"), "nowhere");
    UserDefault::getInstance()->setStringForKey("where", "second");
    ASSERT_TRUE(UserDefault::getInstance()->flush());

    FileUtils::getInstance()->setWritablePath(dir.path());
    // "first" shows that the value flushed under the other directory did not reach this file.
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("where", "nowhere"), "first");
}

TEST_F(UserDefaultTest, CorruptFileGivesDefaultsAndIsReplacedByTheNextFlush) {
    dir.write("UserDefault.xml", "<plist><dict><key>half");
    // The capture has to exist before the restart, since the complaint is logged while the file is
    // loaded.
    LogCapture capture;
    UserDefault* settings = restart();
    EXPECT_TRUE(capture.contains("FileUtils:"));
    EXPECT_EQ(settings->getIntegerForKey("half", 7), 7);

    settings->setIntegerForKey("fresh", 1);
    ASSERT_TRUE(settings->flush());
    EXPECT_EQ(restart()->getIntegerForKey("fresh", 0), 1);
}

TEST_F(UserDefaultTest, FlushFailureIsReportedAndKeepsValuesInMemory) {
    UserDefault* settings = UserDefault::getInstance();
    settings->setIntegerForKey("kept", 5);
    // The settings file's place is taken by a directory, so the rename can't succeed.
    std::filesystem::create_directories(dir / "UserDefault.xml/blocker");
    LogCapture capture;
    EXPECT_FALSE(settings->flush());
    EXPECT_TRUE(capture.contains("UserDefault:"));
    // A failed flush must not discard anything, so the value is still there to read.
    EXPECT_EQ(settings->getIntegerForKey("kept", 0), 5);
}

// Four threads store 50 keys each, 200 in all, and each flushes at i = 0, 10, 20, 30 and 40, so 20
// flushes overlap with the setters.
TEST_F(UserDefaultTest, SettersAndFlushesFromSeveralThreadsLoseNothing) {
    UserDefault* settings = UserDefault::getInstance();
    const int threads = 4, perThread = 50;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([settings, t] {
            for (int i = 0; i < perThread; ++i) {
                settings->setIntegerForKey("t" + std::to_string(t) + "_" + std::to_string(i), i);
                if (i % 10 == 0) settings->flush();
            }
        });
    }
    for (auto& w : workers) w.join();
    // Runs after the joins, so it covers every key; the results of the workers' own flushes are
    // not looked at.
    ASSERT_TRUE(settings->flush());

    settings = restart();
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < perThread; ++i) {
            // Stored values start at 0, so -1 can only mean a lost key.
            ASSERT_EQ(settings->getIntegerForKey("t" + std::to_string(t) + "_" + std::to_string(i), -1), i);
        }
    }
    // Overlapping flushes must not leave temporary files either.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"UserDefault.xml"});
}
