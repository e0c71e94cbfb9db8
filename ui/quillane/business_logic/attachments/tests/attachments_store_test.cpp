// Attachment events applied to a real database file, the built-in images, and the repository
// and sync engine over the in-process IPC relay.
#include "ui/quillane/business_logic/attachments/event_sourcing/attachment_sync_parts.h"
#include "ui/quillane/business_logic/attachments/event_sourcing/attachments_sync_engine.h"
#include "ui/quillane/business_logic/attachments/repositories/attachments_repository.h"

#include "kit/async/operation_errors.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/attachments/event_sourcing/attachment_event_mapper.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/utils/ulid.h"
#include "ui/zyn_proto/proto/attachments/events.pb.h"
#include "ui/zyn_proto/protobuf_event_deserializer.h"
#include "kit/json/json.h"
#include "kit/async/wait.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/backend/image_models.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

// The time stamped on events built by event(). It is a whole minute, so comparing it with a stored
// deletion time cannot fail over fractions of a second.
const zyn::UtcDateTime kStoredAt(2026, 12, 17, 8, 30);

// A built-in image with a value in each field except the optional theme. The default url matters:
// the duplicate test tells the later entry from the earlier one by it.
swagger::PredefinedImage image(const char* uuid, const char* type, std::optional<QString> theme, const char* url = "http://x/i.svg") {
    swagger::PredefinedImage i;
    i.uuid = QString::fromLatin1(uuid);
    i.type = QString::fromLatin1(type);
    i.theme = std::move(theme);
    i.url = QString::fromLatin1(url);
    i.fileName = QStringLiteral("i.svg");
    i.mimeType = QStringLiteral("image/svg+xml");
    i.size = 10;
    return i;
}

// Gives each test its own database file in a temporary directory and feeds events straight to the
// handler, with no sync engine between. Members are built top to bottom and destroyed in reverse,
// so the directory outlives the database and the database outlives what is built on it.
class AttachmentsStoreTest : public ::testing::Test {
protected:
    // Runs a coroutine to its end on the test thread, with 2000 as the limit, so tests read as
    // straight-line code. The EXPECT_ANY_THROW checks rely on a task's exception coming out of
    // this call.
    template <class T>
    T await(QCoro::Task<T> task) {
        return kit::runPostedUntilDone(std::move(task), 2000);
    }
    // Waits for the handler to finish, so a row() read on the next line sees the event's effect.
    void apply(AttachmentEvent event) { await(handler.call(std::move(event))); }
    // Aimed at attachment "a", with author "ada" and time kStoredAt. Tests that need another id,
    // or an event without time or author, construct AttachmentEvent directly.
    static AttachmentEvent event(AttachmentEvent::Case c, std::optional<std::int64_t> sequenceId = std::nullopt) {
        return AttachmentEvent(std::move(c), "a", sequenceId, kStoredAt, std::nullopt, QStringLiteral("ada"));
    }
    // The watch's first value (it is delivered from the event loop).
    template <class T>
    static T first(const kit::Stream<T>& stream) {
        // For row() T is itself an optional, so a delivered "no row" still counts as found: the
        // outer optional is then set and the inner one empty.
        std::optional<T> found;
        auto subscription = stream.listen([&](const T& value) {
            if (!found) found = value;
        });
        // The bounded loop makes a stream that never delivers fail the expectation below instead
        // of hanging the test. The caller then goes on with a default value.
        for (int i = 0; i < 100 && !found; ++i) QCoreApplication::processEvents();
        EXPECT_TRUE(found);
        return found.value_or(T{});
    }
    // Opens a new watch on each call, so it gives the state at that moment and not a value cached
    // from an earlier read.
    std::optional<Attachment> row() { return first(attachments->watchAttachmentById(QStringLiteral("a"))); }

    QTemporaryDir dir;
    std::shared_ptr<ZynDatabase> database = std::make_shared<ZynDatabase>(dir.filePath(ZynDatabase::fileName));
    // Built from the database object itself, not from the shared pointer, so the database has to
    // be declared above it.
    std::shared_ptr<ZynDatabaseAttachmentsRepository> attachments = std::make_shared<ZynDatabaseAttachmentsRepository>(*database);
    std::shared_ptr<EventConsistencyChecker> checker = std::make_shared<EventConsistencyChecker>();
    std::shared_ptr<AttachmentDeleter> deleter = std::make_shared<AttachmentDeleter>(checker, attachments);
    AttachmentsEventHandler handler{deleter, attachments};
};

// Follows one upload through its states. The sequence ids 1, 9 and 2 and then none are chosen so
// that a wrongly stored id shows up: the row must read 1, 1, 2 and 2.
TEST_F(AttachmentsStoreTest, CreatedProgressAndSuccessLeaveOneStoredRow) {
    apply(event(AttachmentEvent::Created{"p.png", "image/png", std::nullopt, {}, 5, kit::Json::object()}, 1));
    auto created = row();
    ASSERT_TRUE(created);
    EXPECT_EQ(created->uploadState, AttachmentUploadState::uploading(0.0));
    EXPECT_EQ(created->authorId, "ada");
    EXPECT_EQ(created->ownerId, "ada");
    EXPECT_EQ(created->sequenceId, 1);
    // Reads the column raw because the exact JSON text is the stored format: both the key order
    // and "0.0" rather than "0" are part of the comparison.
    const auto text = database->sql().select(QStringLiteral("SELECT upload_state FROM attachments")).at(0).text("upload_state");
    EXPECT_EQ(text, R"({"progress":0.0,"runtimeType":"uploading"})");

    // The id 9 is higher than the row's 1, so a handler that stored it, or kept the highest id,
    // would be caught here.
    apply(event(AttachmentEvent::UploadProgressUpdate{0.4}, 9));
    EXPECT_EQ(row()->uploadState, AttachmentUploadState::uploading(0.4));
    EXPECT_EQ(row()->sequenceId, 1);  // progress never moves the sequence id
    apply(event(AttachmentEvent::UploadSucceeded{"p.png", "image/png", "http://x/p", 7, kit::Json{{"image", {{"width", 1}}}}}, 2));
    const auto done = row();
    EXPECT_EQ(done->uploadState, AttachmentUploadState::success());
    EXPECT_EQ(done->url, "http://x/p");
    EXPECT_EQ(done->size, 7);
    EXPECT_EQ(done->metadata, (kit::Json{{"image", {{"width", 1}}}}));
    // Carries no sequence id, time or author. The state must still change, even after a success,
    // while the stored id stays at 2.
    apply(AttachmentEvent(AttachmentEvent::UploadFailed{}, "a"));
    EXPECT_EQ(row()->uploadState, AttachmentUploadState::failure());
    EXPECT_EQ(row()->sequenceId, 2);
    // One reference after four events shows that the later events changed the row in place and
    // inserted nothing.
    EXPECT_EQ(await(attachments->getAllAttachmentsReferences()).size(), 1u);
}

TEST_F(AttachmentsStoreTest, DeletionUndeletionAndRemovalForGood) {
    // An attachment created by the server has its content there already, so its row starts as
    // success without any upload events.
    apply(event(AttachmentEvent::CreatedByServer{"f", "m", QStringLiteral("http://x/f"), 1, kit::Json::object()}, 3));
    EXPECT_EQ(row()->uploadState, AttachmentUploadState::success());
    // Deletion only marks the row with the event's time. The watch still delivers it, which is
    // what lets the next event undo the deletion.
    apply(event(AttachmentEvent::Deleted{}, 4));
    EXPECT_EQ(row()->deletedAt, DateTime(kStoredAt));
    apply(event(AttachmentEvent::Undeleted{}, 5));
    EXPECT_FALSE(row()->deletedAt);
    apply(event(AttachmentEvent::OwnershipChanged{Owner{"team-1", OwnerType::team}}, 6));
    EXPECT_EQ(row()->ownerType, OwnerType::team);
    apply(AttachmentEvent(AttachmentEvent::SequenceIdChanged{}, "a", 8));
    EXPECT_EQ(row()->sequenceId, 8);
    // This event has nothing to carry but its sequence id, so leaving the id out must be an error
    // and not a silent no-op.
    EXPECT_ANY_THROW(apply(AttachmentEvent(AttachmentEvent::SequenceIdChanged{}, "a")));
    // A creation without time and author is refused. It names "b", so the row of "a" stays as it
    // was for the steps after it.
    EXPECT_ANY_THROW(apply(AttachmentEvent(AttachmentEvent::Created{"f", "m", std::nullopt, {}, 1, {}}, "b")));
    // Unlike Deleted, this takes the row away, so the watch now delivers an empty value.
    apply(event(AttachmentEvent::PermanentlyDeleted{}, 9));
    EXPECT_FALSE(row());
    apply(AttachmentEvent(AttachmentEvent::UploadFailed{}, "missing"));  // no row: nothing, no failure
}

// Another user's attachment names arrive as the channel's JSON text; a NUL in one is stored as
// U+FFFD in the database file, never cutting the name short ("nul\0.txt.sh" is not "nul").
TEST_F(AttachmentsStoreTest, ANulInANameFromOutsideIsStoredAsAReplacementCharacter) {
    const AttachmentEventMapper mapper;
    // The name has 3 + 1 + 7 = 11 characters. The replacement takes one character for one, so the
    // stored name also has 11.
    const QString hostile = QStringLiteral("nul") + QChar(0) + QStringLiteral(".txt.sh");
    const QString stored = QStringLiteral("nul\uFFFD.txt.sh");
    auto wire = mapper.toProto(event(AttachmentEvent::Created{hostile, "text/plain", std::nullopt, {}, 5, kit::Json::object()}, 1));
    ASSERT_TRUE(wire);
    wire->set_ulid(UlidGenerator::create().toStdString());
    const std::string text = zyn::Proto3Json::writeText(*wire);
    // Proves that the NUL really travels, escaped, in the JSON text. Without this check the test
    // could pass on input that had lost the character earlier.
    ASSERT_NE(text.find("nul\\u0000.txt.sh"), std::string::npos) << text;
    zyn::ProtobufEventDeserializer<attachments::Event> read;
    apply(mapper.fromProto(read(kit::parseJson(text))));
    ASSERT_TRUE(row());
    EXPECT_EQ(row()->fileName, stored);
    const auto names = database->sql().select(QStringLiteral("SELECT file_name, length(file_name) AS n FROM attachments"));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names.at(0).text("file_name"), stored);
    // A result of 3 instead of 11 would mean that the database sees the text end at the NUL.
    EXPECT_EQ(names.at(0).integer("n"), stored.size()) << "the database's own text functions see it whole";
}

// A deletion made here is stored at the instant its event carries to the other devices: the
// wire keeps whole milliseconds, so the time filled in here has none below them.
TEST_F(AttachmentsStoreTest, ADeletionMadeHereIsStoredAtTheInstantTheWireCarries) {
    auto store = std::make_shared<MemoryPreferencesStore>();
    auto account = std::make_shared<ZynAccountRepository>(AccountSharedPreferences(std::make_shared<StreamingPreferences>(store)));
    account->setAccountId(QStringLiteral("ada"));
    const AttachmentEventDefaultUpdater updater(account);
    const AttachmentEventMapper mapper;
    apply(event(AttachmentEvent::CreatedByServer{"f", "m", QStringLiteral("http://x/f"), 1, kit::Json::object()}, 3));
    // Each round takes a fresh time. A single round could land on a whole millisecond by chance
    // and hide a remainder that the wire would drop.
    for (int i = 0; i < 20; ++i) {
        // The event goes in without a time, so the one checked below was filled in by the updater.
        const AttachmentEvent made = updater.call(AttachmentEvent(AttachmentEvent::Deleted{}, "a"));
        ASSERT_TRUE(made.timestamp());
        // The row is written from the local event, before the wire form exists. The last check of
        // the round then compares that row with the time read back from the wire.
        apply(made);
        auto wire = mapper.toProto(made);
        ASSERT_TRUE(wire);
        // The sending engine names the event by a ULID of its time; the other device reads the
        // time back from it.
        wire->set_ulid(UlidGenerator::create(made.timestamp()).toStdString());
        const AttachmentEvent heard = mapper.fromProto(*wire);
        EXPECT_EQ(heard.timestamp(), made.timestamp());
        EXPECT_EQ(row()->deletedAt, DateTime(*heard.timestamp()));
    }
    // A time the caller gives is kept as given.
    EXPECT_EQ(updater.call(event(AttachmentEvent::Deleted{})).timestamp(), kStoredAt);
}

TEST_F(AttachmentsStoreTest, BuiltInImagesAreStoredOnceAndReadByKind) {
    // Four entries give three rows: "v1" comes twice and the later one wins, which the avatar's
    // url shows below.
    await(attachments->updatePredefinedImages({image("c1", "cover", QStringLiteral("light")), image("c2", "cover", std::nullopt),
                                               image("v1", "avatar", std::nullopt, "http://x/old.svg"), image("v1", "avatar", std::nullopt)}));
    const auto covers = first(attachments->watchPredefinedCoverImages());
    const auto avatars = first(attachments->watchPredefinedAvatarImages());
    ASSERT_EQ(covers.size(), 2u);
    EXPECT_TRUE(covers[0].isLightTheme);
    // An image without a theme counts as not light.
    EXPECT_FALSE(covers[1].isLightTheme);
    ASSERT_EQ(avatars.size(), 1u);
    EXPECT_EQ(avatars[0].url, "http://x/i.svg");
    // Built-in images share the attachments table, as the count at the end shows, yet must not be
    // listed as attachment references.
    EXPECT_TRUE(await(attachments->getAllAttachmentsReferences()).empty());
    auto bad = image("c3", "cover", std::nullopt);
    bad.size.reset();
    // The valid "c4" stands before the entry without a size. The count staying at 3 shows that a
    // batch is stored whole or not at all.
    EXPECT_ANY_THROW(await(attachments->updatePredefinedImages({image("c4", "cover", std::nullopt), bad})));
    EXPECT_EQ(database->sql().select(QStringLiteral("SELECT COUNT(*) AS n FROM attachments")).at(0).integer("n"), 3);
}

// The helper's side of the relay: the handler serves a repository over a real database file on the
// base fixture's server, and each test connects a client to it.
class AttachmentsIpcTest : public IpcFixture {
protected:
    QTemporaryDir dir;
    std::shared_ptr<ZynDatabase> database = std::make_shared<ZynDatabase>(dir.filePath(ZynDatabase::fileName));
    std::shared_ptr<ZynDatabaseAttachmentsRepository> attachments = std::make_shared<ZynDatabaseAttachmentsRepository>(*database);
    IpcAttachmentsRepositoryHandler handler{*server_, attachments};
};

TEST_F(AttachmentsIpcTest, AWindowWatchesUpsertsAndDeletesThroughTheHelper) {
    IpcAttachmentsRepository client(startClient());
    std::vector<std::optional<Attachment>> seen;
    // Records each delivery, so the size checks below also catch a value delivered twice or not at
    // all.
    auto subscription = client.watchAttachmentById(QStringLiteral("a")).listen([&](const auto& r) { seen.push_back(r); });
    pump();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0]);
    Attachment row;
    row.id = QStringLiteral("a");
    row.fileName = QStringLiteral("f");
    row.mimeType = QStringLiteral("m");
    row.authorId = QStringLiteral("ada");
    row.uploadState = AttachmentUploadState::uploading(0.5);
    await(client.upsert(row));
    pump();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1]->uploadState, AttachmentUploadState::uploading(0.5));
    await(client.deleteById(QStringLiteral("a")));
    pump();
    EXPECT_FALSE(seen.back());
    // A window's client refuses these three calls with UnsupportedError, though the repository
    // behind the handler implements the last two, as the store tests show.
    EXPECT_THROW(await(client.update(QStringLiteral("a"), {})), kit::UnsupportedError);
    EXPECT_THROW(await(client.getAllAttachmentsReferences()), kit::UnsupportedError);
    EXPECT_THROW(await(client.updatePredefinedImages({})), kit::UnsupportedError);
}

}  // namespace
}  // namespace quillane::testing
