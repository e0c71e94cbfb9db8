/*
 * Checks that the database's row types survive a trip through real tables and through JSON. Most
 * tests build a row value, insert its columns through a Companion or a whole-row statement, read
 * the row back with fromRow and compare it with the original, then do the same with toJson and
 * fromJson. Where the schema fills in or rounds a value, the expectation is adjusted before
 * comparing or made on the stored row. Other checks write raw SQL or damaged JSON to pin how a bad
 * value fails on reading. Steps within a test build on the rows left by earlier ones, so their
 * order matters.
 */
#include "ui/quillane/database/attachment.h"
#include "ui/quillane/database/box_task.h"
#include "ui/quillane/database/document.h"
#include "ui/quillane/database/feature_flag.h"
#include "ui/quillane/database/meeting.h"
#include "ui/quillane/database/message.h"
#include "ui/quillane/database/persisted_delta_document.h"
#include "ui/quillane/database/source_app.h"
#include "ui/quillane/database/update.h"
#include "ui/quillane/database/user.h"

#include "database_test_support.h"

namespace quillane::testing {
namespace {

using Mode = ZynDatabase::InsertMode;

// Gives each test a database of its own: gtest builds a new fixture object per test and runs SetUp
// on it. Expected row ids such as 1 and 2, and selects that take the first row of a whole table,
// depend on that fresh start.
class MoreRowsTest : public DatabaseFixture {
protected:
    void SetUp() override {
        // The base part is set up first, so whatever the fixture prepares is in place before the
        // database is made.
        DatabaseFixture::SetUp();
        db = makeDatabase();
    }
    // Owned by the fixture, and released before the base class part is destroyed.
    std::unique_ptr<ZynDatabase> db;
};

TEST_F(MoreRowsTest, DocumentsRoundTripAndTakeTheirDefaults) {
    Document d;
    d.id = "d1";
    d.title = "Groceries";
    d.authorId = "u1";
    d.ownerId = "u1";
    d.createdAt = zyn::UtcDateTime::fromIso8601String("2024-01-01T10:00:00.000Z");
    d.updatedAt = zyn::LocalDateTime(2024, 1, 2, 8, 15);
    d.emoji = "x";
    d.archivedAt = zyn::UtcDateTime::fromIso8601String("2024-02-01T00:00:00.000Z");
    // isSeen and showCompletedTasks are still unset on d here, which leaves their values to the
    // table.
    db->insert(Companion::of("documents", d.toColumns()), Mode::insertOrReplace);

    auto stored = Document::fromRow(db->selectOne(queries::documentById, {"d1"}));
    EXPECT_EQ(stored.isSeen, false);
    EXPECT_EQ(stored.showCompletedTasks, true);
    // d never had these two fields, so the values filled in by the table are cleared again before
    // the whole rows are compared.
    stored.isSeen.reset();
    stored.showCompletedTasks.reset();
    EXPECT_EQ(stored, d);
    // The one stored document has archivedAt set, and this query does not return it.
    EXPECT_TRUE(db->select(queries::allNonDeletedDocuments).empty());

    const auto json = d.toJson();
    // Unset fields stay in the JSON as null instead of being dropped, so the key count does not
    // depend on which fields have a value.
    EXPECT_EQ(json.size(), 15u);
    EXPECT_TRUE(json["share_link_token"].is_null());
    EXPECT_EQ(Document::fromJson(json), d);

    // Nothing in this test writes to documents_shared, yet inserting the document is enough for a
    // row to be there, with the flag at 0. Adding a team turns it to 1; the row is selected anew
    // because the earlier object holds the old values.
    auto shared = DocumentsSharedData::fromRow(db->sql().select("SELECT * FROM documents_shared").front());
    EXPECT_EQ(shared.isShared, 0);
    db->write(queries::addTeamToDocument, {"d1", "team", "u1", "2024-01-01T00:00:00.000Z"});
    shared = DocumentsSharedData::fromRow(db->sql().select("SELECT * FROM documents_shared").front());
    EXPECT_EQ(shared.isShared, 1);
    EXPECT_EQ(shared.toJson()["is_shared"], 1);
    EXPECT_EQ(DocumentsSharedData::fromJson(shared.toJson()), shared);

    // The prefix form reads "d.<column>" only.
    auto prefixed = db->sql().select("SELECT d.id AS \"d.id\", d.title AS \"d.title\" FROM documents AS d");
    // This row carries two of the document's columns. Reading a document from such a partial row
    // throws instead of leaving the rest unset.
    EXPECT_THROW(Document::fromRow(prefixed.front(), "d"), kit::SqlException);
}

// Inserts of one table, columns and mode share one statement text: each insert still writes its
// own table and columns in its own mode, whatever shape came before it.
TEST_F(MoreRowsTest, RepeatedInsertShapesKeepTheirTableColumnsAndMode) {
    // One insert in the sequence: item goes into column beside the fixed document id d1, and fails
    // tells whether that insert must throw.
    struct Step {
        const char* table;
        const char* column;
        const char* item;
        Mode mode;
        bool fails;
    };
    // The order is part of the test. Each repeated step needs the row an earlier one left behind,
    // and neighbouring steps differ in just the mode, the table or the item, so a statement reused
    // for the wrong shape would show up as a wrong throw or a wrong row.
    const Step steps[] = {
        {"documents_sublists", "sublist_id", "s1", Mode::insertOrIgnore, false},
        {"documents_sublists", "sublist_id", "s1", Mode::insertOrIgnore, false},  // ignored
        {"documents_sublists", "sublist_id", "s1", Mode::insert, true},           // the same columns, without OR IGNORE
        {"documents_attachments", "attachment_id", "s1", Mode::insert, false},   // the same values, another table
        {"documents_tasks", "task_id", "t1", Mode::insertOrReplace, false},
        {"documents_tasks", "task_id", "t1", Mode::insertOrReplace, false},      // replaced: a new row id
        {"documents_tasks", "task_id", "t1", Mode::insert, true},
        {"documents_tasks", "task_id", "t2", Mode::insert, false},
    };
    for (const auto& step : steps) {
        const auto row = Companion::of(step.table, {{"document_id", QStringLiteral("d1")}, {step.column, QString::fromLatin1(step.item)}});
        if (step.fails) {
            EXPECT_THROW(db->insert(row, step.mode), kit::SqlException) << step.table << " " << int(step.mode);
        } else {
            EXPECT_NO_THROW(db->insert(row, step.mode)) << step.table << " " << int(step.mode);
        }
    }
    // Collects the column named v from every row, so each query passed in has to alias its result
    // to v.
    const auto rows = [&](const char* query) {
        QStringList found;
        for (const auto& r : db->sql().select(QString::fromLatin1(query))) found << r.text(QStringLiteral("v"));
        return found;
    };
    EXPECT_EQ(rows("SELECT document_id || ':' || sublist_id AS v FROM documents_sublists"), QStringList{"d1:s1"});
    EXPECT_EQ(rows("SELECT document_id || ':' || attachment_id AS v FROM documents_attachments"), QStringList{"d1:s1"});
    // The ids trace the steps: t1 first gets 1, the replace removes that row and writes t1 again
    // as 2, the failing insert leaves nothing behind, and t2 gets 3. The extra parentheses keep
    // the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(rows("SELECT id || ':' || task_id AS v FROM documents_tasks ORDER BY id"), (QStringList{"2:t1", "3:t2"}));
}

TEST_F(MoreRowsTest, BoxTasksKeepTheirRealPositions) {
    db->insert(boxesTasksCompanionInsert("inbox", "t1", "explicit_user_action"));
    db->insert(boxesTasksCompanionInsert("inbox", "t2", "implicit_system_rule", 2.0));
    // A task can be in the same box once; a second insert of the pair inbox and t1 throws, even
    // though no position was given either time.
    EXPECT_THROW(db->insert(boxesTasksCompanionInsert("inbox", "t1", "explicit_user_action")), kit::SqlException);
    const auto first = BoxTask::fromRow(*db->selectOneOrNone(queries::boxTaskById, {"inbox", "t1"}));
    // The insert named no position, and the row reads back as 0.0.
    EXPECT_EQ(first.position, 0.0);
    const auto second = BoxTask::fromRow(*db->selectOneOrNone(queries::boxTaskById, {"inbox", "t2"}));
    // Compared as text so that the key order and the number format count too: a whole position is
    // written as 2.0, not 2, while the id stays an integer.
    EXPECT_EQ(kit::dumpJson(second.toJson()),
              "{\"id\":2,\"box_id\":\"inbox\",\"task_id\":\"t2\",\"reason_in_box\":\"implicit_system_rule\",\"position\":2.0}");
    EXPECT_EQ(BoxTask::fromJson(second.toJson()), second);
    EXPECT_EQ(second.toString(), "BoxTask(id: 2, boxId: inbox, taskId: t2, reasonInBox: implicit_system_rule, position: 2.0)");
    EXPECT_EQ((Box{"inbox", 7}).toString(), "Box(id: inbox, sequenceId: 7)");
    EXPECT_EQ(Box::fromJson(Box{"inbox", 7}.toJson()), (Box{"inbox", 7}));
}

// Covers copying a companion: a position that is passed replaces the old one, a position left out
// keeps it, and the source is not changed.
TEST_F(MoreRowsTest, BoxTaskCompanionCopiesReplaceOnlyThePosition) {
    const auto source = boxesTasksCompanionInsert("focus", "t3", "explicit_user_action");
    const auto moved = boxesTasksCompanionCopyWith(source, 4.5);
    EXPECT_EQ(moved.slot("position"), std::optional<kit::SqlValue>(4.5));
    // The source's position is absent, not zero, and making the copy must not fill it in.
    EXPECT_FALSE(source.isPresent("position"));
    // The id was not passed when the source was built, yet it is compared as well, so the copy may
    // not invent one.
    for (const auto* column : {"box_id", "task_id", "reason_in_box", "id"}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(moved.slot(column), source.slot(column));
    }
    // Leaving out the position means keep, not clear: moved still has 4.5, so its copy is equal to
    // it.
    EXPECT_EQ(boxesTasksCompanionCopyWith(moved), moved);
    EXPECT_EQ(boxesTasksCompanionCopyWith(moved, -1.0).slot("position"), std::optional<kit::SqlValue>(-1.0));
    db->insert(moved);
    EXPECT_EQ(BoxTask::fromRow(*db->selectOneOrNone(queries::boxTaskById, {"focus", "t3"})).position, 4.5);
    // A companion made for the boxes table is refused with an error, not given a position.
    EXPECT_THROW(boxesTasksCompanionCopyWith(Companion::of("boxes"), 1.0), kit::ArgumentError);
}

TEST_F(MoreRowsTest, DeltaDocumentsCarryTheirDeltasAsText) {
    PersistedDeltaDocument d;
    d.parentId = "t1";
    d.parentType = "task";
    d.version = 3;
    d.contents = kit::Delta::fromJson(kit::Json::array({{{"insert", "Hello\n"}, {"attributes", {{"node_id", "n1"}}}}}));
    // Set to an empty list on purpose, to tell it apart from the unset queuedChanges.
    d.queuedChangesOrigins = std::vector<QString>{};
    db->insert(Companion::of("delta_documents", d.toColumns()));
    const auto stored = PersistedDeltaDocument::fromRow(
        *db->selectOneOrNone(queries::deltaDocumentByParentIdAndParentType, {"t1", "task"}));
    EXPECT_EQ(stored, d);
    EXPECT_EQ(stored.queuedChangesOrigins, std::vector<QString>{});  // "[]" is an empty list, not none

    const auto json = d.toJson();
    // The contents are a string holding JSON, not a nested list. This is an ASSERT because the
    // next line takes the value as a string, which would throw for another type.
    ASSERT_TRUE(json["contents"].is_string());
    // Both sides are compared as parsed JSON, so spacing in the stored text does not matter.
    EXPECT_EQ(kit::parseJson(QString::fromStdString(json["contents"].get<std::string>())), d.contents.toJson());
    EXPECT_TRUE(json["queued_changes"].is_null());
    EXPECT_EQ(PersistedDeltaDocument::fromJson(json), d);

    // The JSON form's texts read into the operations the tree reader gives, odd texts too; a
    // text that is no list fails as the stored column does.
    d.contents = kit::Delta::fromJson(kit::Json::array(
        {{{"insert", "quote \" back\\slash \x01 \xF0\x9F\x98\x80 e\xCC\x81\n"}, {"attributes", {{"node_id", "n1"}, {"bold", true}}}},
         {{"insert", {{"image", "a.png"}}}},
         {{"insert", "  \n"}, {"attributes", {{"node_id", "n2"}, {"depth", 2}}}}}));
    // Gives the queued changes a value this time; in the first half they were unset and came out
    // as null.
    d.queuedChanges = kit::Delta().retain(3).insert(QStringLiteral("x"));
    const auto odd = d.toJson();
    EXPECT_EQ(PersistedDeltaDocument::fromJson(odd).contents.operations(), d.contents.operations());
    EXPECT_EQ(PersistedDeltaDocument::fromJson(odd).queuedChanges, d.queuedChanges);
    // These texts fail for different reasons, among them an object in place of a list, a list that
    // is cut off, and a retain whose length is not a number. The kind of exception is left open
    // here; for the object it is pinned further down.
    for (const char* text : {"{}", " [", "[{\"retain\": \"x\"}]", ""}) {
        SCOPED_TRACE(text);
        auto broken = odd;
        broken["contents"] = text;
        EXPECT_ANY_THROW(PersistedDeltaDocument::fromJson(broken));
    }

    // Writes the column directly, since the row type itself would not produce this text. It is
    // valid JSON but no list, and the stored column and the JSON form must both reject it with the
    // same StateError.
    db->sql().execute("UPDATE delta_documents SET contents = '{}'");
    EXPECT_THROW(PersistedDeltaDocument::fromRow(db->sql().select("SELECT * FROM delta_documents").front()), kit::StateError);
    auto notAList = json;
    notAList["contents"] = "{}";
    EXPECT_THROW(PersistedDeltaDocument::fromJson(notAList), kit::StateError);
}

TEST_F(MoreRowsTest, AttachmentsStoreTheirUploadStateAndMetadata) {
    Attachment a;
    a.id = "a1";
    a.authorId = "u1";
    a.fileName = "f.png";
    a.mimeType = "image/png";
    a.size = 12;
    a.uploadState = AttachmentUploading{0.5};
    db->insert(Companion::of("attachments", a.toColumns()), Mode::insertOrReplace);
    // The upload state is stored as one JSON text, with runtimeType naming which state it is. The
    // bars separate the columns: owner_id was not set and shows as nothing, while owner_type, not
    // set here either, reads as account.
    EXPECT_EQ(flattenOne(db->sql(), "SELECT upload_state, owner_id, owner_type FROM attachments"),
              "{\"progress\":0.5,\"runtimeType\":\"uploading\"}||account");
    auto stored = Attachment::fromRow(db->selectOne(queries::attachmentById, {"a1"}));
    EXPECT_EQ(stored, a);
    EXPECT_FALSE(stored.metadata.has_value());

    db->sql().execute("UPDATE attachments SET metadata = ''");
    stored = Attachment::fromRow(db->selectOne(queries::attachmentById, {"a1"}));
    EXPECT_EQ(stored.metadata, kit::Json::object());

    const auto json = a.toJson();
    EXPECT_EQ(json["upload_state"], (kit::Json{{"progress", 0.5}, {"runtimeType", "uploading"}}));
    EXPECT_TRUE(json["metadata"].is_null());
    EXPECT_EQ(Attachment::fromJson(json), a);

    // Maps compare by value.
    auto withMetadata = a;
    withMetadata.metadata = kit::Json{{"w", 1}};
    auto same = a;
    same.metadata = kit::Json{{"w", 1}};
    EXPECT_EQ(withMetadata, same);

    // The text is well-formed, but its runtimeType names no known state. A try block is used
    // instead of EXPECT_THROW because the message has to be checked too.
    db->sql().execute("UPDATE attachments SET upload_state = '{\"runtimeType\":\"paused\"}'");
    try {
        Attachment::fromRow(db->selectOne(queries::attachmentById, {"a1"}));
        // Reached when nothing was thrown, which must count as a failure.
        FAIL();
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), "Invalid union type \"paused\"!");
    }
}

// Offsets are durations in memory but plain integers in the tables: utterances count in
// milliseconds, recordings in microseconds.
TEST_F(MoreRowsTest, MeetingOffsetsUseTheirColumnsResolution) {
    using namespace std::chrono_literals;
    const Meeting meeting{"m1", "d1", zyn::UtcDateTime::fromIso8601String("2024-01-01T10:00:00.000Z"), std::nullopt};
    db->write(queries::insertOrIgnoreMeeting, {"m1", "d1", "2024-01-01T10:00:00.000Z", kit::sqlNull()});
    EXPECT_EQ(Meeting::fromRow(db->selectOne(queries::meetingById, {"m1"})), meeting);
    EXPECT_TRUE(meeting.toJson()["finished_at"].is_null());
    EXPECT_EQ(Meeting::fromJson(meeting.toJson()), meeting);

    const MeetingUtterance utterance{"u1", "m1", 1999us, 1500ms, "hello", 2};
    db->insert(Companion::of("meeting_utterances", utterance.toColumns()));
    const auto stored = MeetingUtterance::fromRow(db->select(queries::utterancesByMeeting, {"m1"}).front());
    // 1999 microseconds are cut down to 1 millisecond, not rounded to 2, and so read back as 1000
    // microseconds. The row is therefore not equal to the utterance that was inserted, and the
    // JSON round trip below starts from the stored row.
    EXPECT_EQ(stored.startTimeOffset, 1000us);  // whole milliseconds
    EXPECT_EQ(stored.endTimeOffset, 1500ms);
    EXPECT_EQ(kit::dumpJson(stored.toJson()),
              "{\"id\":\"u1\",\"meeting_id\":\"m1\",\"start_time_offset\":1,\"end_time_offset\":1500,"
              "\"transcript\":\"hello\",\"speaker_id\":2}");
    EXPECT_EQ(MeetingUtterance::fromJson(stored.toJson()), stored);

    db->write(queries::insertOrIgnoreMeetingRecording, {"m1", "system", std::int64_t{1500}, std::int64_t{64}});
    const auto recording = MeetingRecording::fromRow(db->sql().select("SELECT * FROM meeting_recordings").front());
    // The same kind of number is read in another unit here: the stored 1500 means 1500
    // microseconds, not milliseconds.
    EXPECT_EQ(recording.startTimeOffset, 1500us);
    EXPECT_EQ(recording.source, AudioSource::system);
    EXPECT_FALSE(recording.acknowledged);
    EXPECT_EQ(recording.toJson().begin().key(), "id");
}

TEST_F(MoreRowsTest, FeatureFlagsUseFieldNamesAsJsonKeys) {
    const FeatureFlag flag{"talk", "Talk", "Dictation", true, false};
    auto insert = Companion::of("feature_flags", flag.toColumns());
    // Leaves set_by_user to the column default. The row must still equal flag, so that default has
    // to be false.
    insert.setAbsent("set_by_user");
    db->insert(insert);
    EXPECT_EQ(FeatureFlag::fromRow(db->sql().select("SELECT * FROM feature_flags").front()), flag);
    // The JSON key is setByUser although the column is called set_by_user, so the two forms cannot
    // share one list of names.
    EXPECT_EQ(kit::dumpJson(flag.toJson()),
              "{\"key\":\"talk\",\"name\":\"Talk\",\"description\":\"Dictation\",\"value\":true,\"setByUser\":false}");
    EXPECT_EQ(FeatureFlag::fromJson(flag.toJson()), flag);
    // The key k is new and the other columns are filled, so it is the 2 that the table refuses for
    // a yes-or-no value.
    EXPECT_THROW(db->sql().execute("INSERT INTO feature_flags (key, name, description, value) VALUES ('k', 'n', 'd', 2)"),
                 kit::SqlException);
    // Reset keeps the flags.
    db->reset();
    // One row means that the refused insert left nothing behind and that the reset did not remove
    // the flag.
    EXPECT_EQ(count(db->sql(), "feature_flags"), 1);
}

TEST_F(MoreRowsTest, UsersAndTeamsThroughTheirWholeRowUpserts) {
    User user{"u1", "a@b.c", "Ann", "Bee", "", UserStatus::active, std::nullopt,
              zyn::UtcDateTime::fromIso8601String("2024-01-01T00:00:00.000Z")};
    db->insertRow(queries::upsertUser, user.toColumns());
    auto stored = User::fromRow(db->selectOne(queries::userById, {"u1"}));
    EXPECT_EQ(stored.serviceAccount, false);  // left out: the column default
    EXPECT_EQ(stored.toJson()["status"], 1);
    // Brings the expected user in line with the default the table filled in, so that whole rows
    // can be compared.
    user.serviceAccount = false;
    EXPECT_EQ(stored, user);
    EXPECT_EQ(User::fromJson(user.toJson()), user);
    // The second upsert has the same id, so it overwrites the row, including the date with null.
    // With no other user stored, lastUpdatedAt still returns a row, but its value is null.
    user.updatedAt.reset();
    db->insertRow(queries::upsertUser, user.toColumns());
    EXPECT_FALSE(db->selectOne(queries::lastUpdatedAt).textOrNull("_c0").has_value());
    // The table accepts the number 3, but no UserStatus has it, so the error comes when the row is
    // read.
    db->sql().execute("UPDATE users SET status = 3");
    EXPECT_THROW(User::fromRow(db->selectOne(queries::userById, {"u1"})), kit::ArgumentError);

    const Team team{"team1", std::nullopt, "Team", "u1", std::nullopt, "a1", "a2"};
    db->insertRow(queries::insertTeam, team.toColumns());
    EXPECT_EQ(Team::fromRow(db->sql().select("SELECT * FROM teams").front()), team);
    EXPECT_EQ(Team::fromJson(team.toJson()), team);
    // The two unset fields are counted as well, because they are written as null.
    EXPECT_EQ(team.toJson().size(), 7u);
}

TEST_F(MoreRowsTest, MessagesAndIntegrationsUseFieldNamesAndIndexes) {
    Message m;
    m.uuid = "msg1";
    m.taskId = "t1";
    m.authorId = "u1";
    m.createdAt = zyn::UtcDateTime::fromIso8601String("2024-01-01T00:00:00.000Z");
    m.content = "voice";
    m.messageType = MessageType::audio;
    m.attachmentId = "a1";
    // m is an audio message, but its type is taken out of the insert. The stored row then differs
    // from m, which is why single fields are checked instead of the whole row.
    auto insert = Companion::of("messages", m.toColumns());
    insert.setAbsent("message_type");
    db->insert(insert);  // a message without a type is a text message
    auto stored = Message::fromRow(db->sql().select("SELECT * FROM messages").front());
    EXPECT_EQ(stored.messageType, MessageType::text);
    EXPECT_EQ(stored.read, false);
    const auto json = m.toJson();
    // The type is written as its number, and the key follows the field name, not the column name
    // message_type.
    EXPECT_EQ(json["messageType"], 1);
    EXPECT_EQ(json["attachmentId"], "a1");
    EXPECT_TRUE(json.contains("taskId"));
    EXPECT_EQ(Message::fromJson(json), m);
    auto bad = json;
    // No message type has the number 3, and reading it must fail instead of falling back to text.
    bad["messageType"] = 3;
    EXPECT_THROW(Message::fromJson(bad), kit::ArgumentError);

    const Integration integration{"i1", "Mail", "email", "icon", "Reads mail", 2, "https://example.test/i1"};
    db->insert(Companion::of("integrations", integration.toColumns()), Mode::insertOrReplace);
    EXPECT_EQ(Integration::fromRow(db->sql().select("SELECT * FROM integrations").front()), integration);
    // Keys keep the order in which they are written, so the address, given last, is the last
    // value.
    EXPECT_EQ(integration.toJson().back(), "https://example.test/i1");
    EXPECT_TRUE(integration.toJson().contains("connectedAccounts"));
    EXPECT_EQ(Integration::fromJson(integration.toJson()), integration);
}

TEST_F(MoreRowsTest, FeedEntriesKeepTheirKindsAndDefaults) {
    const auto type = UpdateType::fromJson(kit::parseJson(std::string_view(
        "{\"runtimeType\":\"UpdateTaskReminderChanged\",\"taskId\":\"t1\",\"reminderOffset\":{\"type\":\"hour\",\"value\":-2}}")));
    Update update{"up1", 4, type, std::nullopt, zyn::UtcDateTime::fromIso8601String("2024-01-01T00:00:00.001Z"),
                  std::nullopt, std::nullopt};
    db->insertRow(queries::insertUpdate, update.toColumns());
    auto stored = Update::fromRow(db->selectOne(queries::selectUpdates));
    // Both flags were unset on the update, so false comes from the table.
    EXPECT_EQ(stored.read, false);
    EXPECT_EQ(stored.quickActionDone, false);
    EXPECT_EQ(stored.type, type);
    // Inside the update's JSON the type is a string that itself holds JSON, whereas its own toJson
    // gives an object.
    EXPECT_TRUE(update.toJson()["type"].is_string());
    EXPECT_EQ(Update::fromJson(update.toJson()), update);

    const auto message = UpdateType::fromJson(kit::parseJson(std::string_view(
        "{\"runtimeType\":\"UpdateNewMessage\",\"taskId\":\"t\",\"actorId\":\"a\",\"text\":\"hi\"}")));
    // The input had no messageId. Reading accepts that, and writing adds the key with null, so the
    // text that comes out is longer than the one that went in.
    EXPECT_TRUE(message.toJson()["messageId"].is_null());
    EXPECT_EQ(kit::dumpJson(message.toJson()),
              "{\"runtimeType\":\"UpdateNewMessage\",\"taskId\":\"t\",\"actorId\":\"a\",\"text\":\"hi\",\"messageId\":null}");
    try {
        UpdateType::fromJson(kit::Json{{"runtimeType", "UpdateSomething"}});
        FAIL();
    } catch (const kit::Exception& e) {
        EXPECT_EQ(e.message(), "Unknown runtimeType: UpdateSomething");
    }
    // The kind is known, but taskId is a number where text is needed. That is a StateError, not
    // the unknown-kind message checked above.
    EXPECT_THROW(UpdateType::fromJson(kit::Json{{"runtimeType", "UpdateTaskCompleted"}, {"taskId", 1}, {"actorId", "a"}}),
                 kit::StateError);
}

TEST_F(MoreRowsTest, SourceAppsStoreTheirListsAsJsonText) {
    const SourceApp app{"mail",
                        {{"32", "https://example.test/i.png"}},
                        {{"en", "Mail"}, {"de", "Post"}},
                        {{{}, SourceAppPlatformType::macos}, {{"com.example.mail"}, SourceAppPlatformType::ios}},
                        std::nullopt};
    db->insert(Companion::of("source_apps", app.toColumns()));
    const auto row = db->sql().select("SELECT * FROM source_apps").front();
    // An empty id list is kept as [] instead of being left out, and platforms are stored by name.
    EXPECT_EQ(row.text("platforms"), "[{\"ids\":[],\"platform\":\"macos\"},{\"ids\":[\"com.example.mail\"],\"platform\":\"ios\"}]");
    EXPECT_EQ(SourceApp::fromRow(row), app);
    EXPECT_TRUE(app.toJson()["names"].is_string());
    EXPECT_EQ(SourceApp::fromJson(app.toJson()), app);
    // Three ways to be wrong: an entry that is no object, a platform name that is not known, and
    // ids given as text instead of a list. One bad entry fails the whole list; it is not skipped.
    for (const char* bad : {"[1]", "[{\"ids\":[],\"platform\":\"linux\"}]", "[{\"ids\":\"x\",\"platform\":\"ios\"}]"}) {
        EXPECT_THROW(sourceAppPlatformsFromSql(bad), kit::StateError) << bad;
    }
    // A locale without its name is rejected too.
    EXPECT_THROW(sourceAppNamesFromSql("[{\"locale\":\"en\"}]"), kit::StateError);
}

}  // namespace
}  // namespace quillane::testing
