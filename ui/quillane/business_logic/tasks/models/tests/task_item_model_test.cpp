// The task item model built from a row, and the small values repositories and events share.
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"

#include "ui/quillane/business_logic/tasks/models/bulk_task_data.h"
#include "kit/json/checked_from_json_exception.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

// The row carries an archive time, an external source and a daily repetition, so the tests below
// can tell what the model takes over from a row and what it leaves behind.
Task row() {
    Task t;
    t.id = QStringLiteral("t1");
    t.ownerId = QStringLiteral("team-1");
    t.ownerType = OwnerType::team;
    t.authorId = QStringLiteral("alice");
    t.title = QStringLiteral("Write");
    t.inceptionAt = zyn::UtcDateTime(2025, 3, 1);
    t.updatedAt = zyn::UtcDateTime(2025, 3, 2);
    t.archivedAt = zyn::UtcDateTime(2025, 3, 3);
    t.dueDate = zyn::LocalDate(2025, 3, 10);
    t.repetition = DailyRepetition{1};
    t.externalSource = ExternalSource{QStringLiteral("slack"), std::nullopt, QStringLiteral("https://x"), std::nullopt};
    return t;
}

// Reading a row into a model does more than copy: the owner id and type become one Owner,
// inceptionAt becomes createdAt, and the stored minutes become a typed offset. The counts, labels
// and parents are not in the row and are handed in beside it.
TEST(TaskItemModelTest, BuildsFromRowCountsLabelsAndParents) {
    const std::vector<TaskParentModel> parents{{DocumentIdentifier::task(QStringLiteral("p")), QStringLiteral("Parent"), std::nullopt}};
    // Minutes turn into the largest unit that divides them evenly: 10080 is 7 * 1440, so one week;
    // 1440 is one day; 90 is no multiple of 60 and stays in minutes. The sign goes to the value,
    // so -120 is hour with -2.
    const struct {
        std::optional<std::int64_t> minutes;
        std::optional<ReminderOffset> offset;
    } reminders[] = {{std::nullopt, std::nullopt},
                     {1440, ReminderOffset{ReminderOffsetType::day, 1}},
                     {90, ReminderOffset{ReminderOffsetType::minute, 90}},
                     {10080, ReminderOffset{ReminderOffsetType::week, 1}},
                     {-120, ReminderOffset{ReminderOffsetType::hour, -2}}};
    for (const auto& r : reminders) {
        Task t = row();
        t.reminderOffsetInMinutes = r.minutes;
        const auto model = taskItemModelFromParts(t, 3, 1, TitleSet{QStringLiteral("b"), QStringLiteral("a")}, parents);
        EXPECT_EQ(model.reminderOffset, r.offset);
        EXPECT_EQ(model.owner, (Owner{QStringLiteral("team-1"), OwnerType::team}));
        EXPECT_EQ(model.createdAt, t.inceptionAt);
        // The row has an archive time, yet a model built from it starts without one.
        EXPECT_EQ(model.archivedAt, std::nullopt);
        EXPECT_EQ(model.due, TaskDue::date(zyn::LocalDate(2025, 3, 10)));
        // Labels keep the order in which they were put into the set; "b" before "a" shows that
        // nothing sorts them.
        EXPECT_EQ(model.labels, (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
        EXPECT_EQ(model.subtasksCount, 3);
        EXPECT_EQ(model.completedSubtasksCount, 1);
        EXPECT_FALSE(model.isSeen);
        EXPECT_FALSE(model.subscribed);
        EXPECT_FALSE(model.hasDescription);
        // The row's external source alone is not enough here: the model has no icon address yet,
        // and hasExternalSource() asks for both.
        EXPECT_FALSE(model.hasExternalSource());
        EXPECT_EQ(model.parents, parents);
        // The repetition is not compared by itself; it is checked through the DueDate, which joins
        // the model's due with the row's daily rule.
        EXPECT_EQ(DueDate::fromTaskItemModel(model), (DueDate{*model.due, DailyRepetition{1}}));
    }
}

// Models made together lie side by side in one block that they own together, each with its own
// copy of its id, title and labels (the read's texts they came from are not held); made apart,
// each is its own block and shares the read's texts.
TEST(TaskItemModelTest, ModelsMadeTogetherLieSideBySideWithTheirOwnTexts) {
    // The rows stay alive beside the models, so that the storage of their texts can be compared
    // with what the shared models hold.
    std::vector<Task> rows;
    std::vector<TaskItemModel> models;
    for (int i = 0; i < 3; ++i) {
        Task t = row();
        t.id = QStringLiteral("task-%1").arg(i);
        t.title = QStringLiteral("Title %1").arg(i);
        rows.push_back(t);
        models.push_back(taskItemModelFromParts(t, i, 0, TitleSet{QStringLiteral("label %1").arg(i)}, {}));
    }
    const SharedTaskItemModels apart = sharedTaskItemModels(models);
    SharedTaskItemModels together = sharedTaskItemModelsTogether(models);
    ASSERT_EQ(together.size(), models.size());
    for (std::size_t i = 0; i < models.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(*together[i], models[i]);
        // Plain pointer arithmetic on the first model reaches the others, which holds only if they
        // are elements of one array.
        EXPECT_EQ(together[i].get(), together[0].get() + i);
        // Neither pointer orders before the other by owner, which for shared_ptr means that they
        // share one control block and so one lifetime.
        EXPECT_FALSE(together[i].owner_before(together[0]) || together[0].owner_before(together[i]));
        // Equal content is checked above; isSharedWith() looks at the storage behind the QString.
        // A text still shared with the row would keep the row's block alive for as long as the
        // model.
        EXPECT_FALSE(together[i]->id.isSharedWith(rows[i].id));
        EXPECT_FALSE(together[i]->title.isSharedWith(rows[i].title));
        // Labels are compared with the source model's because the row has none.
        EXPECT_FALSE(together[i]->labels[0].isSharedWith(models[i].labels[0]));
        EXPECT_EQ(*apart[i], models[i]);
        EXPECT_TRUE(apart[i]->title.isSharedWith(rows[i].title));
        // The first entry is skipped, as it would be compared with itself; for the others, an
        // order by owner in either direction proves separate control blocks.
        EXPECT_TRUE(i == 0 || apart[i].owner_before(apart[0]) || apart[0].owner_before(apart[i]));
    }
    // The block stays while any of its models is held, and goes with the last.
    std::weak_ptr<const TaskItemModel> first = together[0];
    // A copy of the third pointer is the sole owner left after the clear, yet the first model has
    // not expired: holding one element keeps the whole block.
    SharedTaskItemModels last{together[2]};
    together.clear();
    EXPECT_FALSE(first.expired());
    EXPECT_EQ(last[0]->title, QStringLiteral("Title 2"));
    last.clear();
    EXPECT_TRUE(first.expired());
}

// Covers the JSON layout, the text form, equality by label order, and the rule for when a model
// counts as having an external source.
TEST(TaskItemModelTest, JsonTextEqualityAndSourceIcon) {
    auto model = taskItemModelFromParts(row(), 0, 0, TitleSet{QStringLiteral("a"), QStringLiteral("b")}, {});
    const auto json = model.toJson();
    // Labels are written as one text that itself holds a JSON array, not as an array in the
    // object; a reader has to parse that text again.
    EXPECT_EQ(json["labels"], "[\"a\",\"b\"]");
    EXPECT_TRUE(json["archivedAt"].is_null());
    EXPECT_EQ(json["due"], (kit::Json{{"date", "2025-03-10"}, {"runtimeType", "date"}}));
    // The keys are collected in the order the object yields them. With "id" first and "parents"
    // last they follow the order of writing, not the alphabet, where "archivedAt" would come
    // before "id".
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    EXPECT_EQ(keys.front(), "id");
    EXPECT_EQ(keys.back(), "parents");
    // A field added to or dropped from toJson() changes this count, so the test has to change with
    // it.
    EXPECT_EQ(keys.size(), 24u);
    EXPECT_TRUE(model.toString().startsWith(QStringLiteral("TaskItemModel(id: t1, owner: ")));
    EXPECT_TRUE(model.toString().endsWith(QStringLiteral("isSeen: false, subscribed: false, parents: [])")));

    // The same labels in another order make a different model, and the hash is expected to follow
    // the order too.
    auto swapped = model;
    swapped.labels = QStringList{QStringLiteral("b"), QStringLiteral("a")};
    EXPECT_NE(swapped, model);
    EXPECT_NE(swapped.hash(), model.hash());
    auto withIcon = model;
    // An empty icon address counts as none. With a real address the source carried over from the
    // row starts to count, and once that source is removed the address by itself is not enough.
    withIcon.externalSourceIconUrl = QStringLiteral("");
    EXPECT_FALSE(withIcon.hasExternalSource());
    withIcon.externalSourceIconUrl = QStringLiteral("https://icon/64");
    EXPECT_TRUE(withIcon.hasExternalSource());
    withIcon.externalSource.reset();
    EXPECT_FALSE(withIcon.hasExternalSource());
}

// These small values travel as JSON and are stored as text, so the exact key order, the handling
// of null and the type of each failure are fixed here.
TEST(TaskItemModelTest, SharedValuesReadTheirJsonAndPrintThemselves) {
    const TaskAccess access{QStringLiteral("t"), QStringLiteral("a"), TaskAccessorType::team, 2};
    EXPECT_EQ(access.toString(), QStringLiteral("TaskAccess{taskId: t, accessorType: TaskAccessorType.team, accessorId: a, refCount: 2}"));
    EXPECT_EQ(kit::dumpJson(access.toJson()), R"({"taskId":"t","accessorId":"a","accessorType":"team","refCount":2})");
    // A fractional count is cut to its whole part: 2.7 reads as 2 and so equals the value above.
    EXPECT_EQ(TaskAccess::fromJson(kit::parseJson(std::string_view(R"({"taskId":"t","accessorId":"a","accessorType":"team","refCount":2.7})"))),
              access);
    // An unknown accessor type fails with ArgumentError, both from JSON and from its column text,
    // while the wrongly shaped values further down raise CheckedFromJsonException.
    EXPECT_THROW(TaskAccess::fromJson(kit::parseJson(std::string_view(R"({"taskId":"t","accessorId":"a","accessorType":"robot","refCount":1})"))),
                 kit::ArgumentError);
    EXPECT_THROW(TaskAccessorTypeConverter::fromSql(QStringLiteral("robot")), kit::ArgumentError);

    const CascadeOptions cascade{{QStringLiteral("a"), QStringLiteral("b")}};
    EXPECT_EQ(cascade.toString(), QStringLiteral("CascadeOptions(excludedUuids: [a, b])"));
    EXPECT_EQ(CascadeOptions::fromJson(cascade.toJson()), cascade);
    // One element that is not text makes the whole list fail; it is not skipped.
    EXPECT_THROW(CascadeOptions::fromJson(kit::parseJson(std::string_view(R"({"excludedUuids":["a",1]})"))), kit::CheckedFromJsonException);

    const ExternalSource source{QStringLiteral("slack"), QStringLiteral("Msg"), std::nullopt, QStringLiteral("u")};
    EXPECT_EQ(externalSourceToString(source), QStringLiteral("ExternalSource(sourceAppId: slack, title: Msg, url: null, userId: u)"));
    // The column holds the JSON as text, and a missing url is written as an explicit null instead
    // of being left out.
    EXPECT_EQ(ExternalSourceConverter::toSql(source), kit::SqlValue(QStringLiteral(R"({"sourceAppId":"slack","title":"Msg","url":null,"userId":"u"})")));
    EXPECT_EQ(ExternalSourceConverter::fromSql(ExternalSourceConverter::toSql(source)), source);
    // The text is valid JSON but an array, and it is refused as a format error.
    EXPECT_THROW(ExternalSourceConverter::fromSql(QStringLiteral("[1]")), kit::FormatException);

    const TaskParentModel parent{DocumentIdentifier::document(QStringLiteral("d")), QStringLiteral("List"), QStringLiteral("📋")};
    EXPECT_EQ(TaskParentModel::fromJson(parent.toJson()), parent);
    // A parent without an emoji key reads as one with no emoji, so the key may be left out.
    EXPECT_EQ(TaskParentModel::fromJson(kit::parseJson(std::string_view(R"({"identifier":{"id":"p","runtimeType":"task"},"title":"P"})"))).emoji,
              std::nullopt);
    // The identifier has to be an object with its runtimeType; a bare id is refused.
    EXPECT_THROW(TaskParentModel::fromJson(kit::parseJson(std::string_view(R"({"identifier":"p","title":"P"})"))), kit::CheckedFromJsonException);

    // BulkTaskData knows nothing of its value type: the caller passes the function that writes,
    // reads or prints one value.
    BulkTaskData<std::int64_t> counts{{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}}};
    EXPECT_EQ(kit::dumpJson(counts.toJson([](const std::int64_t& n) { return kit::Json(n); })), R"({"a":1,"b":2})");
    EXPECT_EQ(BulkTaskData<std::int64_t>::fromJson(kit::parseJson(std::string_view(R"({"a":1,"b":2})")),
                                                   [](const kit::Json& j) { return j.get<std::int64_t>(); }),
              counts);
    EXPECT_EQ(counts.toString([](const std::int64_t& n) { return QString::number(n); }), QStringLiteral("BulkTaskData{dataByTaskId: {a: 1, b: 2}}"));
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

// Equality looks at the length in minutes, while text and JSON keep the unit as given, so two
// equal offsets can print differently.
TEST(ReminderOffsetTest, EqualByMinutesWithBareUnitTextAndCheckedJson) {
    const ReminderOffset hour{ReminderOffsetType::hour, 1};
    const ReminderOffset minutes{ReminderOffsetType::minute, 60};
    EXPECT_EQ(hour, minutes);
    // One hour and 60 minutes are equal, so they must hash alike or a hashed container would hold
    // both.
    EXPECT_EQ(hour.hash(), minutes.hash());
    EXPECT_NE(hour, (ReminderOffset{ReminderOffsetType::hour, -1}));
    EXPECT_EQ(hour.toString(), QStringLiteral("ReminderOffset(type: hour, value: 1)"));
    // Zero is divisible by every unit, so the largest one, week, is chosen.
    EXPECT_EQ(ReminderOffset::fromMinutes(0).type, ReminderOffsetType::week);
    // -2880 is -2 * 1440 and not a whole number of weeks, hence day with -2.
    EXPECT_EQ(ReminderOffset::fromMinutes(-2880).toString(), QStringLiteral("ReminderOffset(type: day, value: -2)"));
    EXPECT_EQ(kit::dumpJson(hour.toJson()), R"({"type":"hour","value":1})");
    // The fraction is cut towards zero: -1.9 becomes -1, where rounding down would give -2.
    EXPECT_EQ(ReminderOffset::fromJson(kit::parseJson(std::string_view(R"({"type":"day","value":-1.9})"))).toString(),
              QStringLiteral("ReminderOffset(type: day, value: -1)"));
    // A missing type, an unknown type and a value that is not a number each have a message of
    // their own, compared word for word.
    const struct {
        const char* json;
        const char* message;
    } bad[] = {{R"({"value":1})", "A value must be provided. Supported values: minute, hour, day, week"},
               {R"({"type":"year","value":1})", "`year` is not one of the supported values: minute, hour, day, week"},
               {R"({"type":"day","value":"1"})", "Expected a number"}};
    for (const auto& c : bad) {
        try {
            ReminderOffset::fromJson(kit::parseJson(std::string_view(c.json)));
            // Reached only when the read did not throw, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << c.json;
        } catch (const kit::CheckedFromJsonException& e) {
            EXPECT_EQ(e.message(), QLatin1String(c.message));
        }
    }
    // One week back is 7 * 24 = 168 hours, with the sign kept.
    EXPECT_EQ(ReminderOffset({ReminderOffsetType::week, -1}).asDuration(), std::chrono::hours(-168));
}

}  // namespace
}  // namespace quillane
