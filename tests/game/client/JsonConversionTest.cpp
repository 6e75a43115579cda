// STValueMapFromJSON: the conversion of back-end JSON into the engine's values.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ClientTestSupport.h"
#include "ListPage.h"
#include "STValueMapFromJSON.h"
#include "engine/io/FileUtils.h"
#include "rapidjson/document.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

// Number of log lines starting with `prefix` written while `action` ran.
template <typename Action>
int logLinesStartingWith(const std::string& prefix, Action action) {
    // Remembers the length of the shared log, runs the action and looks only at lines added since.
    // Lines that other threads write meanwhile would be counted too.
    size_t before = clienttest::suiteLog().lines().size();
    action();
    std::vector<std::string> lines = clienttest::suiteLog().lines();
    int count = 0;
    // rfind with position 0 can match only at the very start, so it tests for a prefix without
    // searching the rest of the line.
    for (size_t i = before; i < lines.size(); ++i) count += lines[i].rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

}  // namespace

TEST(JsonConversionTest, MembersKeepTheirKinds) {
    ValueMap map = STValueMapFromJSON::getValueMapFromJsonString(
        R"({"one": 1, "onePointZero": 1.0, "text": "chips", "nothing": null, "list": [true, {}], "exp": 1e2})");
    // The null member counts as well: it is kept as a null value, not left out.
    ASSERT_EQ(map.size(), 6u);
    EXPECT_EQ(map["one"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(map["one"].asInt(), 1);
    // The way a number is written decides its kind, not its value: 1.0 and 1e2 are whole but stay
    // doubles.
    EXPECT_EQ(map["onePointZero"].getType(), Value::Type::DOUBLE);
    EXPECT_DOUBLE_EQ(map["onePointZero"].asDouble(), 1.0);
    EXPECT_EQ(map["exp"].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(map["text"], Value("chips"));
    EXPECT_TRUE(map["nothing"].isNull());
    ASSERT_EQ(map["list"].getType(), Value::Type::VECTOR);
    const ValueVector& list = map["list"].asValueVector();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], Value(true));
    EXPECT_EQ(list[1].getType(), Value::Type::MAP);
    EXPECT_TRUE(list[1].asValueMap().empty());
}

TEST(JsonConversionTest, IntegersBeyondThirtyTwoBitsBecomeDoublesWithTheirSign) {
    struct Case {
        const char* json;
        Value::Type type;
        double value;
    };
    // The first three fit a signed 32-bit integer, and the two outer ones are its limits. One step
    // past either limit gives a double: 4294967295 would turn into -1 if it were cut to 32 bits.
    // 9007199254740993 is 2^53 + 1, which a double can't represent, so 9007199254740992 is
    // expected.
    const Case cases[] = {
        {"2147483647", Value::Type::INTEGER, 2147483647.0},
        {"-2147483648", Value::Type::INTEGER, -2147483648.0},
        {"0", Value::Type::INTEGER, 0.0},
        {"2147483648", Value::Type::DOUBLE, 2147483648.0},
        {"4294967295", Value::Type::DOUBLE, 4294967295.0},
        {"-2147483649", Value::Type::DOUBLE, -2147483649.0},
        {"9007199254740993", Value::Type::DOUBLE, 9007199254740992.0},
        {"18446744073709551615", Value::Type::DOUBLE, 18446744073709551615.0},
        {"-9223372036854775808", Value::Type::DOUBLE, -9223372036854775808.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ValueMap map = STValueMapFromJSON::getValueMapFromJsonString(std::string("{\"n\": ") + c.json + "}");
        // asDouble() serves both kinds, so the kind needs a check of its own.
        EXPECT_EQ(map["n"].getType(), c.type);
        EXPECT_DOUBLE_EQ(map["n"].asDouble(), c.value);
    }
}

TEST(JsonConversionTest, ALaterDuplicateMemberWinsAndTextsStopAtNul) {
    // Three members give two entries, since the second "a" replaces the first even though its kind
    // differs. The text of "b" ends before the NUL, which leaves "x".
    ValueMap map = STValueMapFromJSON::getValueMapFromJsonString(R"({"a": 1, "b": "x\u0000y", "a": "two"})");
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map["a"], Value("two"));
    EXPECT_EQ(map["b"], Value("x"));
}

TEST(JsonConversionTest, ALargeObjectKeepsTheLastOfEveryRepeatedMember) {
    // Large enough for the map's hash index: every key comes twice, the second time with its
    // final value.
    const int keys = 3000;
    std::string json = "{";
    // The first round writes i, the second i + 3000, so "k5" is 5 at first and 3005 in the end. If
    // the lookup missed an earlier entry, the size or the value would be wrong.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < keys; ++i) {
            // A comma goes before each member but the very first, where round and i are both 0.
            json += (round || i ? ", \"k" : "\"k") + std::to_string(i) + "\": " + std::to_string(i + round * keys);
        }
    }
    json += "}";
    ValueMap map = STValueMapFromJSON::getValueMapFromJsonString(json);
    ASSERT_EQ(map.size(), static_cast<size_t>(keys));
    for (int i = 0; i < keys; ++i) EXPECT_EQ(map["k" + std::to_string(i)], Value(i + keys)) << i;
}

TEST(JsonConversionTest, NestedObjectsAndArraysConvertInOrder) {
    ValueMap map = STValueMapFromJSON::getValueMapFromJsonString(
        R"({"game": {"id": 12.0, "opponent": {"id": 7, "name": "Ann \"A\" \\ B"}, "tags": [[1, 2], [], "x"]}})");
    // A const reference, so the members are read with at(); operator[] would need a map it may
    // insert into.
    const ValueMap& game = map["game"].asValueMap();
    EXPECT_EQ(game.at("id").getType(), Value::Type::DOUBLE);
    EXPECT_EQ(game.at("opponent").asValueMap().at("id"), Value(7));
    EXPECT_EQ(game.at("opponent").asValueMap().at("name"), Value("Ann \"A\" \\ B"));
    const ValueVector& tags = game.at("tags").asValueVector();
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0].asValueVector(), (ValueVector{Value(1), Value(2)}));
    // An empty array inside another one keeps its place, so the text after it is still the third
    // entry.
    EXPECT_TRUE(tags[1].asValueVector().empty());
    EXPECT_EQ(tags[2], Value("x"));
}

TEST(JsonConversionTest, BadTextsGiveAnEmptyMapAndOneParseErrorLine) {
    // The last one is nested past the depth limit before it breaks off.
    const std::string texts[] = {"{\"a\": 1", "", "not json", "{\"a\": }",
                                 "{\"a\": " + std::string(STValueMapFromJSON::kMaxDepth + 10, '[') + "1,"};
    for (const std::string& text : texts) {
        // Cut to 20 characters because the deeply nested text would flood the failure message.
        SCOPED_TRACE(text.substr(0, 20));
        ValueMap map;
        // Exactly one line is expected for the nested text too: being past the depth limit must
        // not hide that the text also breaks off.
        int lines = logLinesStartingWith("GetParseError: ", [&] { map = STValueMapFromJSON::getValueMapFromJsonString(text); });
        EXPECT_TRUE(map.empty());
        EXPECT_EQ(lines, 1);
    }
}

TEST(JsonConversionTest, TextsReadAsADocumentParseReadsThemAndTheTextIsLeftAsItWas) {
    // The text is read in place from a copy: escapes that shrink, a byte order mark, a NUL byte
    // that ends the text, bytes past the root. Each must give what converting rapidjson's own
    // document of the same bytes gives, and the caller's text must stay untouched.
    const std::string texts[] = {
        R"({"line": "a\nb\tc", "accent": "caf\u00e9", "smile": "\ud83d\ude00!", "slash": "\/\\"})",
        "\xEF\xBB\xBF{\"bom\": 1}",
        std::string("{\"cut\": 2}\0 trailing", 20),
        std::string("{\"raw\": \"a\0b\"}", 15),
        R"({"root": 1} {"second": 2})",
        R"({"esc\u0000aped key": "v", "k": "\u0041\u0042"})",
        R"({"bad escape": "\q"})",
        R"({"half surrogate": "\ud83d"})",
        // Parts of a byte order mark: the document drops each of its bytes on its own.
        "\xBB{\"\":6}",
        "\xEF{\"ef\": 1}",
        "\xEF\xBB{\"efbb\": 1}",
        "\xBF{\"bf\": 1}",
        "\xBB\xBF{\"bbbf\": 1}",
        "\xBF\xBB{\"out of order\": 1}",
        "\xEF\xEF{\"twice\": 1}",
        "\xEF\xBB\xBF\xEF\xBB\xBF{\"two marks\": 1}",
        "\xEF{\"bom\": 2}",
        "\xBB\xBF{\"bom\": 3}",
        "\xEF\xBF{\"bom\": 4}",
        "\xBF{\"bom\": 5}",
        "\xBB{\"bom\": 6}",
        "\xEF\xBB\xBF\xEF{\"bom\": 7}",
        // A NUL that only an escape can bring, and texts that merely look like one.
        R"({"a\u0000b": "c\u0000d", "plain": "e"})",
        R"({"k": "\\u0000", "l": "\\\u0000x"})",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // Taken before the conversion, to show below that decoding the escapes didn't write into
        // the caller's string.
        const std::string before = text;
        rapidjson::Document document;
        // The size is passed along because some of the texts contain NUL bytes, and a length found
        // by searching for the terminator would cut them short.
        document.Parse(text.data(), text.size());
        // The expected value comes from the same value conversion applied to rapidjson's own
        // parse, so only the way the text is read can differ. A parse error stands for an empty
        // map.
        const ValueMap expected =
            document.HasParseError() ? ValueMap() : STValueMapFromJSON::parseValueFromJsonValue(document).asValueMap();
        EXPECT_EQ(STValueMapFromJSON::getValueMapFromJsonString(text), expected);
        EXPECT_EQ(text, before);
    }
    // Spot checks that the oracle itself read the texts.
    ValueMap escaped = STValueMapFromJSON::getValueMapFromJsonString(texts[0]);
    // The comparison above would also hold if both sides came out empty, so a few results are
    // pinned to literals. Here the six characters of the escape shrink to two UTF-8 bytes.
    EXPECT_EQ(escaped["accent"], Value("caf\xC3\xA9"));
    // The two escapes are a surrogate pair and together form one character of four UTF-8 bytes.
    EXPECT_EQ(escaped["smile"], Value("\xF0\x9F\x98\x80!"));
    EXPECT_EQ(STValueMapFromJSON::getValueMapFromJsonString(texts[1])["bom"], Value(1));
    EXPECT_EQ(STValueMapFromJSON::getValueMapFromJsonString(texts[2])["cut"], Value(2));
    EXPECT_EQ(STValueMapFromJSON::getValueMapFromJsonString("\xBB{\"\":6}"), (ValueMap{{"", Value(6)}}));
    // The bytes of the mark may be missing but not swapped: after BF is skipped, BB is no longer
    // expected and the parse fails.
    EXPECT_TRUE(STValueMapFromJSON::getValueMapFromJsonString("\xBF\xBB{\"out of order\": 1}").empty());
}

TEST(JsonConversionTest, ATextBrokenHalfWayLeavesNothingForTheNextOne) {
    // Breaks off inside an object within an array, when several levels are still open. Values left
    // over from them would show up as extra entries in the next result.
    ValueMap broken = STValueMapFromJSON::getValueMapFromJsonString(R"({"a": [1, 2, {"b": "x", "c": )");
    EXPECT_TRUE(broken.empty());
    ValueMap next = STValueMapFromJSON::getValueMapFromJsonString(R"({"d": [3]})");
    EXPECT_EQ(next.size(), 1u);
    EXPECT_EQ(next["d"], Value(ValueVector{Value(3)}));
}

TEST(JsonConversionTest, ThreadsConvertAtTheSameTimeWithoutMixingTheirTexts) {
    // The list workers convert pages off the main thread while the main thread converts too.
    const int threads = 4;
    std::vector<std::thread> workers;
    // Sized before the threads start and never resized, and each thread writes only its own
    // element, so no lock is needed.
    std::vector<int> wrong(threads, 0);
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t, &wrong] {
            for (int round = 0; round < 200; ++round) {
                // Differs for each thread and round, as 200 rounds stay below the step of 1000:
                // thread 2 in round 15 uses 2015. A text mixed up with another thread's would
                // therefore carry a wrong id.
                const std::string id = std::to_string(t * 1000 + round);
                ValueMap map = STValueMapFromJSON::getValueMapFromJsonString(R"({"rows": [{"id": )" + id + R"(, "name": "row )" + id +
                                                                             R"("}], "thread": )" + std::to_string(t) + "}");
                const ValueVector& rows = map["rows"].asValueVector();
                const bool right = map["thread"] == Value(t) && rows.size() == 1 &&
                                   rows[0].asValueMap().at("id").asString() == id && rows[0].asValueMap().at("name").asString() == "row " + id;
                // The workers only count, and the main thread judges the counts after the joins.
                wrong[static_cast<size_t>(t)] += right ? 0 : 1;
            }
        });
    }
    // Joining comes before the counts are read; reading earlier would race with the workers.
    for (std::thread& worker : workers) worker.join();
    for (int t = 0; t < threads; ++t) EXPECT_EQ(wrong[static_cast<size_t>(t)], 0) << "thread " << t;
}

TEST(JsonConversionTest, ARootThatIsNoObjectGivesAnEmptyMapWithoutAnError) {
    for (const char* text : {"[1, 2]", "42", "\"text\"", "null"}) {
        SCOPED_TRACE(text);
        ValueMap map;
        // These texts are valid JSON, so there must be no parse error line. The prefix has no
        // colon here and so matches any line that begins with that word.
        int lines = logLinesStartingWith("GetParseError", [&] { map = STValueMapFromJSON::getValueMapFromJsonString(text); });
        EXPECT_TRUE(map.empty());
        EXPECT_EQ(lines, 0);
    }
}

TEST(JsonConversionTest, DeepNestingNeitherCrashesNorExhaustsTheStack) {
    // Whatever lies at the depth limit or beyond is cut off (one log line); the levels above it
    // stay. The root object is the first level.
    struct Case {
        int depth;           // arrays nested in "deep"
        int nonEmptyLevels;  // arrays that still hold something
        int droppedLines;
    };
    const int limit = STValueMapFromJSON::kMaxDepth;
    // Were the limit 5, four arrays would all be kept, and three of them hold something because
    // the innermost is empty. With five, the innermost is cut, but the fourth still holds an entry
    // in its place, which makes four. 200000 arrays end the same way and still log one line, not
    // one for each lost level.
    const Case cases[] = {{limit - 1, limit - 2, 0}, {limit, limit - 1, 1}, {200000, limit - 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        // "kept" follows the nested arrays, so it only arrives if reading goes on properly behind
        // the part that was cut.
        const std::string json = "{\"deep\": " + std::string(c.depth, '[') + std::string(c.depth, ']') + ", \"kept\": 3}";
        ValueMap map;
        int lines = logLinesStartingWith("json: nesting deeper", [&] { map = STValueMapFromJSON::getValueMapFromJsonString(json); });
        EXPECT_EQ(lines, c.droppedLines);
        EXPECT_EQ(map["kept"], Value(3));
        const Value* level = &map["deep"];
        int levels = 0;
        // Walks down the first entries in a loop, so the check needs no recursion of its own. It
        // ends at an empty array or at a value that is no array.
        while (level->getType() == Value::Type::VECTOR && !level->asValueVector().empty()) {
            level = &level->asValueVector()[0];
            ++levels;
        }
        EXPECT_EQ(levels, c.nonEmptyLevels);
    }
}

TEST(JsonConversionTest, AFileIsReadThroughTheSearchPathsAndAMissingOneIsEmpty) {
    testsupport::TempDir dir{"client"};
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // ASSERT, because without the file the reads below would only repeat the missing case.
    ASSERT_TRUE(files->writeStringToFile(R"({"world": "science", "level": 3})", dir / "level.json"));
    ValueMap map = STValueMapFromJSON::getValueMapFromJsonFile(dir / "level.json");
    EXPECT_EQ(map["world"], Value("science"));
    EXPECT_EQ(map["level"], Value(3));
    // The caller can't tell a missing file from a bad text by the result: both give an empty map.
    EXPECT_TRUE(STValueMapFromJSON::getValueMapFromJsonFile(dir / "missing.json").empty());
}

namespace {

// A list page read the way a document reads it: the answer parsed whole, "_links" and "data"
// looked up, every entry of "data" converted on its own.
ListPage pageThroughADocument(const std::string& body) {
    ListPage page;
    rapidjson::Document document;
    // The iterative flag makes rapidjson parse without recursion, so nesting in a body doesn't use
    // up the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(body.c_str(), body.size());
    if (document.HasParseError() || !document.IsObject()) return page;
    auto links = document.FindMember("_links");
    // Only the presence of "next" counts, not its value: {"next": null} and {"next": 1} both mean
    // that another page follows. Links that are an array, such as ["next"], have no such member,
    // so the page is the last.
    const bool hasNext = links != document.MemberEnd() && links->value.IsObject() && links->value.HasMember("next");
    auto data = document.FindMember("data");
    // Without an array in "data" the page goes back with its defaults, whatever the links say, so
    // isLast is set only when hasData is.
    if (data == document.MemberEnd() || !data->value.IsArray()) return page;
    page.hasData = true;
    page.isLast = !hasNext;
    // Each entry is converted as a root of its own, so the depth limit counts from the entry and
    // not from the answer around it.
    for (const auto& entry : data->value.GetArray()) page.entries.push_back(STValueMapFromJSON::parseValueFromJsonValue(entry));
    return page;
}

// An entry whose "deep" member holds arrays nested `levels` deep.
std::string nestedEntry(int levels) {
    // The number 1 sits in the innermost array: two levels give {"deep": [[1]], "kept": 1}.
    return "{\"deep\": " + std::string(static_cast<size_t>(levels), '[') + "1" + std::string(static_cast<size_t>(levels), ']') +
           ", \"kept\": 1}";
}

}  // namespace

TEST(JsonConversionTest, AListPageReadsAsADocumentOfTheSameAnswerReadsIt) {
    // The nested bodies are sized from the constant, so they stay around the limit if it changes.
    const int limit = STValueMapFromJSON::kMaxDepth;
    const std::string bodies[] = {
        R"({"data": [{"id": 1, "avatar": null, "score": 1.0, "big": 4294967296, "neg": -2147483648}], "_links": {"next": {}}})",
        R"({"data": [{"id": 2}], "_links": {"self": {"href": "p=1"}}})",
        R"({"data": [{"id": 3}]})",
        R"({"data": [], "_links": {"next": null}})",
        R"({"data": [{"id": 4}], "_links": ["next"]})",
        R"({"data": [{"id": 5}], "_links": {"next": 1}, "more": [1, {"x": null}]})",
        R"({"data": [1, "two", null, true, [3], {}, {"a": {"b": [null, 2.5e3]}}]})",
        R"({"data": [{"x": "\u00e9\n\u0000cut", "k\u0000ey": 1, "dup": 1, "dup": "later"}]})",
        R"({"data": {"not": "an array"}, "_links": {"next": {}}})",
        R"({"data": "text"})",
        R"([{"data": []}])",
        R"(17)",
        R"({"data": [{"id": 6}])",
        "",
        "no json",
        "\xEF\xBB\xBF{\"data\": [{\"bom\": true}]}",
        "\xBB{\"data\": [{\"bom\": \"fragment\"}]}",
        std::string("{\"data\": [{\"id\": 7}]}\0{\"trailing\": 1}", 35),
        R"({"data": [{"id": 8}]} trailing)",
        // Entries nested at, just below and beyond the conversion's limit, counted from the entry.
        "{\"data\": [" + nestedEntry(limit - 2) + ", " + nestedEntry(limit - 1) + ", " + nestedEntry(limit) + ", " +
            nestedEntry(limit + 40) + "]}",
    };
    for (const std::string& body : bodies) {
        // Long bodies are cut to 120 characters to keep the failure message readable.
        SCOPED_TRACE(body.substr(0, 120));
        const ListPage expected = pageThroughADocument(body);
        const ListPage page = readListPage(body);
        EXPECT_EQ(page.hasData, expected.hasData);
        // Compared for pages without data too, so readListPage has to leave the same default
        // there.
        EXPECT_EQ(page.isLast, expected.isLast);
        EXPECT_EQ(engine::Value(page.entries), engine::Value(expected.entries));
    }
    // Spot checks that the document read the pages at all.
    EXPECT_FALSE(pageThroughADocument(bodies[0]).isLast);
    // All seven kinds of entry are kept, the null and the plain values included. The indices used
    // here follow the order of the list above, so a new body belongs at its end.
    EXPECT_EQ(pageThroughADocument(bodies[6]).entries.size(), 7u);
    // A single byte of the byte order mark before the root is skipped, and the entry behind it is
    // still read.
    EXPECT_EQ(pageThroughADocument(bodies[16]).entries.size(), 1u);
}
