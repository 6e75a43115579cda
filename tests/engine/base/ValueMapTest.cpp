/*
 * Checks ValueMap against a std::unordered_map that serves as the model: a test makes the same
 * changes to both, and expectSameMembers then compares size, lookups and iteration. Sizes are
 * chosen around the point where the index begins, so both ways of finding a key are exercised.
 * Further tests cover what the model cannot show: return values of inserts, copies and moves,
 * equality, and maps whose members live in the allocation of the Value holding them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "engine/base/Value.h"

using namespace engine;

namespace {

// Sizes on both sides of the point where a map starts keeping its hash index.
const size_t kSizes[] = {0, 1, 2, ValueMap::kIndexedFrom - 1, ValueMap::kIndexedFrom, ValueMap::kIndexedFrom + 1,
                         100, 2000};

// Only the number varies, so distinct indices give distinct keys, and a test can rebuild any key
// from its index.
std::string keyFor(size_t i) { return "key_" + std::to_string(i); }

// Writes keys 0..size-1 with the values i + offset into both maps, through operator[].
void writeBoth(ValueMap& map, std::unordered_map<std::string, int>& model, size_t size, int offset = 0) {
    // With size 3 and offset 1, key_0, key_1 and key_2 end up holding 1, 2 and 3 in both maps.
    for (size_t i = 0; i < size; ++i) {
        map[keyFor(i)] = Value(static_cast<int>(i) + offset);
        model[keyFor(i)] = static_cast<int>(i) + offset;
    }
}

// Fails unless `map` holds exactly the members of `model`, each found through every lookup.
void expectSameMembers(const ValueMap& map, const std::unordered_map<std::string, int>& model) {
    // A failed ASSERT returns from this helper only; the calling test carries on with its next
    // step.
    ASSERT_EQ(map.size(), model.size());
    EXPECT_EQ(map.empty(), model.empty());
    for (const auto& [key, value] : model) {
        auto found = map.find(key);
        // This must stop the helper, because the lines below dereference the iterator.
        ASSERT_NE(found, map.end()) << key;
        EXPECT_EQ(found->first, key);
        EXPECT_EQ(found->second.asInt(), value) << key;
        EXPECT_EQ(map.count(key), 1u) << key;
        EXPECT_EQ(map.at(key).asInt(), value) << key;
    }
    // The loop above shows that the map has every key of the model. This walk shows the converse:
    // iteration yields no key twice and none that the model lacks.
    std::set<std::string> seen;
    for (const auto& member : map) {
        EXPECT_TRUE(seen.insert(member.first).second) << "twice: " << member.first;
        EXPECT_EQ(model.count(member.first), 1u) << "stray: " << member.first;
    }
}

}  // namespace

TEST(ValueMap, MembersAreFoundAndOverwrittenAtEverySize) {
    for (size_t size : kSizes) {
        SCOPED_TRACE(size);
        ValueMap map;
        std::unordered_map<std::string, int> model;
        writeBoth(map, model, size);
        expectSameMembers(map, model);
        EXPECT_EQ(map.find("missing"), map.end());
        EXPECT_EQ(map.count("missing"), 0u);
        // A missing key is an ordinary answer for find and count, but at() has no value to return
        // and must throw.
        EXPECT_THROW(map.at("missing"), std::out_of_range);
        // A second write of every key replaces its value without adding a member.
        writeBoth(map, model, size, 1);
        expectSameMembers(map, model);
    }
}

TEST(ValueMap, InsertKeepsAnExistingValueAndInsertOrAssignReplacesIt) {
    for (size_t size : {size_t{3}, size_t{50}}) {
        SCOPED_TRACE(size);
        ValueMap map;
        for (size_t i = 0; i < size; ++i) map.emplace(keyFor(i), Value(1));
        // A key from the middle: key_1 when size is 3, key_25 when it is 50.
        const std::string key = keyFor(size / 2);

        auto inserted = map.insert({key, Value(2)});
        EXPECT_FALSE(inserted.second);
        EXPECT_EQ(inserted.first->second.asInt(), 1);
        EXPECT_FALSE(map.emplace(key, Value(3)).second);
        // try_emplace is given the 4 itself rather than a Value. Like the two calls before it, it
        // must leave the 1 written at the start.
        EXPECT_FALSE(map.try_emplace(key, 4).second);
        EXPECT_EQ(map.at(key).asInt(), 1);

        // The flag tells whether a member was added, not whether something was written: it is
        // false here although the value changes from 1 to 5.
        auto assigned = map.insert_or_assign(key, Value(5));
        EXPECT_FALSE(assigned.second);
        EXPECT_EQ(map.at(key).asInt(), 5);
        EXPECT_EQ(map.size(), size);

        auto added = map.insert_or_assign(std::string("new"), Value("text"));
        EXPECT_TRUE(added.second);
        EXPECT_EQ(added.first->first, "new");
        EXPECT_EQ(map.size(), size + 1);
        EXPECT_EQ(map.at("new").asString(), "text");
    }
}

TEST(ValueMap, KeysThatDifferOnlyInTheirLastByteOrByANulStayApart) {
    ValueMap map;
    // The explicit length 3 keeps the NUL and the byte after it. Built from the bare literal, both
    // strings would end at the NUL and equal the second key, "a".
    const std::string keys[] = {"", "a", std::string("a\0b", 3), std::string("a\0c", 3), "ab", "ac"};
    for (int i = 0; i < 6; ++i) map[keys[i]] = Value(i);
    ASSERT_EQ(map.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(map.at(keys[i]).asInt(), i) << i;
}

TEST(ValueMap, EraseByKeyAndDuringIterationLeavesTheOthersReachable) {
    for (size_t size : kSizes) {
        SCOPED_TRACE(size);
        ValueMap map;
        std::unordered_map<std::string, int> model;
        writeBoth(map, model, size);
        // Every third key by key; a missing key erases nothing.
        for (size_t i = 0; i < size; i += 3) {
            // The indices 0, 3, 6 and so on stay below size, so each key is present and exactly
            // one member goes.
            EXPECT_EQ(map.erase(keyFor(i)), 1u);
            model.erase(keyFor(i));
        }
        EXPECT_EQ(map.erase("missing"), 0u);
        expectSameMembers(map, model);

        // The odd values while walking the map; each member is visited exactly once.
        std::set<std::string> visited;
        // The loop header has no increment because the body chooses the next position: erase
        // returns the iterator after the erased member, and the erased one can no longer be
        // advanced.
        for (auto it = map.begin(); it != map.end();) {
            EXPECT_TRUE(visited.insert(it->first).second) << "visited twice: " << it->first;
            it = it->second.asInt() % 2 ? map.erase(it) : std::next(it);
        }
        // The model has not lost its odd values yet, so its size is still the number of members
        // the walk started with. The line below then brings it level with the map.
        EXPECT_EQ(visited.size(), model.size());
        for (auto it = model.begin(); it != model.end();) it = it->second % 2 ? model.erase(it) : std::next(it);
        expectSameMembers(map, model);

        // Erased keys can come back.
        for (size_t i = 0; i < size; i += 3) {
            map[keyFor(i)] = Value(-1);
            model[keyFor(i)] = -1;
        }
        expectSameMembers(map, model);
    }
}

TEST(ValueMap, ARandomRunOfChangesMatchesAStandardMap) {
    // Few distinct keys for many operations: long probe runs in the index, and erasures in
    // the middle of them.
    std::mt19937 random(20261227);
    // The 20000 steps revisit 12 or 40 keys hundreds of times each, while 3000 keys let the map
    // grow large.
    for (int distinct : {12, 40, 3000}) {
        SCOPED_TRACE(distinct);
        ValueMap map;
        std::unordered_map<std::string, int> model;
        for (int step = 0; step < 20000; ++step) {
            const std::string key = keyFor(random() % distinct);
            // Half of the steps write, a quarter erase and a quarter only look. A key is therefore
            // present about two thirds of the time, roughly 8 of 12 or 27 of 40, so erasures keep
            // hitting existing members as well as missing ones.
            switch (random() % 4) {
                case 0:
                case 1:
                    map[key] = Value(step);
                    model[key] = step;
                    break;
                case 2: EXPECT_EQ(map.erase(key), model.erase(key)); break;
                default: EXPECT_EQ(map.count(key), model.count(key)); break;
            }
            // A full comparison walks both maps, so it runs at step 0 and then once every 1000
            // steps; the return values compared above cover the steps between.
            if (step % 1000 == 0) expectSameMembers(map, model);
        }
        expectSameMembers(map, model);
        map.clear();
        model.clear();
        expectSameMembers(map, model);
        // Writing after clear() shows that no trace of the erased members disturbs later lookups.
        map["again"] = Value(1);
        model["again"] = 1;
        expectSameMembers(map, model);
    }
}

TEST(ValueMap, CopiesAreIndependentAndMovesLeaveAnEmptyUsableMap) {
    for (size_t size : {size_t{4}, size_t{300}}) {
        SCOPED_TRACE(size);
        ValueMap original;
        std::unordered_map<std::string, int> model;
        writeBoth(original, model, size);
        ValueMap copy(original);
        // The copy gets one changed, one erased and one added member, so storage shared with the
        // original would show up in any of three ways.
        copy[keyFor(0)] = Value(-5);
        copy.erase(keyFor(1));
        copy["extra"] = Value(1);
        expectSameMembers(original, model);
        EXPECT_EQ(copy.size(), size);  // one erased, one added
        EXPECT_EQ(copy.at(keyFor(0)).asInt(), -5);

        ValueMap assigned;
        // Assignment must replace, not merge: the model has no "old", so a leftover member fails
        // the size check.
        assigned["old"] = Value(1);
        assigned = original;
        expectSameMembers(assigned, model);

        ValueMap moved(std::move(original));
        expectSameMembers(moved, model);
        // The map is read after the move on purpose. It must be empty and ready for writing, which
        // is more than the valid but unspecified state the standard asks of its own moved-from
        // containers.
        EXPECT_TRUE(original.empty());
        original["fresh"] = Value(2);
        EXPECT_EQ(original.at("fresh").asInt(), 2);
        EXPECT_EQ(original.size(), 1u);

        ValueMap moveAssigned;
        moveAssigned = std::move(moved);
        expectSameMembers(moveAssigned, model);

        // At this point one map holds all the members and the other only "fresh"; afterwards each
        // must hold what the other had.
        swap(moveAssigned, original);
        expectSameMembers(original, model);
        EXPECT_EQ(moveAssigned.size(), 1u);
        EXPECT_EQ(moveAssigned.at("fresh").asInt(), 2);
    }
}

TEST(ValueMap, EqualityIgnoresOrderButNotValuesOrKeys) {
    ValueMap forward;
    ValueMap backward;
    for (int i = 0; i < 40; ++i) forward[keyFor(i)] = Value(i);
    for (int i = 39; i >= 0; --i) backward[keyFor(i)] = Value(i);
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(Value(forward), Value(backward));

    // The keys still match, but the text "7" is not equal to the integer 7, so the type of a value
    // counts too.
    backward[keyFor(7)] = Value("7");
    EXPECT_NE(forward, backward);
    backward[keyFor(7)] = Value(7);
    backward.erase(keyFor(8));
    // With key_8 gone and "other" added, both maps have 40 members again. Only the keys can tell
    // them apart, so comparing sizes is not enough.
    backward["other"] = Value(8);
    EXPECT_NE(forward, backward);
    backward.erase("other");
    // Now 39 members face 40, and everything left in backward is also in forward; the difference
    // in size must still count.
    EXPECT_NE(forward, backward);
    EXPECT_EQ(ValueMap{}, ValueMap{});
}

TEST(ValueMap, ReserveAndRangeConstructionKeepTheFirstOfRepeatedKeys) {
    ValueMap reserved;
    reserved.reserve(500);
    for (int i = 0; i < 500; ++i) reserved[keyFor(i)] = Value(i);
    EXPECT_EQ(reserved.size(), 500u);
    EXPECT_EQ(reserved.at(keyFor(499)).asInt(), 499);

    // The second "a" is dropped, so the list of three yields two members and "a" stays 1.
    ValueMap listed{{"a", Value(1)}, {"b", Value(2)}, {"a", Value(3)}};
    EXPECT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed.at("a").asInt(), 1);

    const std::unordered_map<std::string, Value> source{{"x", Value(1)}, {"y", Value("two")}};
    ValueMap ranged(source.begin(), source.end());
    EXPECT_EQ(ranged.size(), 2u);
    EXPECT_EQ(ranged.at("y").asString(), "two");
}

// A map made with room in its Value's allocation (as parsed objects and copied maps are): its
// members move out of that room whenever the map or its members leave the Value, so nothing
// points into an allocation that is gone (the sanitizer build catches any that do).
TEST(ValueMap, MembersInAValuesRoomOutliveTheValueWhereverTheyGo) {
    const size_t room = 6;
    auto filled = [&](size_t members) {
        Value value = Value::mapWithRoom(room);
        // Each text contains its own key, so a value that ends up under the wrong key is noticed.
        for (size_t i = 0; i < members; ++i) value.asValueMap()[keyFor(i)] = Value(keyFor(i) + " long enough for the heap");
        return value;
    };
    auto expectFilled = [](const ValueMap& map, size_t members) {
        ASSERT_EQ(map.size(), members);
        for (size_t i = 0; i < members; ++i) EXPECT_EQ(map.at(keyFor(i)).asString(), keyFor(i) + " long enough for the heap");
    };
    // For a room of 6 these are an empty map, one place left, exactly full, one member too many,
    // and a size past the start of the index.
    for (size_t members : {size_t{0}, room - 1, room, room + 1, ValueMap::kIndexedFrom + 3}) {
        SCOPED_TRACE(members);
        {
            // Members that fit stay in place while the room fills.
            Value value = Value::mapWithRoom(room);
            ValueMap& map = value.asValueMap();
            map["first"] = Value(1);
            const ValueMap::value_type* first = &*map.begin();
            // The bound is capped at the room: for 7 members the loop adds key_1 to key_5, which
            // makes 6 with "first". The address taken above must then still be that of the first
            // member.
            for (size_t i = 1; i < std::min(members, room); ++i) map[keyFor(i)] = Value(2);
            EXPECT_EQ(&*map.begin(), first);
        }
        {
            ValueMap moved;
            {
                // The inner scope destroys the Value and its allocation before the members are
                // read, so the moved map must own them by then.
                Value value = filled(members);
                moved = std::move(value.asValueMap());
                EXPECT_TRUE(value.asValueMap().empty());
            }
            expectFilled(moved, members);
        }
        {
            ValueMap constructed = [&] {
                Value value = filled(members);
                // The Value dies when the lambda returns, so the new map cannot keep using its
                // room.
                return ValueMap(std::move(value.asValueMap()));
            }();
            expectFilled(constructed, members);
        }
        {
            ValueMap other{{"other", Value(1)}};
            {
                Value value = filled(members);
                // Only one side has a room. Its members have to leave it, and "other" has to
                // arrive in the Value's map.
                swap(other, value.asValueMap());
                EXPECT_EQ(value.asValueMap().at("other").asInt(), 1);
            }
            expectFilled(other, members);
        }
        {
            // A copy goes into a room of its own; a copy assigned over a room map fills it.
            Value original = filled(members);
            Value copy(original);
            // Emptying the original first shows that the copy shares nothing with it.
            original.asValueMap().clear();
            expectFilled(copy.asValueMap(), members);
            Value target = filled(2);
            target.asValueMap() = copy.asValueMap();
            // Dropping the source of the assignment leaves target as the only owner of what is
            // checked next.
            copy = Value();
            expectFilled(target.asValueMap(), members);
            EXPECT_EQ(Value(target.asValueMap()), target);
        }
        {
            // A member map taken over by the map that holds it.
            Value outer = Value::mapWithRoom(2);
            outer.asValueMap()["inner"] = filled(members);
            outer.asValueMap()["spare"] = Value(3);
            ValueMap& map = outer.asValueMap();
            // The source lives inside the destination, so its members must be taken before the old
            // ones, "inner" among them, are destroyed. The size check also shows that "inner" and
            // "spare" are gone.
            map = std::move(map.at("inner").asValueMap());
            expectFilled(map, members);
        }
    }
}
