/*
 * Checks that values written as property lists read back equal, and what the writer alters so that
 * the file stays readable. Many tests send a map through roundTrip(), which writes and reads a
 * real file with FileUtils; others call Plist::write, parse and keepAsWritten directly or supply
 * XML by hand. The format cannot carry everything a Value can hold: none values, NUL characters
 * and nesting beyond Plist::kMaxDepth are left out, and floats return as doubles. Reading is all
 * or nothing, so bad input gives an empty container, not the part before the error.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "TempDir.h"
#include "TestFiles.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"

using namespace engine;

namespace {

class PlistTest : public ::testing::Test {
protected:
    FileUtils* files = FileUtils::getInstance();
    testsupport::TempDir dir{"io"};

    // Reuses one file name, so a second call in the same test replaces the first file. The write
    // is checked with EXPECT because gtest's ASSERT macros need a function returning void; after a
    // failed write the read still goes ahead.
    ValueMap roundTrip(const ValueMap& map) {
        std::string path = dir / "roundtrip.plist";
        EXPECT_TRUE(files->writeValueMapToFile(map, path));
        return files->getValueMapFromFile(path);
    }
};

}  // namespace

// Usage example: what the back-end client does with its list caches.
TEST_F(PlistTest, WritesAndReadsBackAListCache) {
    // The id is larger than INT_MAX (2147483647), so it is held as a double, which represents
    // whole numbers of this size exactly. The name combines non-ASCII text with characters that
    // XML reserves.
    ValueMap game{{"id", Value(1712345678901.0)}, {"name", Value("Zoë & <Bob>")}};
    ValueMap cache{{"products", Value(ValueVector{Value(game)})}, {"version", Value(1)}};

    std::string path = dir / "ProductList.plist";
    ASSERT_TRUE(files->writeValueMapToFile(cache, path));
    ValueMap read = files->getValueMapFromFile(path);

    EXPECT_EQ(read, cache);
    EXPECT_EQ(read["version"].getType(), Value::Type::INTEGER);
    const ValueMap& first = read["products"].asValueVector().at(0).asValueMap();
    EXPECT_EQ(valueForKey(first, "id").asDouble(), 1712345678901.0);
}

TEST_F(PlistTest, NestedContainersAndEveryTypeRoundTripExactly) {
    ValueMap inner{{"deep", Value(ValueMap{{"deeper", Value(ValueVector{Value(1), Value("x")})}})},
                   {"flag", Value(false)}};
    // The numbers sit at the edges of their types: both int limits, a third, which needs 17
    // significant digits to come back exactly, and 4.9e-324, the smallest positive double.
    ValueMap map{
        {"int", Value(42)},
        {"negative", Value(-7)},
        {"intMax", Value(INT_MAX)},
        {"intMin", Value(INT_MIN)},
        {"zero", Value(0)},
        {"realZero", Value(0.0)},
        {"wholeReal", Value(3.0)},
        {"tenth", Value(0.1)},
        {"third", Value(1.0 / 3.0)},
        {"productsDate", Value(1712345678.123456)},
        {"huge", Value(1e300)},
        {"tiny", Value(4.9e-324)},
        {"negativeReal", Value(-2.5e-7)},
        {"yes", Value(true)},
        {"no", Value(false)},
        {"text", Value("plain")},
        {"emptyText", Value("")},
        {"emptyMap", Value(ValueMap())},
        {"emptyVector", Value(ValueVector())},
        {"vectorOfMaps", Value(ValueVector{Value(inner), Value(inner), Value(ValueVector())})},
        {"map", Value(inner)},
    };

    ValueMap read = roundTrip(map);

    EXPECT_EQ(read, map) << Value(read).getDescription();
    // Equality is type-strict, but say it plainly for the cases the game relies on.
    EXPECT_EQ(read["zero"].getType(), Value::Type::INTEGER);
    // 0.0 and 3.0 have no fraction, so a writer that chose the element by value would turn them
    // into integers.
    EXPECT_EQ(read["realZero"].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(read["wholeReal"].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(read["yes"].getType(), Value::Type::BOOLEAN);
    // An empty map and an empty vector both have no children, so the element itself must say which
    // one it was.
    EXPECT_EQ(read["emptyMap"].getType(), Value::Type::MAP);
    EXPECT_EQ(read["emptyVector"].getType(), Value::Type::VECTOR);
}

TEST_F(PlistTest, FloatIsWrittenAsARealThatReadsBackAsTheSameFloat) {
    // 16777217 is 2^24 + 1, one more than a float can hold, so the literal is already 16777216.
    // The last value is the negative of the smallest normal float.
    ValueMap read = roundTrip({{"f", Value(0.1f)}, {"g", Value(16777217.0f)}, {"h", Value(-1.17549435e-38f)}});
    EXPECT_EQ(read["f"].getType(), Value::Type::DOUBLE);
    // The value read is a double; narrowing it must land on exactly the float that was written.
    EXPECT_EQ(read["f"].asFloat(), 0.1f);
    EXPECT_EQ(read["g"].asFloat(), 16777217.0f);
    EXPECT_EQ(read["h"].asFloat(), -1.17549435e-38f);
}

TEST_F(PlistTest, NonFiniteRealsRoundTrip) {
    ValueMap read = roundTrip({{"inf", Value(HUGE_VAL)}, {"minusInf", Value(-HUGE_VAL)}, {"nan", Value(NAN)}});
    EXPECT_EQ(read["inf"].asDouble(), HUGE_VAL);
    EXPECT_EQ(read["minusInf"].asDouble(), -HUGE_VAL);
    // NaN is not equal to itself, so comparing whole maps, or this value with ==, would fail even
    // after a correct round trip.
    EXPECT_TRUE(std::isnan(read["nan"].asDouble()));
}

TEST_F(PlistTest, TextsAreEscapedAndKeptByteForByte) {
    // The entries cover markup, text that already looks escaped, and blanks. An XML parser may
    // drop strings made of white space alone, it turns a raw CR into LF, and XML 1.0 does not
    // allow form feed or vertical tab, so these need special treatment to survive.
    const char* texts[] = {
        "Tom & Jerry",
        "<dict><key>x</key></dict>",
        "\"double\" and 'single' quotes",
        "]]> and <![CDATA[",
        "&amp; stays literal",
        "Zoë, Ünal, 日本語, Ελληνικά, emoji 🎲",
        "  leading and trailing spaces  ",
        "two\nlines\tand a tab",
        " ",
        "\n",
        "\r\n windows line \r",
        "\t \t",
        "\f",
        "\v \f",
        "page\fbreak",
        "",
    };
    ValueMap map;
    for (const char* text : texts) map[text] = Value(text);  // keys need escaping too

    ValueMap read = roundTrip(map);

    // Two keys that became equal on the way would make the map smaller.
    ASSERT_EQ(read.size(), map.size());
    for (const char* text : texts) {
        // Checked before the subscript below, which would insert a none value for a missing key
        // and hide that the key was lost.
        ASSERT_TRUE(read.count(text)) << "key lost: [" << text << "]";
        EXPECT_EQ(read[text].asString(), text);
    }
}

TEST_F(PlistTest, TextWithANulCharacterStillGivesAReadableFile) {
    // XML cannot hold U+0000; one raw NUL would make every other setting in the file unreadable.
    ValueMap map{{"name", Value(std::string("Al\0ice", 6))},
                 {std::string("k\0ey", 4), Value(1)},
                 {"blank", Value(std::string(" \0", 2))},
                 {"token", Value("kept")}};

    ValueMap read = roundTrip(map);

    // The NUL is dropped, not replaced, and the text after it is kept.
    EXPECT_EQ(read["name"].asString(), "Alice");
    EXPECT_EQ(read["key"].asInt(), 1);
    // What remains is one space, which must not be trimmed away as blank text.
    EXPECT_EQ(read["blank"].asString(), " ");
    EXPECT_EQ(read["token"].asString(), "kept");
}

TEST_F(PlistTest, AKeyWithoutNulWinsOverOneThatEqualsItOnceItsNulIsLeftOut) {
    // Without their NULs the three keys are the same word. The entry whose key needed no change
    // has to win, so the result is 2; taking the first in sorted order would give 1.
    ValueMap map{{std::string("\0key", 4), Value(1)}, {"key", Value(2)}, {std::string("k\0ey", 4), Value(3)}};

    ValueMap read = roundTrip(map);

    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read["key"].asInt(), 2);
}

// The reader refuses nesting of Plist::kMaxDepth levels; the writer must never write it.
TEST_F(PlistTest, NestingTheReaderWouldRefuseIsLeftOutSoTheFileStaysReadable) {
    Value deep(ValueMap{{"leaf", Value("bottom")}});
    // Each turn wraps the previous value in a list and puts the turn's number beside it. The
    // result is kMaxDepth + 10 lists deep, well past the limit.
    for (int i = 0; i < Plist::kMaxDepth + 10; ++i) deep = Value(ValueVector{deep, Value(i)});
    ValueMap map{{"deep", deep}, {"kept", Value("yes")}};

    LogCapture capture;
    ValueMap read = roundTrip(map);

    EXPECT_EQ(read["kept"].asString(), "yes") << "the rest of the file survives";
    EXPECT_TRUE(capture.contains("left out")) << capture.text();
    // The root dict is level 0, so the lists below it fill levels 1 to kMaxDepth - 1.
    int lists = 0;
    // Follows the first item of each list downwards. In the deepest list that was kept, the nested
    // list is missing and the number has become the first item, so the walk ends there.
    for (const Value* at = &read["deep"]; at->getType() == Value::Type::VECTOR; ++lists) {
        const ValueVector& items = at->asValueVector();
        // front() and back() are undefined on an empty vector, so this check has to stop the test
        // first.
        ASSERT_FALSE(items.empty());
        ASSERT_EQ(items.back().getType(), Value::Type::INTEGER) << "the numbers beside the lists are kept";
        at = &items.front();
    }
    EXPECT_EQ(lists, Plist::kMaxDepth - 1) << "lists are kept down to the deepest level the reader takes";

    // A file nested deeper than that reads as empty, as any unreadable file does.
    std::string tooDeep = "<plist version=\"1.0\">";
    // The <= opens kMaxDepth + 1 arrays, which puts the innermost at level kMaxDepth when the root
    // counts as level 0.
    for (int i = 0; i <= Plist::kMaxDepth; ++i) tooDeep += "<array>";
    for (int i = 0; i <= Plist::kMaxDepth; ++i) tooDeep += "</array>";
    tooDeep += "</plist>";
    Value root;
    std::string error;
    EXPECT_FALSE(Plist::parse(tooDeep.data(), tooDeep.size(), root, error));
}

TEST_F(PlistTest, NoneValuesAreSkippedSoTheFileStaysValid) {
    // Leaving out a none value in a dict must take its key along, because a key without a value
    // makes the file unreadable. In a list the later items move up: 2 goes from index 2 to index
    // 1.
    ValueMap map{{"gone", Value()},
                 {"kept", Value(1)},
                 {"list", Value(ValueVector{Value(1), Value(), Value(2)})},
                 {"inner", Value(ValueMap{{"alsoGone", Value()}})}};

    ValueMap read = roundTrip(map);

    // A map whose entries are all none stays in the file as an empty map.
    ValueMap expected{{"kept", Value(1)},
                      {"list", Value(ValueVector{Value(1), Value(2)})},
                      {"inner", Value(ValueMap())}};
    EXPECT_EQ(read, expected) << Value(read).getDescription();
}

TEST_F(PlistTest, KeysAreWrittenSortedSoFilesAreDeterministic) {
    ValueMap a, b;
    const char* keys[] = {"zeta", "alpha", "mid", "Beta", "alpha2"};
    for (const char* k : keys) a[k] = Value(k);
    // Fills b in the reverse order of a, so any influence of insertion order would make the two
    // files differ.
    for (int i = 4; i >= 0; --i) b[keys[i]] = Value(keys[i]);
    ASSERT_TRUE(files->writeValueMapToFile(a, dir / "a.plist"));
    ASSERT_TRUE(files->writeValueMapToFile(b, dir / "b.plist"));

    std::string text = testsupport::readFile(dir / "a.plist");
    EXPECT_EQ(text, testsupport::readFile(dir / "b.plist"));
    // Searching with the closing tag keeps "alpha" from matching inside "alpha2".
    size_t beta = text.find("<key>Beta</key>"), alpha = text.find("<key>alpha</key>"),
           alpha2 = text.find("<key>alpha2</key>"), mid = text.find("<key>mid</key>"),
           zeta = text.find("<key>zeta</key>");
    // Only the last key needs this check. If another were missing, its position would be npos, the
    // largest size_t, and the comparison with the next key would fail.
    ASSERT_NE(zeta, std::string::npos);
    // The order is by byte value: "B" (0x42) comes before "a" (0x61), and a prefix comes before
    // the longer key.
    EXPECT_LT(beta, alpha);
    EXPECT_LT(alpha, alpha2);
    EXPECT_LT(alpha2, mid);
    EXPECT_LT(mid, zeta);
    EXPECT_NE(text.find("<plist version=\"1.0\">"), std::string::npos);
}

TEST_F(PlistTest, VectorRootRoundTrips) {
    // The root here is an array, which the map reader rejects, so it goes through the vector pair
    // of calls.
    ValueVector vector{Value(1), Value(2.5), Value("three"), Value(ValueMap{{"four", Value(true)}})};
    ASSERT_TRUE(files->writeValueVectorToFile(vector, dir / "list.plist"));
    EXPECT_EQ(files->getValueVectorFromFile(dir / "list.plist"), vector);
}

TEST_F(PlistTest, ReadsAHandWrittenApplePlist) {
    // Brings together things a foreign file may contain: a document type, a comment, white space
    // between elements, padding inside a number and numeric character references.
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "  <dict>\n"
        "    <!-- a comment -->\n"
        "    <key>frames</key>\n"
        "    <dict>\n"
        "      <key>loader_00012.png</key>\n"
        "      <dict>\n"
        "        <key>frame</key> <string>{{0,0},{64,64}}</string>\n"
        "        <key>rotated</key> <false/>\n"
        "      </dict>\n"
        "    </dict>\n"
        "    <key>count</key> <integer> 29 </integer>\n"
        "    <key>big</key> <integer>9007199254740993</integer>\n"
        "    <key>scale</key> <real>2</real>\n"
        "    <key>amp</key> <string>&#x26;&lt;&#233;</string>\n"
        "  </dict>\n"
        "</plist>\n";
    ValueMap map = files->getValueMapFromData(text.data(), text.size());

    const ValueMap& frame = map["frames"].asValueMap().at("loader_00012.png").asValueMap();
    EXPECT_EQ(valueForKey(frame, "frame").asString(), "{{0,0},{64,64}}");
    EXPECT_EQ(valueForKey(frame, "rotated"), Value(false));
    // The spaces around 29 inside the element are ignored.
    EXPECT_EQ(map["count"], Value(29));
    // Beyond 32 bits an integer keeps its magnitude as a real instead of wrapping.
    EXPECT_EQ(map["big"].getType(), Value::Type::DOUBLE);
    // 9007199254740993 is 2^53 + 1, which a double cannot represent; it rounds to the even
    // neighbour 2^53.
    EXPECT_EQ(map["big"].asDouble(), 9007199254740992.0);
    // The element decides the type, not the digits: "2" inside a real element is the double 2.0.
    EXPECT_EQ(map["scale"], Value(2.0));
    // The hexadecimal reference x26 is "&", and the decimal 233 is U+00E9, which takes the two
    // bytes C3 A9 in UTF-8.
    EXPECT_EQ(map["amp"].asString(), "&<\xC3\xA9");
}

namespace {

// The content is a std::string because one of the cases contains NUL bytes, where a C string would
// end early.
struct CorruptCase {
    const char* name;
    std::string content;
};

// Two top-level keys, which the in-memory test counts. The text ends with both closing tags and a
// line break, 16 characters in all, and the tests that cut it short depend on that ending.
std::string validPlist() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>user</key><dict><key>name</key><string>Ann</string></dict>"
           "<key>score</key><real>12.5</real></dict></plist>\n";
}

}  // namespace

TEST_F(PlistTest, CorruptFilesReadAsEmptyWithOneLogLine) {
    std::string valid = validPlist();
    // Three kinds of bad input: text that is not well-formed XML, XML that does not have the shape
    // of a plist with a dict at its root, and numbers with something left over. "12abc" must not
    // pass as 12, nor "1.5.5" as 1.5. Cutting 10 characters removes the line break, the closing
    // plist tag and the last character of the closing dict tag.
    const CorruptCase cases[] = {
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"truncated before the last tag", valid.substr(0, valid.size() - 10)},
        {"empty file", ""},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR garbage", 24)},
        {"plain text", "user=Ann\nscore=12.5\n"},
        {"array root", "<plist version=\"1.0\"><array><integer>1</integer></array></plist>"},
        {"string root", "<plist version=\"1.0\"><string>x</string></plist>"},
        {"not a plist", "<html><body>Not found</body></html>"},
        {"empty plist", "<plist version=\"1.0\"></plist>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"value without key", "<plist><dict><string>a</string></dict></plist>"},
        {"bad integer", "<plist><dict><key>a</key><integer>12abc</integer></dict></plist>"},
        {"empty integer", "<plist><dict><key>a</key><integer/></dict></plist>"},
        {"bad real", "<plist><dict><key>a</key><real>1.5.5</real></dict></plist>"},
        {"unknown element", "<plist><dict><key>a</key><blob>x</blob></dict></plist>"},
        {"two roots", "<plist><dict/><dict/></plist>"},
        {"mismatched tags", "<plist><dict><key>a</key><string>x</key></dict></plist>"},
    };
    for (const CorruptCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.write("corrupt.plist", c.content);
        // A new capture for each case, so the count below covers one read.
        LogCapture capture;
        ValueMap map = files->getValueMapFromFile(path);
        EXPECT_TRUE(map.empty());
        ASSERT_EQ(capture.lines().size(), 1u) << capture.text();
        // rfind with start position 0 can match only at the beginning, so this tests for a prefix.
        EXPECT_EQ(capture.lines()[0].rfind("FileUtils:", 0), 0u) << capture.text();
    }
}

TEST_F(PlistTest, MissingFileReadsAsEmptyWithALogLine) {
    LogCapture capture;
    EXPECT_TRUE(files->getValueMapFromFile(dir / "nothing.plist").empty());
    EXPECT_TRUE(files->getValueVectorFromFile(dir / "nothing.plist").empty());
    EXPECT_EQ(capture.lines().size(), 2u) << capture.text();
    EXPECT_TRUE(capture.contains("FileUtils:"));
}

TEST_F(PlistTest, CorruptDataInMemoryReadsAsEmpty) {
    std::string valid = validPlist();
    LogCapture capture;
    EXPECT_EQ(files->getValueMapFromData(valid.data(), valid.size()).size(), 2u);
    // Cutting 20 characters ends the text inside the closing tag of score. The user entry before
    // it is complete, yet nothing of it is returned.
    EXPECT_TRUE(files->getValueMapFromData(valid.data(), valid.size() - 20).empty());
    // A null pointer with size 0 counts as unreadable input and is logged like the truncated text;
    // the valid read logs nothing, which leaves two lines.
    EXPECT_TRUE(files->getValueMapFromData(nullptr, 0).empty());
    EXPECT_EQ(capture.lines().size(), 2u) << capture.text();
}

// What a list cache's writer keeps in memory must be what any later reader of the file gets.
TEST_F(PlistTest, KeepAsWrittenGivesWhatReadingTheWrittenTextGives) {
    // Builds a map inside the given number of lists, with a number and a none value beside each
    // nested item. As an entry of a root map at level 0, the lists take levels 1 to levels, and
    // the innermost map takes the one after.
    auto nested = [](int levels) {
        Value value(ValueMap{{"leaf", Value("bottom")}, {"none", Value()}});
        for (int i = 0; i < levels; ++i) value = Value(ValueVector{value, Value(i), Value()});
        return value;
    };
    // The cases gather what writing changes. In the second, "key" has a clean rival, but both
    // spellings of "other" contain a NUL, so the writer and keepAsWritten must settle on the same
    // one. In the last, "edge" puts its innermost map at level kMaxDepth - 1, the deepest that is
    // kept, while "deep" has to be cut at the same place by both.
    const Value cases[] = {
        Value(ValueMap{{"gone", Value()},
                       {"list", Value(ValueVector{Value(), Value(1), Value(), Value(ValueMap{{"x", Value()}})})},
                       {"inner", Value(ValueMap{{"alsoGone", Value()}, {"kept", Value(false)}})}}),
        Value(ValueMap{{"nul", Value(std::string("a\0b\0", 4))},
                       {std::string("k\0ey", 4), Value(1)},
                       {"key", Value(2)},
                       {std::string("\0other", 6), Value(3)},
                       {std::string("oth\0er", 6), Value(4)},
                       {std::string("\0\0", 2), Value(5)}}),
        Value(ValueMap{{"tenth", Value(0.1f)},
                       {"tiny", Value(1e-7f)},
                       {"huge", Value(3.4e38f)},
                       {"negative", Value(-2.5f)},
                       {"double", Value(0.1)},
                       {"negativeZero", Value(-0.0)},
                       {"whole", Value(2.0)},
                       {"big", Value(1e300)},
                       {"intMin", Value(INT_MIN)},
                       {"flag", Value(true)}}),
        Value(ValueMap{{"empty", Value("")},
                       {"spaces", Value("  \t ")},
                       {"lines", Value("a\r\nb\rc\n")},
                       {"controls", Value("\x01\x1f bell \x07")},
                       {"markup", Value("<a href=\"x\">&amp; 'q'</a>]]>")},
                       {"utf8", Value("Zo\xC3\xAB \xF0\x9F\x98\x80")},
                       {"long", Value(std::string(5000, 'z'))},
                       {"", Value("empty key")},
                       {"emptyMap", Value(ValueMap())},
                       {"emptyList", Value(ValueVector())}}),
        Value(ValueMap{{"shallow", nested(Plist::kMaxDepth - 3)},
                       {"edge", nested(Plist::kMaxDepth - 2)},
                       {"deep", nested(Plist::kMaxDepth + 5)}}),
    };
    LogCapture quiet;
    for (const Value& value : cases) {
        // The description is cut to 200 characters because one case holds a text of 5000.
        SCOPED_TRACE(value.getDescription().substr(0, 200));
        const std::string text = Plist::write(value);
        Value read;
        std::string error;
        ASSERT_TRUE(Plist::parse(text.data(), text.size(), read, error)) << error;
        // keepAsWritten changes its argument in place, so it works on a copy of the constant case.
        Value kept = value;
        Plist::keepAsWritten(kept);
        EXPECT_EQ(kept, read);
    }
}
