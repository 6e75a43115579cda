/*
 * Checks reference counting, variant values, geometry, random numbers and log capture with plain
 * tests that share no fixture. The lifetime tests give an object the address of a local counter
 * and read it after a release or a drain, when the object itself can no longer be asked. The
 * autorelease pool and the random stream are process-wide, so tests that depend on their state
 * clear or seed them first. The value tests convert, copy and move values, then read them back to
 * see that content and type survive.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

using namespace engine;

namespace {

// Reports its own destruction through a counter owned by the test, which has to outlive the
// object.
class Counted : public Ref {
public:
    explicit Counted(int* deaths) : _deaths(deaths) {}
    ~Counted() override { ++*_deaths; }

private:
    int* _deaths;
};

}  // namespace

TEST(Ref, AutoreleasedObjectLivesUntilThePoolDrains) {
    // Drains what earlier tests left, so the drain below concerns this object alone.
    AutoreleasePool::getInstance()->clear();
    int deaths = 0;
    auto* obj = new Counted(&deaths);
    obj->autorelease();
    obj->retain();  // a parent keeps it
    // The count goes from 1 at creation to 2 with the retain, and the drain gives up one, leaving
    // the parent's reference.
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(obj->getReferenceCount(), 1u);
    obj->release();
    EXPECT_EQ(deaths, 1);
}

TEST(Ref, UnretainedAutoreleasedObjectDiesAtDrain) {
    AutoreleasePool::getInstance()->clear();
    int deaths = 0;
    (new Counted(&deaths))->autorelease();
    // autorelease() only postpones the release; nothing dies until the pool is cleared.
    EXPECT_EQ(deaths, 0);
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(deaths, 1);
}

// Eight threads make 10000 balanced pairs each, so the count has to end where it began. The
// creator's reference keeps it above zero throughout, so no worker can destroy the object.
TEST(Ref, CountsAreSafeAcrossThreads) {
    int deaths = 0;
    auto* obj = new Counted(&deaths);
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t) {
        workers.emplace_back([obj] {
            for (int i = 0; i < 10000; ++i) {
                obj->retain();
                obj->release();
            }
        });
    }
    // All workers must be done before the count is read and the last reference dropped.
    for (auto& w : workers) w.join();
    EXPECT_EQ(obj->getReferenceCount(), 1u);
    obj->release();
    EXPECT_EQ(deaths, 1);
}

TEST(Value, ConversionsTheGameReliesOn) {
    // Doubles are cut towards zero, so 41.9 gives 41 and -2.7 gives -2.
    EXPECT_EQ(Value(41.9).asInt(), 41);
    EXPECT_EQ(Value(-2.7).asInt(), -2);
    EXPECT_EQ(Value(12).asString(), "12");
    EXPECT_EQ(Value(0.1).asString(), "0.1");
    EXPECT_EQ(Value(1e300).asDouble(), 1e300);
    EXPECT_EQ(Value("42").asInt(), 42);
    EXPECT_DOUBLE_EQ(Value("2.5").asDouble(), 2.5);
    EXPECT_EQ(Value("abc").asInt(), 0);
    EXPECT_FALSE(Value("false").asBool());
    EXPECT_TRUE(Value("yes").asBool());
    EXPECT_EQ(Value(true).asString(), "true");
    EXPECT_EQ(Value().asString(), "");
}

TEST(Value, DoubleTextRoundTripsExactly) {
    // One third needs 17 significant digits to come back unchanged, and 5e-324 is the smallest
    // positive double.
    for (double d : {0.1, 1.0 / 3.0, 123456789.123456789, -0.000001234, 5e-324}) {
        EXPECT_EQ(Value(Value(d).asString()).asDouble(), d) << d;
    }
}

TEST(Value, WideIntegersKeepTheirMagnitudeInsteadOfWrapping) {
    // 13-digit game ids and millisecond times arrive as 64-bit integers.
    EXPECT_EQ(Value(1700000000123LL).getType(), Value::Type::DOUBLE);
    // A double holds whole numbers exactly up to 2^53, about 9.0e15, so a 13-digit id loses
    // nothing.
    EXPECT_EQ(Value(1700000000123LL).asDouble(), 1700000000123.0);
    EXPECT_EQ(Value(1700000000123LL).asString(), "1700000000123");
    EXPECT_EQ(Value(-5000000000L).asDouble(), -5000000000.0);
    EXPECT_EQ(Value(3000000000u).asDouble(), 3000000000.0);
    // Reading it as an int stops at the largest int instead of wrapping to -1294967296.
    EXPECT_EQ(Value(3000000000u).asInt(), 2147483647);
    // Values that fit stay integers.
    EXPECT_EQ(Value(2147483647LL).getType(), Value::Type::INTEGER);
    EXPECT_EQ(Value(-2147483648LL).asInt(), -2147483647 - 1);
    EXPECT_EQ(Value(7u).getType(), Value::Type::INTEGER);
}

TEST(Value, WrongContainerTypeGivesEmptyContainer) {
    Value text("x");
    EXPECT_TRUE(text.asValueMap().empty());
    EXPECT_TRUE(text.asValueVector().empty());
    // The temporary map is gone after this statement, so the null value read below lives outside
    // it.
    const Value& missing = valueForKey(ValueMap{}, "nope");
    EXPECT_TRUE(missing.isNull());
    EXPECT_EQ(missing.asString(), "");
}

TEST(Value, NestedCopiesAreDeep) {
    ValueMap inner{{"a", Value(1)}};
    ValueMap outer{{"inner", Value(inner)}, {"list", Value(ValueVector{Value(1), Value("two")})}};
    Value v(outer);
    Value copy = v;
    copy.asValueMap()["inner"].asValueMap()["a"] = Value(2);
    EXPECT_EQ(v.asValueMap().at("inner").asValueMap().at("a").asInt(), 1);
    EXPECT_EQ(copy.asValueMap().at("inner").asValueMap().at("a").asInt(), 2);
    // Assigning a value from inside itself keeps the data.
    v = v.asValueMap().at("inner");
    EXPECT_EQ(v.asValueMap().at("a").asInt(), 1);
}

TEST(Value, ReassigningAcrossKindsAndMovingKeepsOnlyTheNewContent) {
    const std::string longText(100, 'x');  // beyond any inline text buffer
    Value v(longText);
    v = Value(ValueMap{{"k", Value(longText)}});
    EXPECT_EQ(v.asString(), "");
    EXPECT_EQ(v.asValueMap().at("k").asString(), longText);
    v = Value(2.5);
    EXPECT_TRUE(v.asValueMap().empty());
    EXPECT_EQ(v.asString(), "2.5");

    Value moved(std::move(v));
    EXPECT_EQ(moved.asDouble(), 2.5);
    EXPECT_TRUE(v.isNull());  // NOLINT(bugprone-use-after-move): a moved-from value is empty

    // A held map stays where it is while the value holding it moves through a growing vector.
    ValueVector list;
    list.push_back(Value(ValueMap{{"a", Value(longText)}}));
    // A hundred insertions make the vector reallocate and move its values. The address stays the
    // same because the map is not stored inside the value itself.
    const ValueMap* held = &list[0].asValueMap();
    for (int i = 0; i < 100; ++i) list.push_back(Value(longText));
    EXPECT_EQ(&list[0].asValueMap(), held);
    EXPECT_EQ(held->at("a").asString(), longText);
    EXPECT_EQ(list[100].asString(), longText);
}

TEST(Value, TextsOfEveryLengthSurviveCopiesMovesAndConversions) {
    // Short texts sit inside the value, longer ones in a block of their own: both sides of the
    // boundary, with NUL bytes inside, through every way a text is made, copied and read.
    for (size_t length : {size_t{0}, size_t{1}, size_t{14}, size_t{15}, size_t{16}, size_t{17}, size_t{200}}) {
        SCOPED_TRACE(length);
        std::string text(length, 'a');
        // Puts 0 and 5 in turn at every fifth place, as in "0aaaa5aaaa0", so shifted or cut text
        // does not compare equal by chance.
        for (size_t i = 0; i < length; i += 5) text[i] = static_cast<char>('0' + i % 10);
        // With a NUL in the middle, code that relied on a terminator would lose the second half; a
        // length of 16 has it at index 8.
        if (length > 3) text[length / 2] = '\0';
        // Covers the three ways in: a copied string, a moved string, and a pointer with a length.
        const Value made[] = {Value(text), Value(std::string(text)), Value(text.data(), text.size())};
        for (const Value& value : made) {
            EXPECT_EQ(value.getType(), Value::Type::STRING);
            EXPECT_EQ(value.asString(), text);
            EXPECT_EQ(value, Value(text));
        }
        Value copy(made[0]);
        Value assigned(7);
        assigned = made[1];
        Value moved(std::move(copy));
        EXPECT_TRUE(copy.isNull());  // NOLINT(bugprone-use-after-move): a moved-from value is empty
        EXPECT_EQ(moved.asString(), text);
        EXPECT_EQ(assigned.asString(), text);
        assigned = Value(1.5);
        EXPECT_EQ(assigned.asString(), "1.5");
        // A text one byte shorter or different is another text.
        if (length > 0) {
            EXPECT_NE(moved, Value(text.substr(0, length - 1)));
            std::string other = text;
            // No text above contains a z, so this always changes the last byte.
            other[length - 1] = 'z';
            EXPECT_NE(moved, Value(other));
        }
    }
    // Numbers and flags read from texts of either kind, up to a NUL.
    EXPECT_EQ(Value("   1234567890123456789").asDouble(), 1234567890123456789.0);
    // The literal is split because \034 would be read as one octal escape. The five bytes are 1,
    // 2, NUL, 3 and 4, and the number ends at the NUL.
    EXPECT_EQ(Value(std::string("12\0" "34", 5)).asInt(), 12);
    EXPECT_EQ(Value(std::string(40, '9')).asInt(), 2147483647);
    EXPECT_FALSE(Value(std::string("false")).asBool());
    // Only the first four letters are taken, and "fals" is not the word for false.
    EXPECT_TRUE(Value(std::string("false", 4)).asBool());
    EXPECT_EQ(Value(nullptr).asString(), "");
}

TEST(Geometry, TransformsAndRects) {
    // The scale acts first and the translation second: (1, 1) becomes (2, 3), then (12, 8). The
    // other order would give (22, 18).
    AffineTransform t = AffineTransform::translation(10, 5).concat(AffineTransform::scale(2, 3));
    Vec2 p = t.apply(Vec2(1, 1));
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 8);
    Vec2 back = t.inverse().apply(p);
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.y, 1, 1e-5);
    Rect r;
    ASSERT_TRUE(parseRect("{{2,4},{30,40}}", r));
    EXPECT_EQ(r, Rect(2, 4, 30, 40));
    EXPECT_FALSE(parseRect("{{2,4},{30}}", r));
    // The far edges belong to the rectangle.
    EXPECT_TRUE(Rect(0, 0, 10, 10).containsPoint(Vec2(10, 10)));
    EXPECT_FALSE(Rect(0, 0, 10, 10).containsPoint(Vec2(10.01f, 5)));
}

TEST(Random, SeededStreamRepeatsAndMatchesPosix) {
    Random::seed(1234);
    long a = Random::next();
    long b = Random::next();
    Random::seed(1234);
    EXPECT_EQ(Random::next(), a);
    EXPECT_EQ(Random::next(), b);
    srand48(1234);
    Random::seed(1234);
    // The stream has to equal POSIX lrand48 for the same seed, so another generator cannot be
    // swapped in even if it repeats well.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Random::next(), lrand48());
    for (int i = 0; i < 1000; ++i) {
        float f = Random::fraction();
        ASSERT_GE(f, 0.f);
        ASSERT_LT(f, 1.f);
    }
}

TEST(Log, CaptureSeesLinesAndUserTextIsNotAFormat) {
    LogCapture capture;
    // As a format this would read missing arguments and write through %n; as an argument it comes
    // out unchanged.
    std::string hostile = "%s%s%n";
    log("user said %s", hostile.c_str());
    EXPECT_TRUE(capture.contains("user said %s%s%n"));
}
