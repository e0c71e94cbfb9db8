/*
 * Pins down the contract between equality, hashing, map lookup and debug text of Value. The cases
 * depend on each other: a map key is found by equality alone in a small map and by hash plus
 * equality in a large one, so two values that compare equal must also hash equal. Maps are built
 * on both sides of the size at which ValueMap starts its index.
 */
#include "kit/codec/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace panecraft {
namespace {

TEST(Value, EqualityIsNumericForDoublesAndExactOtherwise) {
    EXPECT_EQ(Value(0.0), Value(-0.0));
    EXPECT_EQ(Value(0.0).hash(), Value(-0.0).hash());
    EXPECT_EQ(Value(std::vector<double>{0.0, 1.0}), Value(std::vector<double>{-0.0, 1.0}));
    EXPECT_EQ(Value(std::vector<double>{0.0}).hash(), Value(std::vector<double>{-0.0}).hash());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(Value(nan), Value(nan));
    // The type takes part in equality: Value(1) is an I64 and Value(1.0) an F64, so they differ
    // although the numbers match. The lines below hold the same for empty lists of different
    // element types and for a List of Values against a packed I64List.
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(std::vector<std::uint8_t>{}), Value(std::vector<std::int32_t>{}));
    EXPECT_NE(Value(Value::List{Value(1)}), Value(std::vector<std::int64_t>{1}));
    EXPECT_NE(Value("a"), Value(std::vector<std::uint8_t>{'a'}));
}

TEST(Value, MapsKeepInsertionOrderButCompareAndHashWithoutIt) {
    ValueMap forward;
    ValueMap backward;
    // Forty entries exceed the threshold of 32, so both maps end up indexed, and the comparison
    // below goes through hashed lookups.
    for (int i = 0; i < 40; ++i) {
        forward.insert(Value("k" + std::to_string(i)), Value(i));
        backward.insert(Value("k" + std::to_string(39 - i)), Value(39 - i));
    }
    EXPECT_EQ(forward.entries().front().first, Value("k0"));
    EXPECT_EQ(backward.entries().front().first, Value("k39"));
    EXPECT_EQ(Value(forward), Value(backward));
    EXPECT_EQ(Value(forward).hash(), Value(backward).hash());

    // Replacing keeps the entry where it was; the index of a large map finds every key.
    EXPECT_FALSE(forward.insert(Value("k5"), Value("five")));
    EXPECT_EQ(forward.entries()[5].second, Value("five"));
    EXPECT_NE(Value(forward), Value(backward));
    for (int i = 0; i < 40; ++i) ASSERT_NE(forward.find(Value("k" + std::to_string(i))), nullptr);
    EXPECT_EQ(forward.find(Value("absent")), nullptr);
    EXPECT_TRUE(forward.erase(Value("k0")));
    // Erasing k0 moves each later entry down one place, k39 from position 39 to 38, so the lookup
    // below succeeds only if the index was rebuilt.
    EXPECT_EQ(forward.size(), 39u);
    EXPECT_NE(forward.find_key("k39"), nullptr);

    // Same keys, different values: unequal even when the sum of hashes could collide naively.
    const Value a(ValueMap{{Value(1), Value(2)}, {Value(3), Value(4)}});
    const Value b(ValueMap{{Value(1), Value(4)}, {Value(3), Value(2)}});
    EXPECT_NE(a, b);
    EXPECT_NE(a.hash(), b.hash());
}

TEST(Value, AnyValueCanBeAMapKey) {
    ValueMap map;
    const Value list_key(Value::List{Value(1), Value("x")});
    const Value map_key(ValueMap{{Value("a"), Value(0.0)}});
    map.insert(list_key, Value(1));
    map.insert(map_key, Value(2));
    map.insert(Value(-0.0), Value(3));
    // Three entries are searched linearly, so these lookups rest on deep equality and not on
    // hashes. The keys asked for are built afresh, and the one with -0.0 inside a map matches the
    // stored 0.0.
    EXPECT_EQ(*map.find(Value(Value::List{Value(1), Value("x")})), Value(1));
    EXPECT_EQ(*map.find(Value(ValueMap{{Value("a"), Value(-0.0)}})), Value(2));
    EXPECT_EQ(*map.find(Value(0.0)), Value(3));
}

TEST(Value, DebugForms) {
    EXPECT_EQ(Value().debug(), "Null");
    EXPECT_EQ(Value(true).debug(), "Bool(true)");
    EXPECT_EQ(Value(5).debug(), "I64(5)");
    EXPECT_EQ(Value(1.0).debug(), "F64(1.0)");
    EXPECT_EQ(Value(1.5).debug(), "F64(1.5)");
    EXPECT_EQ(Value("a\"b").debug(), "String(\"a\\\"b\")");
    EXPECT_EQ(Value(std::vector<std::uint8_t>{1, 2}).debug(), "U8List([1, 2])");
    EXPECT_EQ(Value(Value::List{Value(), Value(ValueMap{{Value("k"), Value(false)}})}).debug(),
              "List([Null, Map({String(\"k\"): Bool(false)})])");
}

}  // namespace
}  // namespace panecraft
