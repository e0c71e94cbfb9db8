/*
 * Pins down how rows behave as values: when two are equal, that equal rows hash alike, and how
 * they print. Pairs of different row types are turned into closures by pair, so one table of cases
 * can cover them all. The cases dwell on values where equality is not obvious, such as an integer
 * against a real in JSON, signed zeros, NaN, map order and UTC against local time. The text forms
 * are compared literally, so adding, renaming or moving a field of a listed row changes the
 * expected strings.
 */
#include "ui/quillane/database/attachment.h"
#include "ui/quillane/database/box_task.h"
#include "ui/quillane/database/document.h"
#include "ui/quillane/database/job.h"
#include "ui/quillane/database/link_rows.h"
#include "ui/quillane/database/row_fields.h"
#include "ui/quillane/database/source_app.h"
#include "ui/quillane/database/task.h"
#include "ui/quillane/database/user.h"

#include "database_test_support.h"

#include <cmath>
#include <functional>
#include <limits>
#include <unordered_set>

namespace quillane::testing {
namespace {

// All other fields are fixed, so two samples can differ in their metadata alone.
Attachment sampleAttachment(std::optional<kit::Json> metadata) {
    Attachment a;
    a.id = "a1";
    a.ownerId = "u1";
    a.authorId = "u1";
    a.fileName = "cat.png";
    a.mimeType = "image/png";
    a.size = 42;
    a.metadata = std::move(metadata);
    return a;
}

// Two rows built separately and whether they must be equal; equal rows must hash alike.
struct PairCase {
    const char* name;
    std::function<bool()> equal;
    // Consulted only for pairs expected to be equal. Unequal rows may share a hash, so nothing is
    // asserted about theirs.
    std::function<bool()> hashesEqual;
    bool expectEqual;
};

// Each closure holds its own copies of both rows, so the comparison is between distinct objects
// and cannot succeed merely because both sides are the same one.
template <typename Row>
PairCase pair(const char* name, Row a, Row b, bool expectEqual) {
    return {name, [a, b] { return a == b; }, [a, b] { return a.hashCode() == b.hashCode(); }, expectEqual};
}

TEST(RowValueBehaviourTest, EqualityComparesValuesAndHashesAgree) {
    auto localUpdate = sampleTask();
    // Rebuilds the same instant as local time from its microsecond count. std::get throws if the
    // sample's updatedAt is not UTC, so this relies on sampleTask using a UTC time.
    localUpdate.updatedAt = zyn::LocalDateTime::fromMicrosecondsSinceEpoch(
        std::get<zyn::UtcDateTime>(localUpdate.updatedAt).microsecondsSinceEpoch());
    auto dueA = sampleTask();
    dueA.dueDate = zyn::LocalDate(2024, 3, 5);
    auto dueB = sampleTask();
    dueB.dueDate = zyn::LocalDate(2024, 3, 5);
    const SourceApp apps{"mail", {}, {{"en", "Mail"}, {"de", "Post"}}, {}, std::nullopt};
    // Same two entries in the opposite order. The pair is expected to be unequal, so the order of
    // the names is part of the row's value.
    const SourceApp reordered{"mail", {}, {{"de", "Post"}, {"en", "Mail"}}, {}, std::nullopt};
    const Job job{"j1", "sync", kit::Json{{"ids", kit::Json::array({1, 2})}}, {}, utc("2024-01-01T00:00:00.000Z")};
    const Job sameArguments{"j1", "sync", kit::Json{{"ids", kit::Json::array({1, 2})}}, {}, utc("2024-01-01T00:00:00.000Z")};
    // Two pairs constrain the hash most. JSON 10 equals 10.0, and 0.0 equals -0.0, although each
    // pair is stored differently; a hash taken from the raw bytes or from the number's type would
    // break the rule that equal rows hash alike. Time zones go the other way: the same instant in
    // UTC and in local time counts as different.
    const std::vector<PairCase> cases = {
        pair("task and an equal task", sampleTask(), sampleTask(), true),
        pair("UTC and local at the same instant", sampleTask(), localUpdate, false),
        pair("due dates built separately", dueA, dueB, true),
        pair("a due date and none", dueA, sampleTask(), false),
        pair("absent metadata", sampleAttachment(std::nullopt), sampleAttachment(std::nullopt), true),
        pair("metadata maps built separately", sampleAttachment(kit::Json{{"w", 10}, {"h", 20}}),
             sampleAttachment(kit::Json{{"w", 10}, {"h", 20}}), true),
        pair("metadata integer and real of one number", sampleAttachment(kit::Json{{"w", 10}}),
             sampleAttachment(kit::Json{{"w", 10.0}}), true),
        pair("metadata with other values", sampleAttachment(kit::Json{{"w", 10}}), sampleAttachment(kit::Json{{"w", 11}}),
             false),
        pair("job arguments built separately", job, sameArguments, true),
        pair("source-app names in another order", apps, reordered, false),
        pair("box tasks at 0.0 and -0.0", BoxTask{1, "inbox", "t1", "r", 0.0}, BoxTask{1, "inbox", "t1", "r", -0.0}, true),
        pair("labels", Label{3, "Work"}, Label{3, "Home"}, false),
        pair("shared documents", DocumentsSharedData{Document{}, 1}, DocumentsSharedData{Document{}, 1}, true),
        pair("shared and unshared", DocumentsSharedData{Document{}, 1}, DocumentsSharedData{Document{}, 0}, false),
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.equal(), c.expectEqual);
        if (c.expectEqual) {
            EXPECT_TRUE(c.hashesEqual());
        }
    }

    // A lookup needs both a matching hash and operator==. The entry stored with 10 is found by a
    // key holding 10.0, while a key without metadata finds nothing.
    std::unordered_set<Attachment, RowHash> set;
    set.insert(sampleAttachment(kit::Json{{"w", 10}}));
    EXPECT_EQ(set.count(sampleAttachment(kit::Json{{"w", 10.0}})), 1u);
    EXPECT_EQ(set.count(sampleAttachment(std::nullopt)), 0u);
}

TEST(RowValueBehaviourTest, ABoxTaskWithANanPositionEqualsOnlyItself) {
    const BoxTask task{1, "inbox", "t1", "assigned", std::numeric_limits<double>::quiet_NaN()};
    const BoxTask twin = task;
    // NaN never equals itself, so a purely field-by-field comparison would say false here.
    // Equality therefore has to accept the same object first; the twin holds the same bits but is
    // another object, so it stays unequal.
    EXPECT_TRUE(task == task);
    EXPECT_FALSE(task == twin);
}

TEST(RowValueBehaviourTest, TextFormsListEveryFieldInOrder) {
    auto due = sampleTask();
    due.dueDate = zyn::LocalDate(2024, 3, 5);
    due.isSeen = true;
    // section counts from zero, so in a task's text part 9 is dueDate and part 18 is isSeen; a
    // field inserted before them shifts both. Part -1 is the last one, here with the closing
    // bracket. left(24) takes exactly "DocumentsSharedData(id: ", which shows the document's
    // fields listed directly inside the shared row's text and not nested as Document(...).
    const std::vector<std::pair<QString, QString>> cases = {
        {Label{3, "Work"}.toString(), "Label(id: 3, title: Work)"},
        {Box{"inbox", 7}.toString(), "Box(id: inbox, sequenceId: 7)"},
        {sampleTask().toString(),
         "Task(id: t1, sequenceId: null, ownerId: u1, ownerType: OwnerType.account, authorId: u1, title: Buy milk, "
         "inceptionAt: 2024-03-01T08:00:00.000Z, updatedAt: 2024-03-01T09:00:00.000Z, completedAt: null, dueDate: null, "
         "dueDateWithTime: null, reminderOffsetInMinutes: null, repetition: null, deletedAt: null, archivedAt: null, "
         "assigneeId: null, externalSourceSourceAppId: null, externalSource: null, isSeen: null, subscribed: null, "
         "hasCompleteAccessInformation: null)"},
        {due.toString().section(", ", 9, 9), "dueDate: 2024-03-05"},
        {due.toString().section(", ", 18, 18), "isSeen: true"},
        {TaskAccessEntry{7, "t1", "team-1", TaskAccessorType::team, 2}.toString(),
         "TaskAccessEntry(id: 7, taskId: t1, accessorId: team-1, accessorType: TaskAccessorType.team, refCount: 2)"},
        {User{"u1", "a@b.c", "Ada", "L", "p", UserStatus::pending, false, std::nullopt}.toString(),
         "User(id: u1, email: a@b.c, firstName: Ada, lastName: L, photoUrl: p, status: UserStatus.pending, "
         "serviceAccount: false, updatedAt: null)"},
        {CollaboratorTeam{"c1", "Design", CollaboratorTeamStatus::deleted, "x"}.toString(),
         "CollaboratorTeam(id: c1, name: Design, status: CollaboratorTeamStatus.deleted, avatarUrl: x)"},
        {DocumentsSharedData{Document{}, 1}.toString().section(", ", -1), "isShared: 1)"},
        {DocumentsSharedData{Document{}, 1}.toString().left(24), "DocumentsSharedData(id: "},
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

}  // namespace
}  // namespace quillane::testing
