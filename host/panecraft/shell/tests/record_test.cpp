/*
 * Pins down how dynamic values become typed records and back, including the exact wording of each
 * tested read error. Reading accepts a map keyed by field name or a list in field order, and
 * reports a failure as a ValueError whose text is compared literally. Writing produces maps with
 * null for absent optionals and plain integers for handles. Small builders supply nearly valid
 * input, so that each error case isolates the value it is about; changing a field name, the field
 * order or a message in the mapping shows up here.
 */
#include "host/panecraft/shell/api_model.h"
#include "host/panecraft/shell/window_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace panecraft {
namespace {

using Map = ValueMap;
using List = Value::List;

// Folds a read into one string so that successes and failures fit the same table. The record
// itself is dropped, so "ok" says that the value was accepted and nothing about what was read; the
// later tests check the contents.
template <typename T>
std::string outcome(const Value& value) {
    auto result = from_value<T>(value);
    return result ? "ok" : result.error().to_string();
}

// Makes a byte-array value rather than a text value, to test places where bytes may stand in for
// text.
Value bytes_of(std::string_view text) { return Value(Bytes(text.begin(), text.end())); }

// Builds the WindowStyle fields that must be present, minus one. A name that matches no key leaves
// the map complete, which the last use in this document relies on.
Map window_style_without(std::string_view skipped) {
    Map map;
    const std::pair<const char*, Value> all[] = {
        {"frame", Value("regular")},       {"canResize", Value(true)},   {"canClose", Value(true)},
        {"canMinimize", Value(true)},      {"canMaximize", Value(true)}, {"canFullScreen", Value(false)},
        {"alwaysOnTop", Value(false)},
    };
    for (const auto& [key, value] : all) {
        if (key != skipped) map.insert(Value(key), value);
    }
    return map;
}

// Takes the map by value, so the caller's copy stays as it was. Callers leave the key out of the
// map first, so the new value is the single entry for it.
Map with(Map map, const char* key, Value value) {
    map.insert(Value(key), std::move(value));
    return map;
}

// A menu item in list form, where position decides the field: the title is at index 1, the check
// status at index 4, and the last three nulls are optional fields left empty.
const Value kMenuItemList(List{Value(1), Value("Open"), Value(true), Value(false), Value("none"), Value(), Value(),
                               Value()});

// Cuts the list or pads it with nulls. Seven elements are then one too few for MenuItem, while
// nine are accepted with the extra one ignored.
List menu_item_list(std::size_t n) {
    List items = *kMenuItemList.as_list();
    items.resize(n, Value());
    return items;
}

// The read is a callable because the record type is a template argument: it must be fixed inside
// each case, while the table itself needs one common type.
struct ReadCase {
    const char* name;
    std::function<std::string()> read;
    std::string expected;
};

TEST(RecordMapping, ReadingErrorTexts) {
    // The expected texts name the kind of value found and then what the reader wanted. The value
    // is quoted as well for booleans, numbers and strings, but not for nulls, maps and byte
    // arrays.
    const std::vector<ReadCase> cases = {
        // Wrong kinds of values.
        {"bool for a struct", [] { return outcome<WindowStyle>(Value(true)); },
         "invalid type: boolean `true`, expected struct WindowStyle"},
        {"null for a struct", [] { return outcome<SetMenuRequest>(Value()); },
         "invalid type: unit value, expected struct SetMenuRequest"},
        {"float for an integer", [] { return outcome<MenuAction>(Value(Map{{Value("handle"), Value(1)}, {Value("id"), Value(1.5)}})); },
         "invalid type: floating point `1.5`, expected i64"},
        {"string for an integer, escaped",
         [] { return outcome<MenuDestroyRequest>(Value(Map{{Value("handle"), Value("a\"b")}})); },
         "invalid type: string \"a\\\"b\", expected i64"},
        {"null handle", [] { return outcome<WindowCreateRequest>(Value(Map{{Value("parent"), Value()}, {Value("initData"), Value()}})); },
         "invalid type: unit value, expected i64"},
        {"null for a list", [] {
             // A one-entry map names an enum variant by its key and carries a payload as its
             // value. These variants have no payload, so the value must be null; the accepted form
             // further down differs from this one in that null alone.
             return outcome<DragResult>(Value(Map{{Value("effect"), Value(Map{{Value("Copy"), Value(true)}})}}));
         },
         "invalid type: boolean `true`, expected unit"},
        {"map for a list", [] { return outcome<KeyboardMap>(Value(Map{{Value("keys"), Value(Map{})}})); },
         "invalid type: map, expected a sequence"},
        {"number for a boolean", [] { return outcome<PopupMenuResponse>(Value(Map{{Value("itemSelected"), Value(1)}})); },
         "invalid type: integer `1`, expected a boolean"},
        {"non-text key of a text map",
         [] { return outcome<DragData>(Value(Map{{Value("properties"), Value(Map{{Value(1), Value(2)}})}})); },
         "invalid type: integer `1`, expected a string"},
        {"non-text field key",
         [] { return outcome<MenuDestroyRequest>(Value(Map{{Value("handle"), Value(1)}, {Value(1), Value(2)}})); },
         "invalid type: integer `1`, expected field identifier"},
        // Values out of range.
        {"i32 overflow",
         [] {
             // One above the largest 32-bit signed integer. It is built as a 64-bit value so that
             // it arrives intact and the reader has to do the range check.
             return outcome<ImageData>(Value(Map{{Value("width"), Value(std::int64_t(2147483648LL))}, {Value("height"), Value(1)},
                                                 {Value("bytesPerRow"), Value(4)}, {Value("data"), Value(Bytes{})}}));
         },
         "invalid value: integer `2147483648`, expected i32"},
        {"byte above 255",
         [] {
             // The first element fits and the second is the smallest number that does not, so
             // elements are checked one by one.
             return outcome<ImageData>(Value(Map{{Value("width"), Value(1)}, {Value("height"), Value(1)}, {Value("bytesPerRow"), Value(4)},
                                                 {Value("data"), Value(List{Value(1), Value(256)})}}));
         },
         "invalid value: integer `256`, expected u8"},
        {"text that is not UTF-8",
         [] { return outcome<StatusItemSetHintRequest>(Value(Map{{Value("handle"), Value(1)}, {Value("hint"), Value(Bytes{0xFF})}})); },
         "invalid value: byte array, expected a string"},
        // Missing and duplicate fields.
        {"missing required", [] { return outcome<WindowStyle>(Value(window_style_without("canMaximize"))); },
         "missing field `canMaximize`"},
        {"first missing in declaration order",
         [] { return outcome<Accelerator>(Value(Map{{Value("meta"), Value(true)}, {Value("label"), Value("a")}})); },
         "missing field `alt`"},
        {"missing initData", [] { return outcome<WindowCreateRequest>(Value(Map{{Value("parent"), Value(1)}})); },
         "missing field `initData`"},
        {"missing preselectFirst",
         [] {
             // Both other fields are given, and zero coordinates count as present, so the missing
             // field is the one named.
             return outcome<PopupMenuRequest>(Value(Map{{Value("handle"), Value(1)},
                                                        {Value("position"), Value(Map{{Value("x"), Value(0)}, {Value("y"), Value(0)}})}}));
         },
         "missing field `preselectFirst`"},
        {"duplicate via text and bytes",
         [] { return outcome<MenuDestroyRequest>(Value(Map{{Value("handle"), Value(1)}, {bytes_of("handle"), Value(2)}})); },
         "duplicate field `handle`"},
        // List forms.
        {"rect too short", [] { return outcome<Rect>(Value(std::vector<double>{1, 2, 3})); },
         "invalid length 3, expected struct _Rect with 4 elements"},
        {"two-field record from one element",
         [] { return outcome<WindowGeometryRequest>(Value(List{Value(Map{})})); },
         "invalid length 1, expected struct WindowGeometryRequest with 2 elements"},
        {"one-field record from none", [] { return outcome<MenuDestroyRequest>(Value(List{})); },
         "invalid length 0, expected struct MenuDestroyRequest with 1 element"},
        {"menu item from seven", [] { return outcome<MenuItem>(Value(menu_item_list(7))); },
         "invalid length 7, expected struct MenuItem with 8 elements"},
        {"handle as a bare number", [] { return outcome<MenuDestroyRequest>(Value(std::vector<std::int64_t>{5})); },
         "invalid type: integer `5`, expected tuple struct MenuHandle"},
        {"option as a bare number", [] { return outcome<SetMenuRequest>(Value(std::vector<std::int64_t>{5})); },
         "invalid type: integer `5`, expected option"},
        {"bare float for an integer", [] { return outcome<HotKeyCreateRequest>(Value(std::vector<double>{1, 2})); },
         "invalid type: floating point `1.0`, expected struct Accelerator"},
        {"window parent in a typed list", [] { return outcome<WindowCreateRequest>(Value(std::vector<std::int64_t>{1, 2})); },
         "invalid type: integer `1`, expected tuple struct WindowHandle"},
        // Enumerations.
        {"variant in wrong case", [] { return outcome<WindowStyle>(Value(with(window_style_without("frame"), "frame", Value("NoTitle")))); },
         "unknown variant `NoTitle`, expected one of `regular`, `noTitle`, `noFrame`"},
        {"two variants", [] {
             // An empty geometry is acceptable because its fields are optional, which leaves the
             // preference as the value to be refused. With two variants the text says "or" instead
             // of "one of".
             return outcome<WindowGeometryRequest>(Value(Map{{Value("geometry"), Value(Map{})}, {Value("preference"), Value("x")}}));
         },
         "unknown variant `x`, expected `preferFrame` or `preferContent`"},
        {"five variants listed in order",
         [] {
             // Works on a copy, since the shared list is used by other cases. Index 4 is the check
             // status, and the wrong capital letter shows that variant names match by exact case.
             List item = *kMenuItemList.as_list();
             item[4] = Value("CheckOn");
             return outcome<MenuItem>(Value(item));
         },
         "unknown variant `CheckOn`, expected one of `none`, `checkOn`, `checkOff`, `radioOn`, `radioOff`"},
        {"lower-case effect", [] { return outcome<DragResult>(Value(Map{{Value("effect"), Value("copy")}})); },
         "unknown variant `copy`, expected one of `None`, `Copy`, `Link`, `Move`"},
        {"empty map for an enum", [] { return outcome<DragResult>(Value(Map{{Value("effect"), Value(Map{})}})); },
         "Value is of wrong type"},
        {"integer for an enum", [] { return outcome<DragResult>(Value(Map{{Value("effect"), Value(1)}})); },
         "Value is of wrong type"},
        {"non-text variant name",
         [] { return outcome<DragResult>(Value(Map{{Value("effect"), Value(Map{{Value(1), Value()}})}})); },
         "Name must be string"},
        {"allowed effects null",
         [] {
             // A record in list form whose elements use different forms themselves: the image is a
             // map and the rectangle a typed list of four doubles. The null in third place is
             // refused because the allowed effects are a required list, not an optional one.
             return outcome<DragRequest>(Value(List{Value(Map{{Value("width"), Value(1)}, {Value("height"), Value(1)},
                                                                {Value("bytesPerRow"), Value(4)}, {Value("data"), Value(Bytes{})}}),
                                                    Value(std::vector<double>{0, 0, 1, 1}), Value(), Value(Map{})}));
         },
         "invalid type: unit value, expected a sequence"},
        // Accepted forms.
        {"enum as one-entry map", [] { return outcome<DragResult>(Value(Map{{Value("effect"), Value(Map{{Value("Copy"), Value()}})}})); }, "ok"},
        {"menu item from nine", [] { return outcome<MenuItem>(Value(menu_item_list(9))); }, "ok"},
        {"empty map as set-menu request", [] { return outcome<SetMenuRequest>(Value(Map{})); }, "ok"},
        {"status item create from any map", [] { return outcome<StatusItemCreateRequest>(Value(Map{{Value("a"), Value(1)}})); }, "ok"},
        {"status item create from any list", [] { return outcome<StatusItemCreateRequest>(Value(std::vector<double>{1, 2, 3})); }, "ok"},
        {"status item create refuses null", [] { return outcome<StatusItemCreateRequest>(Value()); },
         "invalid type: unit value, expected struct StatusItemCreateRequest"},
        {"status item create refuses integer keys",
         [] { return outcome<StatusItemCreateRequest>(Value(Map{{Value(1), Value(1)}})); },
         "invalid type: integer `1`, expected field identifier"},
        {"image width at i32 max",
         [] {
             // The largest width that fits. The empty buffer cannot hold such an image, yet the
             // read succeeds: reading checks the types and ranges of fields, and whether they
             // agree with each other is left to the conversion into a Qt image.
             return outcome<ImageData>(Value(Map{{Value("width"), Value(std::int64_t(2147483647))}, {Value("height"), Value(1)},
                                                 {Value("bytesPerRow"), Value(4)}, {Value("data"), Value(Bytes{})}}));
         },
         "ok"},
    };
    // The trace adds the case name to a failure, because the texts alone do not tell which row of
    // the table broke.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read(), c.expected);
    }
}

TEST(RecordMapping, ReadsNumbersTextsAndBytesAcrossTheirAcceptedForms) {
    // Integers are accepted for floating-point fields. The reverse is not true: 1.5 for an integer
    // field is refused in the table above.
    const auto point = from_value<Point>(Value(Map{{Value("x"), Value(10)}, {Value("y"), Value(20)}}));
    ASSERT_TRUE(point);
    EXPECT_EQ(*point, (Point{10.0, 20.0}));
    EXPECT_EQ(to_value(*point), Value(Map{{Value("x"), Value(10.0)}, {Value("y"), Value(20.0)}}));
    // A typed list of 32-bit integers works as the list form too: element 0 becomes x and element
    // 1 becomes y.
    EXPECT_EQ(from_value<Point>(Value(std::vector<std::int32_t>{1, 2})).value(), (Point{1, 2}));
    EXPECT_EQ(from_value<Rect>(Value(std::vector<double>{1, 2, 3, 4})).value(), (Rect{1, 2, 3, 4}));

    // Bytes are accepted as text when they are valid UTF-8, as "ab" is; the single byte 0xFF in
    // the error table is not.
    const auto hint = from_value<StatusItemSetHintRequest>(Value(Map{{Value("handle"), Value(3)}, {Value("hint"), bytes_of("ab")}}));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->hint, "ab");
    EXPECT_EQ(hint->handle.value, 3);

    // Varies the data field alone. The stride of 3 is too narrow for a four-byte pixel, which does
    // not matter here because no Qt image is made.
    const auto image = [](Value data) {
        return from_value<ImageData>(Value(Map{{Value("width"), Value(1)}, {Value("height"), Value(1)},
                                               {Value("bytesPerRow"), Value(3)}, {Value("data"), std::move(data)}}));
    };
    EXPECT_EQ(image(Value(List{Value(1), Value(2), Value(3)}))->data, (Bytes{1, 2, 3}));
    EXPECT_EQ(image(Value(std::vector<std::int32_t>{1, 2, 3}))->data, (Bytes{1, 2, 3}));
    // Text gives its encoded bytes, so "ab" becomes 0x61 and 0x62.
    EXPECT_EQ(image(Value("ab"))->data, (Bytes{0x61, 0x62}));

    // Keys that name no field are skipped whatever they hold, in any record.
    const auto request = from_value<WindowCreateRequest>(Value(Map{
        {Value("parent"), Value(2)}, {Value("initData"), Value(std::vector<std::int32_t>{1, 2})},
        {Value("extra"), Value(Map{{Value(1), Value(std::vector<double>{1})}})}}));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->parent.value, 2);
    // A Value field widens typed lists, both when read and when written.
    EXPECT_EQ(request->init_data, Value(List{Value(1), Value(2)}));
    // The typed list sits inside a map here, so widening on write has to reach nested values and
    // not just the outermost one.
    WindowCreateRequest raw{WindowHandle{1}, Value(Map{{Value("k"), Value(std::vector<double>{0.5})}})};
    EXPECT_EQ(*to_value(raw).as_map()->find_key("initData"), Value(Map{{Value("k"), Value(List{Value(0.5)})}}));

    // No field is skipped, and the two optional ones were not in the map to begin with. Being
    // absent leaves them empty instead of causing a "missing field" error.
    const auto style = from_value<WindowStyle>(Value(window_style_without("")));
    ASSERT_TRUE(style);
    EXPECT_FALSE(style->always_on_top_level.has_value());
    EXPECT_FALSE(style->traffic_light_offset.has_value());

    // List form has no way to leave out a middle field, so null marks the optionals that have no
    // value.
    const auto menu_item = from_value<MenuItem>(Value(List(kMenuItemList.as_list()->begin(), kMenuItemList.as_list()->end())));
    ASSERT_TRUE(menu_item);
    EXPECT_EQ(menu_item->title, "Open");
    EXPECT_EQ(menu_item->check_status, CheckStatus::None);
    EXPECT_FALSE(menu_item->role || menu_item->submenu || menu_item->accelerator);
}

TEST(RecordMapping, WritesEveryFieldWithNullForAbsentOnesAndHandlesBare) {
    // One of eight optional fields is set, so the written map must have eight keys and seven
    // nulls. Reading it back gives an equal record, which shows that null and absent mean the same
    // to the reader.
    WindowGeometry geometry;
    geometry.frame_origin = Point{1, 2};
    const Value written = to_value(geometry);
    ASSERT_EQ(written.as_map()->size(), 8u);
    int nulls = 0;
    for (const auto& [key, value] : *written.as_map()) nulls += value.is_null() ? 1 : 0;
    EXPECT_EQ(nulls, 7);
    EXPECT_EQ(from_value<WindowGeometry>(written).value(), geometry);

    // A handle is written as its number, without a map around it, and this also holds when it is a
    // field of another record.
    EXPECT_EQ(to_value(WindowHandle{3}), Value(3));
    EXPECT_EQ(to_value(MenuAction{MenuHandle{4}, 9}), Value(Map{{Value("handle"), Value(4)}, {Value("id"), Value(9)}}));
    // Enum spelling depends on the type: these transitions keep their capital first letter, while
    // the status item action below starts with a small one.
    EXPECT_EQ(to_value(WindowStateFlags{BoolTransition::No, BoolTransition::No, BoolTransition::NoToYes, true}),
              Value(Map{{Value("maximized"), Value("No")}, {Value("minimized"), Value("No")},
                        {Value("fullScreen"), Value("NoToYes")}, {Value("active"), Value(true)}}));
    // The key must exist with a null value. Were it left out, the lookup would have nothing to
    // dereference.
    EXPECT_EQ(*to_value(Key{1, 2, 3, 4, 5, 6, std::nullopt}).as_map()->find_key("logicalMeta"), Value());
    EXPECT_EQ(to_value(StatusItemAction{StatusItemHandle{1}, StatusItemActionType::RightMouseUp, Point{}})
                  .as_map()->find_key("action")->as_string()->c_str(),
              std::string("rightMouseUp"));
    EXPECT_EQ(to_value(KeyboardMap{{Key{1, 2}}}).as_map()->find_key("keys")->as_list()->size(), 1u);
}

TEST(RecordMapping, CollectionBehaviorBits) {
    // Flags combine by bitwise or: stationary alone gives 16, and adding the tiling flag at bit 12
    // gives 4096 + 16 = 4112. Fixed positions matter because the number is handed on as a plain
    // mask.
    WindowCollectionBehavior behavior;
    EXPECT_EQ(behavior.bits(), 0u);
    behavior.stationary = true;
    EXPECT_EQ(behavior.bits(), 1u << 4);
    behavior.disallows_tiling = true;
    EXPECT_EQ(behavior.bits(), (1u << 4) | (1u << 12));
}

}  // namespace
}  // namespace panecraft
