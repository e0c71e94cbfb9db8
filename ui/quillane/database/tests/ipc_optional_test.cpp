/*
 * Checks that an optional field sent as a JSON map keeps three states apart: absent, present with
 * null, and present with a value. The tests build a value, turn it into a map with toMap, read it
 * back with fromMap and compare the two. Date-times and deltas go through a serializer that has to
 * be handed to both directions. The second test also writes optionals into a Companion, where the
 * state decides whether a column appears at all.
 */
#include "ui/quillane/database/ipc_optional.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(IpcOptionalTest, TravelsAsPresentAndValue) {
    const auto absent = IpcOptional<std::int64_t>::absent();
    EXPECT_EQ(kit::dumpJson(absent.toMap()), "{\"present\":false,\"value\":null}");
    EXPECT_EQ(IpcOptional<std::int64_t>::fromMap(absent.toMap()), absent);
    try {
        (void)absent.value();
        FAIL();
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), "Tried to access .value of IpcOptional that is not present.");
    }

    // Cleared and absent both carry a null value in JSON, so the present flag alone tells them
    // apart.
    const auto cleared = IpcOptional<std::int64_t>::of(std::nullopt);
    EXPECT_EQ(kit::dumpJson(cleared.toMap()), "{\"present\":true,\"value\":null}");
    EXPECT_EQ(IpcOptional<std::int64_t>::fromMap(cleared.toMap()).value(), std::nullopt);
    EXPECT_NE(cleared, absent);
    EXPECT_EQ(IpcOptional<std::int64_t>::absent(), absent);
    EXPECT_EQ(IpcOptional<std::int64_t>::of(3).toString(), "IpcOptional{present: true, _value: 3}");

    const auto serializer = dateTimeIpcOptionalSerializer();
    const auto when = IpcOptional<DateTime>::of(DateTime(zyn::UtcDateTime::fromIso8601String("2024-05-01T10:00:00.000Z")));
    EXPECT_EQ(when.toMap(&serializer)["value"], "2024-05-01T10:00:00.000Z");
    EXPECT_EQ(IpcOptional<DateTime>::fromMap(when.toMap(&serializer), &serializer), when);

    const auto delta = deltaIpcOptionalSerializer();
    const auto contents = IpcOptional<kit::Delta>::of(kit::Delta().insert("x\n"));
    EXPECT_TRUE(contents.toMap(&delta)["value"].is_array());
    EXPECT_EQ(IpcOptional<kit::Delta>::fromMap(contents.toMap(&delta), &delta), contents);
    // A delta travels as a list of operations, so a text in its place is refused.
    EXPECT_THROW(IpcOptional<kit::Delta>::fromMap(kit::Json{{"present", true}, {"value", "text"}}, &delta), kit::StateError);
}

TEST(IpcOptionalTest, ListsAndBadMapsAndColumnValues) {
    const auto origins = IpcListOptional<QString>::of(std::vector<QString>{"a", "b"});
    EXPECT_EQ(IpcListOptional<QString>::fromMap(origins.toMap()), origins);
    EXPECT_THROW(IpcListOptional<QString>::fromMap(kit::Json{{"present", true}, {"value", {"a", 1}}}), kit::StateError);
    EXPECT_THROW(IpcOptional<QString>::fromMap(kit::Json{{"value", "x"}}), kit::StateError);
    // The present flag has to be a JSON boolean: 1 is not taken as true.
    EXPECT_THROW(IpcOptional<QString>::fromMap(kit::Json{{"present", 1}, {"value", "x"}}), kit::StateError);

    auto companion = Companion::of("delta_documents");
    const auto toText = [](const std::vector<QString>& list) { return kit::SqlValue(converters::stringListToSql(list)); };
    origins.applyTo(companion, "queued_changes_origins", toText);
    IpcListOptional<QString>::of(std::nullopt).applyTo(companion, "queued_changes", toText);
    IpcListOptional<QString>::absent().applyTo(companion, "changes_being_currently_pushed", toText);
    // Three calls give two columns: the cleared list becomes SQL NULL, while the absent list
    // leaves changes_being_currently_pushed out, so a write with this companion would not touch
    // that column.
    EXPECT_EQ(companion.columnValues(), (Companion::ColumnValues{{"queued_changes", kit::sqlNull()},
                                                                 {"queued_changes_origins", "[\"a\",\"b\"]"}}));
}

}  // namespace
}  // namespace quillane
