/*
 * Checks that NativeInterfaceMapUtils::toJsonMap turns a dynamically typed map into one keyed by
 * text.
 */
#include "ui/zyn_utils/native_interface_map_utils.h"

#include "kit/async/exception.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

using panecraft::Value;
using panecraft::ValueMap;

TEST(NativeInterfaceMapUtilsTest, CopiesTextKeysSkipsNullKeysAndKeepsNestedValues) {
    const Value nested = ValueMap{{1, "one"}};
    // The null key goes together with its value, but the null inside the list and the number key
    // of the nested map stay.
    ValueMap native{{"source", "mic"}, {Value(), "dropped"}, {"nested", nested}, {"list", Value::List{Value(1), Value()}}};
    const JsonMap map = NativeInterfaceMapUtils::toJsonMap(native);
    EXPECT_EQ(map, (JsonMap{{"source", Value("mic")}, {"nested", nested}, {"list", Value::List{Value(1), Value()}}}));
    EXPECT_TRUE(NativeInterfaceMapUtils::toJsonMap(Value()).empty());
}

TEST(NativeInterfaceMapUtilsTest, RefusesKeysOtherThanTextAndValuesOtherThanMaps) {
    // The first map mixes a text key with the key 7: one bad key refuses the whole map.
    for (const Value& bad : {Value(ValueMap{{"ok", 1}, {7, 2}}), Value(ValueMap{{true, 1}}), Value("text"), Value(3)}) {
        EXPECT_THROW(NativeInterfaceMapUtils::toJsonMap(bad), kit::ArgumentError) << bad.debug();
    }
}

}  // namespace
}  // namespace zyn
