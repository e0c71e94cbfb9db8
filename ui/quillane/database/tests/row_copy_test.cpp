/*
 * Checks that copyWith on the row types builds a new row from a source row and a set of named
 * changes, and leaves the source untouched. A nullable field can be asked for three things: stay
 * as it is (left out or absent), become null (empty), or take a new value. The first test shows
 * that no changes yield an equal row, the second walks those three requests on a task, and the
 * third repeats them on the other row types. Results are compared mostly through each row's
 * operator==, so these tests also lean on equality working.
 */
#include "ui/quillane/database/box_task.h"
#include "ui/quillane/database/document.h"
#include "ui/quillane/database/message.h"
#include "ui/quillane/database/persisted_delta_document.h"
#include "ui/quillane/database/task.h"
#include "ui/quillane/database/user.h"

#include "database_test_support.h"

namespace quillane::testing {
namespace {

// Sets several optional fields on the shared sample so that a copy has something to lose. With the
// fields left null, a copyWith that dropped them would still compare equal.
Task dueTask() {
    auto t = sampleTask();
    t.dueDate = zyn::LocalDate(2024, 3, 5);
    t.externalSourceSourceAppId = "mail";
    t.hasCompleteAccessInformation = true;
    t.isSeen = false;
    return t;
}

TEST(RowCopyTest, ACopyWithNothingGivenEqualsItsSource) {
    const auto task = dueTask();
    EXPECT_EQ(task.copyWith({}), task);
    // Equal rows must hash alike, so the copy is checked for its hash as well as for its values.
    EXPECT_EQ(task.copyWith({}).hashCode(), task.hashCode());
    const Document document{};
    EXPECT_EQ(document.copyWith({}), document);
    const PersistedDeltaDocument delta{"d1", "document", 3, std::nullopt, kit::Delta().insert("x\n"),
                                       std::nullopt, std::vector<QString>{"o1"}, std::nullopt};
    EXPECT_EQ(delta.copyWith({}), delta);
    const User user{"u1", "a@b.c", "Ada", "Lovelace", "p", UserStatus::active, false, std::nullopt};
    EXPECT_EQ(user.copyWith({}), user);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // comma in Box{"inbox", 7} would otherwise split the macro argument.
    EXPECT_EQ((Box{"inbox", 7}.copyWith({})), (Box{"inbox", 7}));
}

TEST(RowCopyTest, OptionalFieldsTakePresentValuesAndKeepTheirsForAbsentOnes) {
    const auto task = dueTask();
    struct Case {
        const char* name;
        // Passed to copyWith unchanged; a field not named in the initialiser keeps its default,
        // which the "left out" case shows to mean the same as absent.
        Task::Changes changes;
        std::optional<zyn::LocalDate> dueDate;
    };
    // The source is due on 2024-03-05. Leaving the field out and passing absent() both keep that
    // day, empty() gives nullopt, and a plain date replaces it with 2024-04-01. A bare
    // std::optional could not tell "keep" from "clear".
    const Case cases[] = {
        {"left out", {}, zyn::LocalDate(2024, 3, 5)},
        {"absent", {.dueDate = ColumnValue<zyn::LocalDate>::absent()}, zyn::LocalDate(2024, 3, 5)},
        {"empty", {.dueDate = ColumnValue<zyn::LocalDate>::empty()}, std::nullopt},
        {"a new day", {.dueDate = zyn::LocalDate(2024, 4, 1)}, zyn::LocalDate(2024, 4, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(task.copyWith(c.changes).dueDate, c.dueDate);
    }
    // Four copies were made from the same task by now, so this would catch a copyWith that wrote
    // into its source.
    EXPECT_EQ(task.dueDate, zyn::LocalDate(2024, 3, 5));

    // Every replaceable field given: the others are carried over.
    const auto changed = task.copyWith({.ownerId = "team1",
                                        .ownerType = OwnerType::team,
                                        .title = "Buy oat milk",
                                        .updatedAt = utc("2024-03-02T00:00:00.000Z"),
                                        .sequenceId = 9,
                                        .assigneeId = QStringLiteral("u2"),
                                        .isSeen = ColumnValue<bool>::empty()});
    EXPECT_EQ(changed.ownerId, "team1");
    EXPECT_EQ(changed.ownerType, OwnerType::team);
    EXPECT_EQ(changed.title, "Buy oat milk");
    EXPECT_EQ(changed.sequenceId, 9);
    EXPECT_EQ(changed.assigneeId, "u2");
    EXPECT_EQ(changed.isSeen, std::nullopt);
    // From here on the fields were not named in the changes and are compared with the source, not
    // with literals, so they hold whatever sampleTask supplies.
    EXPECT_EQ(changed.id, task.id);
    EXPECT_EQ(changed.authorId, task.authorId);
    EXPECT_EQ(changed.inceptionAt, task.inceptionAt);
    EXPECT_EQ(changed.externalSourceSourceAppId, task.externalSourceSourceAppId);
    EXPECT_EQ(changed.hasCompleteAccessInformation, task.hasCompleteAccessInformation);
}

TEST(RowCopyTest, MessagesUsersDeltaDocumentsAndBoxes) {
    Message message;
    message.uuid = "m1";
    message.content = "hi";
    message.read = true;
    message.dismissChoice = "later";
    // Clearing read gives null, which is a different state from false; dismissChoice shows that
    // the neighbouring optional survives.
    const auto unread = message.copyWith({.read = ColumnValue<bool>::empty()});
    EXPECT_EQ(unread.read, std::nullopt);
    EXPECT_EQ(unread.dismissChoice, "later");
    EXPECT_EQ(message.read, true);
    EXPECT_EQ(message.copyWith({.content = "edited"}).content, "edited");

    const User user{"u1", "a@b.c", "Ada", "Lovelace", "p", UserStatus::pending, true, utc("2024-01-01T00:00:00.000Z")};
    auto renamed = user.copyWith({.lastName = "Byron"});
    EXPECT_EQ(renamed.lastName, "Byron");
    // Putting the old last name back and comparing whole rows proves that the rename touched no
    // other field, without listing them one by one.
    renamed.lastName = user.lastName;
    EXPECT_EQ(renamed, user);

    const PersistedDeltaDocument delta{"d1", "document", 3, std::nullopt, kit::Delta(), kit::Delta(),
                                       std::vector<QString>{"o1"}, std::nullopt};
    // One call mixes all the kinds of change: a plain value, two fields cleared and one null field
    // filled. Designated initialisers must follow the declaration order of the fields, so a new
    // entry has to go in its proper place.
    const auto pushed = delta.copyWith({.version = 4,
                                        .queuedChanges = ColumnValue<kit::Delta>::empty(),
                                        .queuedChangesOrigins = ColumnValue<std::vector<QString>>::empty(),
                                        .changesBeingCurrentlyPushed = kit::Delta().retain(1)});
    EXPECT_EQ(pushed.version, 4);
    EXPECT_EQ(pushed.queuedChanges, std::nullopt);
    EXPECT_EQ(pushed.queuedChangesOrigins, std::nullopt);
    // Stops the test when the optional is empty, because the next line dereferences it.
    ASSERT_TRUE(pushed.changesBeingCurrentlyPushed);
    EXPECT_EQ(pushed.changesBeingCurrentlyPushed->operations(), kit::Delta().retain(1).operations());
    EXPECT_EQ(pushed.parentId, "d1");

    EXPECT_EQ((Box{"inbox", 7}.copyWith({.sequenceId = 8})), (Box{"inbox", 8}));

    Document document;
    document.coverImageId = "a1";
    const auto uncovered = document.copyWith({.emoji = "x", .coverImageId = ColumnValue<QString>::empty()});
    EXPECT_EQ(uncovered.coverImageId, std::nullopt);
    EXPECT_EQ(uncovered.emoji, "x");
}

}  // namespace
}  // namespace quillane::testing
