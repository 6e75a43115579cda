/*
 * Checks how FileUtils turns names into paths, reads, writes, renames and removes files, and
 * shares parsed plists between readers. A look-up goes through the search paths in order and tries
 * the resolution folder inside each before the plain name; a found path is cached until the search
 * paths change or the file is removed through FileUtils. Writes either replace the whole file or
 * leave the old one in place. Failures come back as false, an empty result, -1 or a null pointer,
 * and several tests also match or count the log lines collected by LogCapture. The FileUtils
 * instance is shared by the tests, so the fixture must put back what it changes.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TestFiles.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

using namespace engine;

namespace {

// A resource tree in a temporary folder, set as the resource root; paths restored afterwards.
class FileUtilsTest : public ::testing::Test {
protected:
    // The old values have to be read before the root is replaced, or TearDown would restore the
    // temporary folder.
    void SetUp() override {
        _savedRoot = files->getDefaultResourceRootPath();
        _savedResolutions = files->getSearchResolutionsOrder();
        files->setDefaultResourceRootPath(root.path());
    }
    // Runs before the fixture's members are destroyed, so FileUtils is pointed away from the
    // temporary folder while root still exists.
    void TearDown() override {
        files->setDefaultResourceRootPath(_savedRoot);
        files->setSearchResolutionsOrder(_savedResolutions);
    }

    // What the game does at start-up: the chosen resolution folder, then "PVResources" first.
    void useGameSearchOrder(const std::string& resolution) {
        files->setSearchResolutionsOrder({resolution});
        // The current list already ends with the resource root, so inserting at the front keeps
        // the root as the fallback.
        std::vector<std::string> paths = files->getSearchPaths();
        paths.insert(paths.begin(), "PVResources");
        files->setSearchPaths(paths);
    }

    FileUtils* files = FileUtils::getInstance();
    testsupport::TempDir root{"io"};

private:
    std::string _savedRoot;
    std::vector<std::string> _savedResolutions;
};

}  // namespace

TEST_F(FileUtilsTest, LookUpPrefersSearchPathThenResolutionFolder) {
    const std::string res = "resources-ipadhd";
    // Most preferred first; each step removes the winner and expects the next one.
    const std::vector<std::string> order = {
        "PVResources/" + res + "/a.png",
        "PVResources/a.png",
        res + "/a.png",
        "a.png",
    };
    // The content of each file is its own relative path, so reading "a.png" tells which copy was
    // chosen.
    for (const std::string& relative : order) root.write(relative, relative);
    useGameSearchOrder(res);

    // The second step shows that the search path outranks the resolution: PVResources/a.png wins
    // over resources-ipadhd/a.png under the root.
    for (const std::string& expected : order) {
        SCOPED_TRACE(expected);
        std::string found = files->fullPathForFilename("a.png");
        EXPECT_EQ(found, root / expected);
        EXPECT_EQ(files->getStringFromFile("a.png"), expected);
        // removeFile forgets the cached look-up, so the next one finds the runner-up.
        ASSERT_TRUE(files->removeFile(found));
    }
    LogCapture capture;
    EXPECT_EQ(files->fullPathForFilename("a.png"), "");
    EXPECT_FALSE(files->isFileExist("a.png"));
}

TEST_F(FileUtilsTest, SearchPathsAreAbsoluteAndEndWithTheResourceRoot) {
    // The root was set without a trailing slash and is listed with one, so a file name can be
    // appended directly.
    EXPECT_EQ(files->getSearchPaths(), std::vector<std::string>{root.path() + "/"});
    useGameSearchOrder("resources-iphonehd");
    EXPECT_EQ(files->getSearchPaths(),
              (std::vector<std::string>{root / "PVResources/", root.path() + "/"}));
    EXPECT_EQ(files->getSearchResolutionsOrder(), std::vector<std::string>{"resources-iphonehd"});

    // The flag chooses the end of the list: false appends after the root, true puts the path in
    // front of everything. A relative path is resolved against the root, an absolute one just
    // gains its slash. This test creates neither folder, so a path need not exist to be listed.
    files->addSearchPath("extra", false);
    files->addSearchPath("/abs/first", true);
    EXPECT_EQ(files->getSearchPaths(),
              (std::vector<std::string>{"/abs/first/", root / "PVResources/", root.path() + "/",
                                        root / "extra/"}));
}

TEST_F(FileUtilsTest, ChangingSearchPathsClearsTheLookUpCache) {
    root.write("one/sound.ogg", "1");
    root.write("two/sound.ogg", "2");
    files->setSearchPaths({"one"});
    // This look-up also fills the cache. If setSearchPaths kept the entry, the next one would
    // still answer with the copy in "one".
    EXPECT_EQ(files->fullPathForFilename("sound.ogg"), root / "one/sound.ogg");
    files->setSearchPaths({"two"});
    EXPECT_EQ(files->fullPathForFilename("sound.ogg"), root / "two/sound.ogg");
    // "two" stays in the list, so "one" can win again only if it goes in front and the cached
    // answer is dropped.
    files->addSearchPath("one", true);
    EXPECT_EQ(files->fullPathForFilename("sound.ogg"), root / "one/sound.ogg");

    // A file that appears after a failed look-up is found: misses are not cached.
    EXPECT_EQ(files->fullPathForFilename("late.png"), "");
    root.write("two/late.png", "x");
    EXPECT_EQ(files->fullPathForFilename("late.png"), root / "two/late.png");
}

TEST_F(FileUtilsTest, NestedNamesAndAbsoluteNames) {
    root.write("images/ui/btn_default.png", "png");
    EXPECT_EQ(files->fullPathForFilename("images/ui/btn_default.png"), root / "images/ui/btn_default.png");
    EXPECT_TRUE(files->isFileExist("images/ui/btn_default.png"));
    EXPECT_FALSE(files->isFileExist("images/ui"));  // a directory is not a file
    EXPECT_TRUE(files->isDirectoryExist("images/ui"));
    EXPECT_TRUE(files->isDirectoryExist("images/ui/"));

    std::string absolute = root / "images/ui/btn_default.png";
    // An absolute name that exists comes back unchanged, and one that does not gives an empty
    // string, just as a failed relative look-up does.
    EXPECT_EQ(files->fullPathForFilename(absolute), absolute);
    EXPECT_TRUE(files->isFileExist(absolute));
    EXPECT_EQ(files->fullPathForFilename(root / "missing.png"), "");
    EXPECT_FALSE(files->isFileExist(root / "missing.png"));
    // An empty name must not resolve to the root folder itself.
    EXPECT_EQ(files->fullPathForFilename(""), "");
}

TEST_F(FileUtilsTest, WholeFileReadsKeepEveryByte) {
    // The length is given because the first byte is NUL, where construction from a plain C string
    // would stop. The CR LF pair would reveal text-mode translation, and the bytes above 0x7F a
    // mistake with signed chars.
    std::string bytes("\0\x01\xff\r\n\x80 text", 10);
    root.write("data/blob.bin", bytes);
    EXPECT_EQ(files->getStringFromFile("data/blob.bin"), bytes);
    std::vector<unsigned char> data = files->getDataFromFile("data/blob.bin");
    EXPECT_EQ(std::string(data.begin(), data.end()), bytes);
    EXPECT_EQ(files->getFileSize("data/blob.bin"), 10);

    LogCapture capture;
    EXPECT_EQ(files->getStringFromFile("data/none.txt"), "");
    EXPECT_TRUE(files->getDataFromFile("data/none.txt").empty());
    // The size tells a missing file from an empty one: both read calls return an empty result in
    // either case.
    EXPECT_EQ(files->getFileSize("data/none.txt"), -1);
    EXPECT_TRUE(capture.contains("FileUtils:"));
}

// Whole-file reads of every size, and of files whose size the file system does not tell ahead
// (the kernel's own files report 0 bytes).
TEST_F(FileUtilsTest, WholeFileReadsOfAnySize) {
    // The extra 17 bytes leave a partial block at the end, whatever power of two from 32 up the
    // reader uses as its buffer size.
    std::string large(5 * 1024 * 1024 + 17, '\0');
    // The first term repeats every 256 bytes, and the second changes every 2048. Neighbouring
    // 2048-byte blocks therefore differ, and one that is dropped or read twice shows up.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 131) ^ (i >> 11));
    std::ifstream environment("/proc/self/environ", std::ios::binary);
    // Stream iterators read until the end of the file without asking for its size, so the expected
    // text does not depend on the reported 0 bytes.
    const std::string environ((std::istreambuf_iterator<char>(environment)), std::istreambuf_iterator<char>());
    // With an empty environment the last case would pass without testing anything.
    ASSERT_FALSE(environ.empty());
    struct Case {
        const char* name;
        std::string path;
        std::string content;
    };
    const std::vector<Case> cases = {
        {"empty", root.write("data/empty.txt", ""), ""},
        {"one byte", root.write("data/one.txt", "x"), "x"},
        {"large", root.write("data/large.bin", large), large},
        {"size unknown ahead", "/proc/self/environ", environ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as flags: a failed comparison of megabytes would print them all.
        EXPECT_TRUE(files->getStringFromFile(c.path) == c.content);
        const std::vector<unsigned char> data = files->getDataFromFile(c.path);
        EXPECT_TRUE(std::string(data.begin(), data.end()) == c.content);
    }
    // A directory is no file to read.
    std::filesystem::create_directories(root / "data/folder");
    LogCapture capture;
    // On Linux a directory can be opened for reading and fails only at the read, so checking the
    // open alone would not be enough.
    EXPECT_EQ(files->getStringFromFile(root / "data/folder"), "");
    EXPECT_TRUE(files->getDataFromFile(root / "data/folder").empty());
    EXPECT_TRUE(capture.contains("FileUtils: can't read"));
}

TEST_F(FileUtilsTest, WritablePathAlwaysEndsWithASlash) {
    testsupport::TempDir writable{"io"};
    // Neither the folder nor the trailing slash exists yet; the call supplies both. The later call
    // already has a slash and must not get a second one.
    files->setWritablePath(writable / "data");
    EXPECT_EQ(files->getWritablePath(), writable / "data/");
    EXPECT_TRUE(files->isDirectoryExist(writable / "data"));  // created for the game
    files->setWritablePath(writable.path() + "/");
    EXPECT_EQ(files->getWritablePath(), writable.path() + "/");
}

TEST_F(FileUtilsTest, AtomicWriteReplacesOldContentAndLeavesNoTemporaryFile) {
    std::string path = root / "save.txt";
    ASSERT_TRUE(files->writeStringToFile("first version, rather long", path));
    // The new text is shorter than the old one, so writing over the file without replacing it
    // would leave a tail of the first version.
    ASSERT_TRUE(files->writeStringToFile("second", path));
    EXPECT_EQ(testsupport::readFile(path), "second");
    ASSERT_TRUE(files->writeDataToFile(std::vector<unsigned char>{0, 1, 2}, path));
    EXPECT_EQ(testsupport::readFile(path), std::string("\0\1\2", 3));
    // An empty string is valid content: the file stays and becomes empty.
    ASSERT_TRUE(files->writeStringToFile("", path));
    EXPECT_EQ(testsupport::readFile(path), "");
    // After four writes the folder lists the target alone, so no temporary name is left behind.
    EXPECT_EQ(root.entries(), std::vector<std::string>{"save.txt"});

    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits. 0600 lets the owner read and write and gives nobody else
    // access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FileUtilsTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    LogCapture capture;
    // Writing does not create missing parent folders.
    EXPECT_FALSE(files->writeStringToFile("x", root / "no/such/folder/file.txt"));
    // A path ending in a slash names no file.
    EXPECT_FALSE(files->writeStringToFile("x", root / "folder/"));
    // Renaming onto a directory fails after the temporary file was written: it must go.
    std::filesystem::create_directories(root / "target");
    root.write("target/keep.txt", "kept");
    EXPECT_FALSE(files->writeStringToFile("x", root / "target"));
    EXPECT_EQ(testsupport::readFile(root / "target/keep.txt"), "kept");
    // Neither "no" nor "folder" was created by the failed attempts.
    EXPECT_EQ(root.entries(), std::vector<std::string>{"target"});
    // Three failed writes, one log line for each.
    EXPECT_EQ(capture.lines().size(), 3u) << capture.text();
}

TEST_F(FileUtilsTest, DirectoriesAndRenames) {
    std::string deep = root / "DownloadedImages/a/b";
    EXPECT_FALSE(files->isDirectoryExist(deep));
    // One call creates the three missing levels DownloadedImages, a and b.
    EXPECT_TRUE(files->createDirectory(deep));
    EXPECT_TRUE(files->isDirectoryExist(deep));
    EXPECT_TRUE(files->createDirectory(deep));  // already there is fine

    root.write("DownloadedImages/a/b/pic", "jpg");
    EXPECT_TRUE(files->renameFile(root / "DownloadedImages/a/b/pic", root / "DownloadedImages/pic"));
    EXPECT_EQ(testsupport::readFile(root / "DownloadedImages/pic"), "jpg");
    EXPECT_FALSE(files->isFileExist(root / "DownloadedImages/a/b/pic"));

    LogCapture capture;
    EXPECT_FALSE(files->renameFile(root / "nothing", root / "other"));
    // Each remove call accepts just its own kind, so passing the wrong path cannot delete a whole
    // folder in place of a file. The check on pic below confirms that both refusals left the tree
    // alone.
    EXPECT_FALSE(files->removeFile(root / "DownloadedImages"));  // not a file
    EXPECT_FALSE(files->removeDirectory(root / "DownloadedImages/pic"));  // not a directory
    EXPECT_TRUE(files->isFileExist(root / "DownloadedImages/pic"));

    // The folder still holds pic and a/b, so the removal has to be recursive.
    EXPECT_TRUE(files->removeDirectory(root / "DownloadedImages"));
    EXPECT_FALSE(files->isDirectoryExist(root / "DownloadedImages"));
    EXPECT_FALSE(files->removeFile(root / "DownloadedImages/pic"));
}

// A list cache read again and again (every screen build, every arrival) is read from the file
// once; a file that changed in any way is read again.
TEST_F(FileUtilsTest, ASharedReadIsKeptOnlyWhileTheFileIsTheOneItWasReadFrom) {
    LogCapture quiet;
    const std::string path = root / "GameList.plist";
    ASSERT_TRUE(files->writeValueMapToFile(ValueMap{{"past", Value("aaaa")}}, path));
    const std::shared_ptr<const ValueMap> first = files->getSharedValueMapFromFile(path);
    EXPECT_EQ(*first, files->getValueMapFromFile(path));
    // Comparing shared pointers compares addresses: equal means the very same map object, not just
    // equal content.
    EXPECT_EQ(files->getSharedValueMapFromFile(path), first) << "the unchanged file is not read again";

    struct Change {
        const char* what;
        std::function<void()> change;
        ValueMap expected;
    };
    // The cases rule out weaker tests for a change. "aaaa" to "bbbb" keeps the size, the stream
    // write goes around FileUtils, and the rename puts a different file under the same path.
    const std::vector<Change> changes = {
        {"written again, the same size", [&] { files->writeValueMapToFile(ValueMap{{"past", Value("bbbb")}}, path); },
         ValueMap{{"past", Value("bbbb")}}},
        {"rewritten in place by someone else, another size",
         [&] {
             std::ofstream out(path, std::ios::binary | std::ios::trunc);
             out << "<plist version=\"1.0\"><dict><key>past</key><string>outside</string></dict></plist>";
         },
         ValueMap{{"past", Value("outside")}}},
        {"renamed over",
         [&] {
             files->writeValueMapToFile(ValueMap{{"past", Value(7)}}, root / "other.plist");
             files->renameFile(root / "other.plist", path);
         },
         ValueMap{{"past", Value(7)}}},
        {"removed", [&] { files->removeFile(path); }, ValueMap()},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // Holding the old map keeps its memory in use, so a newly read map cannot land at the same
        // address and the pointer comparison stays meaningful.
        const std::shared_ptr<const ValueMap> before = files->getSharedValueMapFromFile(path);
        c.change();
        const std::shared_ptr<const ValueMap> after = files->getSharedValueMapFromFile(path);
        // After the removal this still dereferences the pointer: a missing file gives an empty
        // map, not a null pointer.
        EXPECT_EQ(*after, c.expected);
        EXPECT_NE(after, before);
    }

    // A corrupt file reads as empty and is not kept: once mended, its content is read.
    root.write("GameList.plist", "<plist><dict><key>past</key>");
    EXPECT_TRUE(files->getSharedValueMapFromFile(path)->empty());
    root.write("GameList.plist", "<plist version=\"1.0\"><dict><key>past</key><true/></dict></plist>");
    EXPECT_EQ(*files->getSharedValueMapFromFile(path), (ValueMap{{"past", Value(true)}}));
}

// The worker that writes a list cache keeps what it wrote: the screens then read it from memory,
// and it is exactly what a fresh read of the file gives.
TEST_F(FileUtilsTest, AMapWrittenAndKeptIsWhatTheFileReadsBackAndIsHandedOutWithoutAReading) {
    LogCapture quiet;
    const std::string path = root / "LeaderboardList.plist";
    // The row holds values that writing alters: none values are left out, the NUL is dropped so
    // the name becomes "ab", and the float reads back as a double. Keeping the map just as it was
    // passed in would fail the comparison below.
    ValueMap row{{"rank", Value(1)},
                 {"avatar", Value()},
                 {"username", Value(std::string("a\0b", 3))},
                 {"score", Value(0.5f)},
                 {"tags", Value(ValueVector{Value(), Value("x")})}};
    const std::shared_ptr<const ValueMap> kept =
        files->writeValueMapToFileAndKeep(ValueMap{{"ranking", Value(ValueVector{Value(row)})}}, path);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, files->getValueMapFromFile(path));
    // The same pointer proves that the shared read returned the kept map rather than parsing the
    // file.
    EXPECT_EQ(files->getSharedValueMapFromFile(path), kept);

    // A write that fails leaves the file, and what was kept for it, as they were.
    std::filesystem::create_directories(root / "taken.plist");
    // A directory occupies this name, so the file cannot be put in place; in the next call the
    // parent folder is missing. Both return a null pointer.
    EXPECT_FALSE(files->writeValueMapToFileAndKeep(ValueMap{{"x", Value(1)}}, root / "taken.plist"));
    EXPECT_FALSE(files->writeValueMapToFileAndKeep(ValueMap{{"x", Value(1)}}, root / "missing/dir/file.plist"));
    EXPECT_EQ(files->getSharedValueMapFromFile(path), kept);
}
