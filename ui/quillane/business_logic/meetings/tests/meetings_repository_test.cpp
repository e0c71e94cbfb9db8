// A meeting's rows on a real database file as the list events write them, read from a window
// engine through "MeetingsRepository" on the in-process relay: the meeting, its utterances by
// start offset (an utterance delivered twice kept once), and the writes a window may not make;
// a meeting's recording chunks stored and acknowledged from a window, and the unacknowledged
// ones it follows.
#include "ui/quillane/business_logic/meetings/meetings_repository.h"

#include "kit/async/operation_errors.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QTemporaryDir>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;

// Sets up the helper side once for each test: a repository on a database file in a temporary
// folder, and a handler that answers windows through server_. A test then opens a window with
// startClient() and writes through repository directly, so it can check that a write in the helper
// reaches the window.
class MeetingsRepositoryTest : public IpcFixture {
protected:
    void SetUp() override { handler_ = std::make_unique<IpcMeetingsRepositoryHandler>(*server_, repository); }

    // The order of these members matters. The folder exists before the database opens its file in
    // it, and the database before the repository that points to it. Destruction runs backwards:
    // the handler goes first, and the folder is removed last, once nothing uses the file.
    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    std::shared_ptr<ZynDatabaseMeetingsRepository> repository = std::make_shared<ZynDatabaseMeetingsRepository>(&database);
    std::unique_ptr<IpcMeetingsRepositoryHandler> handler_;
};

// Shows each utterance as its transcript and its start in milliseconds. The offset counts
// microseconds, so 5000ms is held as 5000000 and prints as "later@5000".
QStringList transcripts(const std::vector<MeetingUtterance>& utterances) {
    QStringList out;
    for (const auto& u : utterances) out << QStringLiteral("%1@%2").arg(u.transcript).arg(u.startTimeOffset.count() / 1000);
    return out;
}

TEST_F(MeetingsRepositoryTest, AWindowReadsTheMeetingAndFollowsItsUtterancesInOrder) {
    IpcMeetingsRepository window(startClient());
    const WatchMeetingUtterancesUseCase watch(std::make_shared<IpcMeetingsRepository>(window));
    std::vector<std::vector<MeetingUtterance>> seen;
    // The listener appends to seen by reference; seen is declared first and so outlives the
    // subscription.
    auto subscription = watch.call(QStringLiteral("m1")).listen([&](const std::vector<MeetingUtterance>& u) { seen.push_back(u); });
    pump();
    // A meeting without utterances still delivers once, with an empty list, so a listener can tell
    // "none" from "not yet read".
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen.back().empty()) << "no utterances yet";

    const DateTime started = zyn::UtcDateTime(2025, 3, 4, 14, 5);
    await(repository->insertMeeting(QStringLiteral("m1"), QStringLiteral("list"), started));
    // The meeting is read back through the window, so its start time has passed through both the
    // database and the channel; finishedAt stays nullopt until the end is written.
    EXPECT_EQ(await(GetMeetingUseCase(std::make_shared<IpcMeetingsRepository>(window)).call(QStringLiteral("m1"))),
              (Meeting{QStringLiteral("m1"), QStringLiteral("list"), started, std::nullopt}));

    // The later utterance goes in first, so order by insertion would give u2, u1 and fail the
    // check below. The third insert repeats u2 with the same values and must not add a row, and
    // the fourth belongs to another meeting.
    await(repository->insertMeetingUtterance(QStringLiteral("u2"), QStringLiteral("m1"), 7, 5000ms, 6000ms, QStringLiteral("later")));
    await(repository->insertMeetingUtterance(QStringLiteral("u1"), QStringLiteral("m1"), 3, 1000ms, 2000ms, QStringLiteral("earlier")));
    await(repository->insertMeetingUtterance(QStringLiteral("u2"), QStringLiteral("m1"), 7, 5000ms, 6000ms, QStringLiteral("later")));
    await(repository->insertMeetingUtterance(QStringLiteral("x"), QStringLiteral("other"), 1, 0ms, 10ms, QStringLiteral("elsewhere")));
    pump();
    // Only the last delivery is compared, as the four writes may arrive as one list or as several.
    EXPECT_EQ(transcripts(seen.back()), (QStringList{"earlier@1000", "later@5000"}));
    EXPECT_EQ(seen.back()[0].speakerId, 3);
    EXPECT_EQ(seen.back()[1].endTimeOffset, std::chrono::microseconds(6000ms));
    // Counted after the pump, when the inserts have been delivered, so that a further delivery can
    // come only from the update below.
    const std::size_t deliveries = seen.size();
    await(repository->updateFinishedAtOnMeeting(QStringLiteral("m1"), zyn::UtcDateTime(2025, 3, 4, 15)));
    pump();
    EXPECT_EQ(seen.size(), deliveries) << "an unchanged list is not delivered again";
    EXPECT_EQ(await(window.getMeeting(QStringLiteral("m1"))).finishedAt, std::optional<DateTime>(zyn::UtcDateTime(2025, 3, 4, 15)));
}

// A list without a meeting: none, then the meeting once "meetingTranscriptCreated" wrote it,
// then its end (an end without a meeting writes nothing); a second meeting of the list is an
// error on the stream.
TEST_F(MeetingsRepositoryTest, AWindowFollowsAListsMeetingFromNoneToItsEnd) {
    IpcMeetingsRepository window(startClient());
    const WatchDocumentMeetingUseCase watch(std::make_shared<IpcMeetingsRepository>(window));
    std::vector<std::optional<Meeting>> seen;
    int errors = 0;
    auto subscription = watch.call(QStringLiteral("list")).listen([&](const std::optional<Meeting>& m) { seen.push_back(m); },
                                                                   [&](std::exception_ptr) { ++errors; });
    pump();
    // An ASSERT, because back() on an empty vector would be undefined if nothing had arrived.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.back(), std::nullopt);
    const DateTime started = zyn::UtcDateTime(2025, 3, 4, 14, 5);
    await(repository->insertMeeting(QStringLiteral("m1"), QStringLiteral("list"), started));
    // Both inserts happen before one pump, yet just one new delivery is expected: the meeting of
    // the list "elsewhere" leaves this list's result as it was.
    await(repository->insertMeeting(QStringLiteral("m0"), QStringLiteral("elsewhere"), started));
    pump();
    ASSERT_EQ(seen.size(), 2u) << "another list's meeting changes nothing here";
    EXPECT_EQ(seen.back(), (Meeting{QStringLiteral("m1"), QStringLiteral("list"), started, std::nullopt}));
    await(repository->updateFinishedAtOnMeeting(QStringLiteral("m1"), zyn::UtcDateTime(2025, 3, 4, 15)));
    pump();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.back()->finishedAt, std::optional<DateTime>(zyn::UtcDateTime(2025, 3, 4, 15)));
    // The end of a meeting that has no row makes none.
    await(repository->updateFinishedAtOnMeeting(QStringLiteral("ghost"), zyn::UtcDateTime(2025, 3, 4, 16)));
    pump();
    EXPECT_EQ(seen.size(), 3u);
    // Reading the unknown meeting in the helper still fails, which shows that the update did not
    // create its row.
    EXPECT_THROW(await(repository->getMeeting(QStringLiteral("ghost"))), kit::Exception);
    EXPECT_EQ(errors, 0);
    // The insert itself succeeds, since await would pass on a failure; the second meeting shows
    // only as an error to the stream's listener.
    await(repository->insertMeeting(QStringLiteral("m2"), QStringLiteral("list"), started));
    pump();
    EXPECT_EQ(errors, 1) << "a list holds one meeting";
}

// Checks refusal on both sides: the window's repository fails with an error that names the
// operation, and the helper refuses the same kind of call when it is sent over a raw channel, past
// that class.
TEST_F(MeetingsRepositoryTest, AWindowMayNotWriteAndAnUnknownMeetingFails) {
    IpcMeetingsRepository window(startClient());
    EXPECT_THROW(await(window.getMeeting(QStringLiteral("nobody"))), kit::Exception);
    // Each write is kept as a function, so that it starts inside the try block and a throw from
    // the call or from the await is caught alike.
    const struct {
        const char* operation;
        std::function<QCoro::Task<>()> write;
    } writes[] = {
        {"insertMeeting", [&] { return window.insertMeeting("m", "d", zyn::UtcDateTime(2025, 1, 1)); }},
        {"insertMeetingUtterance", [&] { return window.insertMeetingUtterance("u", "m", 1, 0ms, 1ms, "t"); }},
        {"updateFinishedAtOnMeeting", [&] { return window.updateFinishedAtOnMeeting("m", zyn::UtcDateTime(2025, 1, 1)); }},
    };
    for (const auto& w : writes) {
        try {
            await(w.write());
            // Reached only if the write went through. An exception of another type is not caught
            // here and fails the test too.
            ADD_FAILURE() << w.operation;
        } catch (const kit::UnsupportedError& e) {
            // For the first entry the expected text is "insertMeeting() is not supported over
            // IPC".
            EXPECT_EQ(e.message(), QString::fromLatin1(w.operation) + "() is not supported over IPC");
        }
    }
    ClientMethodChannel raw(startClient(), kMeetingsRepositoryChannel);
    // "watchMeetings" is a stream name the handler does not know, so listening to it is refused.
    EXPECT_EQ(streamRefusalOf(raw, "watchMeetings"), "RemoteException: Cannot register event sink handler!");
    EXPECT_EQ(refusalOf(raw, "insertMeeting", IpcValue("m")), "Cannot handle method call!");
}

// What the table holds, every chunk of every meeting with its flag, by id.
QStringList storedRecordings(ZynDatabase& database) {
    QStringList out;
    // Reads the table itself and not a watched list, because the watch leaves out acknowledged
    // chunks and those of other meetings.
    for (const auto& row : database.sql().select(QStringLiteral("SELECT * FROM meeting_recordings ORDER BY id"))) {
        const MeetingRecording r = MeetingRecording::fromRow(row);
        // A row reads "1 m1 mic open 1040123+32000": id, meeting, source, flag, start in
        // microseconds and length.
        out << QStringLiteral("%1 %2 %3 %4 %5+%6")
                   .arg(r.id)
                   .arg(r.meetingId, converters::audioSourceName(r.source), r.acknowledged ? QStringLiteral("acked") : QStringLiteral("open"))
                   .arg(r.startTimeOffset.count())
                   .arg(r.length);
    }
    return out;
}

// A chunk reads "4 mic@20000+3200": id, source, start in microseconds and length in bytes. The
// order of the list is kept, so a comparison checks the sorting too.
QStringList chunks(const std::vector<UnacknowledgedRecording>& recordings) {
    QStringList out;
    for (const auto& r : recordings)
        out << QStringLiteral("%1 %2@%3+%4").arg(r.id).arg(converters::audioSourceName(r.source)).arg(r.startTimeOffset.count()).arg(r.lengthInBytes);
    return out;
}

// A window stores chunks out of order through the use cases and follows the meeting's
// unacknowledged ones by start offset, to the microsecond; acknowledging one (from the window
// or in the helper) takes it out of the list and keeps its row; another meeting's chunks and an
// unknown id change nothing.
TEST_F(MeetingsRepositoryTest, AWindowStoresChunksAndFollowsTheUnacknowledgedOnesUntilAcknowledged) {
    const auto window = std::make_shared<IpcMeetingsRepository>(startClient());
    const AddMeetingRecordingUseCase add(window);
    const MarkMeetingRecordingAcknowledgedUseCase acknowledge(window);
    // The same watch runs twice, through the window and directly on the repository, so a
    // difference between the two lists points to the channel and not to the query.
    std::vector<std::vector<UnacknowledgedRecording>> seen, seenInHelper;
    auto subscription = WatchUnacknowledgedMeetingRecordingsUseCase(window).call(QStringLiteral("m1")).listen(
        [&](const std::vector<UnacknowledgedRecording>& r) { seen.push_back(r); });
    auto inHelper = WatchUnacknowledgedMeetingRecordingsUseCase(repository).call(QStringLiteral("m1")).listen(
        [&](const std::vector<UnacknowledgedRecording>& r) { seenInHelper.push_back(r); });
    pump();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen.back().empty()) << "nothing stored yet";

    // The start has digits below a millisecond, so rounding on the way would turn 1040123 into
    // 1040000 and fail. Ids follow the order of the calls, 1 to 4.
    await(add.call(QStringLiteral("m1"), AudioSource::mic, 1'040'123us, 32000));
    await(add.call(QStringLiteral("m1"), AudioSource::system, 0us, 640));
    await(add.call(QStringLiteral("other"), AudioSource::mic, 500us, 10));
    await(add.call(QStringLiteral("m1"), AudioSource::mic, 20'000us, 3200));
    pump();
    EXPECT_EQ(storedRecordings(database), (QStringList{"1 m1 mic open 1040123+32000", "2 m1 system open 0+640",
                                                       "3 other mic open 500+10", "4 m1 mic open 20000+3200"}));
    // Sorted by start, 0, 20000 and 1040123, which gives the ids 2, 4, 1 and so differs from the
    // order of storing.
    const QStringList all{"2 system@0+640", "4 mic@20000+3200", "1 mic@1040123+32000"};
    EXPECT_EQ(chunks(seen.back()), all);
    EXPECT_EQ(seen.back(), seenInHelper.back()) << "the window reads what the helper's database holds";

    await(acknowledge.call(4));
    pump();
    EXPECT_EQ(chunks(seen.back()), (QStringList{"2 system@0+640", "1 mic@1040123+32000"}));
    // Chunk 2 is acknowledged in the helper, 99 has no row, and 3 belongs to the meeting "other".
    // Only the first may change the list of m1, which keeps chunk 1.
    await(repository->markMeetingRecordingAcknowledged(2));
    await(acknowledge.call(99));
    await(acknowledge.call(3));
    pump();
    EXPECT_EQ(chunks(seen.back()), (QStringList{"1 mic@1040123+32000"}));
    // Chunk 3 is acknowledged as well: the call goes by id alone and takes no meeting.
    EXPECT_EQ(storedRecordings(database), (QStringList{"1 m1 mic open 1040123+32000", "2 m1 system acked 0+640",
                                                       "3 other mic acked 500+10", "4 m1 mic acked 20000+3200"}))
        << "an acknowledged chunk keeps its row";
    EXPECT_EQ(seen.back(), seenInHelper.back());
    EXPECT_TRUE(reported_.empty());
}

// The chunk calls' arguments are checked in the helper: each bad one is refused with the field
// it names, and nothing is stored.
TEST_F(MeetingsRepositoryTest, AChunkWithABadArgumentIsRefusedAndNothingStored) {
    // A raw channel, since the typed repository cannot express arguments such as the source
    // "speakers" or a length given as text.
    ClientMethodChannel raw(startClient(), kMeetingsRepositoryChannel);
    // Starts from a valid chunk and applies the changes, so each case differs from a good call in
    // one field. A null change removes the key, which tests a missing field, not a null one.
    const auto chunk = [](const kit::Json& changes) {
        kit::Json json{{"meetingId", "m1"}, {"source", "mic"}, {"startTimeOffset", 0}, {"lengthInBytes", 640}};
        for (const auto& [key, value] : changes.items()) {
            if (value.is_null()) json.erase(key);
            else json[key] = value;
        }
        return jsonToIpcValue(json);
    };
    // Source names are matched with their case, so "MIC" fails. Numbers are not converted: 1.5 is
    // not cut to 1, and the text "640" is not parsed. A bare text in place of the map is refused
    // like a missing meetingId. The last case is a method name the handler does not have.
    const struct {
        const char* method;
        IpcValue argument;
        const char* refusal;
    } cases[] = {
        {"insertMeetingRecording", chunk({{"source", "speakers"}}), "No enum value with that name"},
        {"insertMeetingRecording", chunk({{"source", "MIC"}}), "No enum value with that name"},
        {"insertMeetingRecording", chunk({{"meetingId", nullptr}}), "Expected a text"},
        {"insertMeetingRecording", chunk({{"startTimeOffset", 1.5}}), "Expected an integer"},
        {"insertMeetingRecording", chunk({{"lengthInBytes", "640"}}), "Expected an integer"},
        {"insertMeetingRecording", IpcValue("m1"), "Expected a text"},
        {"markMeetingRecordingAcknowledged", IpcValue("1"), "Expected an integer"},
        {"markMeetingRecordingAcknowledged", IpcValue(), "Expected an integer"},
        {"markMeetingRecordingAcknowledgedAll", IpcValue(1), "Cannot handle method call!"},
    };
    for (const auto& c : cases) EXPECT_EQ(refusalOf(raw, c.method, c.argument), c.refusal) << c.method << " " << c.argument.debug();
    EXPECT_TRUE(storedRecordings(database).isEmpty());
    // The same helper with a valid source is answered, so the refusals above come from the changed
    // fields. The row gets id 1, as nothing was stored before it.
    EXPECT_EQ(refusalOf(raw, "insertMeetingRecording", chunk({{"source", "system"}})), "<answered>");
    EXPECT_EQ(storedRecordings(database), QStringList{"1 m1 system open 0+640"});
}

// The chunk's JSON as the stream carries it, its text, and JSON that is no chunk.
TEST(UnacknowledgedRecordingTest, ReadsAndWritesItsJsonAndPrintsItsFields) {
    // 1'500'000us is one and a half seconds: the JSON carries it as the integer 1500000 and the
    // text as 0:00:01.500000.
    const UnacknowledgedRecording chunk{7, AudioSource::system, 1'500'000us, 3200};
    EXPECT_EQ(chunk.toJson(), (kit::Json{{"id", 7}, {"source", "system"}, {"startTimeOffset", 1500000}, {"lengthInBytes", 3200}}));
    EXPECT_EQ(UnacknowledgedRecording::fromJson(chunk.toJson()), chunk);
    // Differs only in its source, so this fails if equality leaves the source out.
    EXPECT_NE(chunk, (UnacknowledgedRecording{7, AudioSource::mic, 1'500'000us, 3200}));
    EXPECT_EQ(chunk.toString(), "UnacknowledgedRecording{id: 7, source: system, startTimeOffset: 0:00:01.500000, lengthInBytes: 3200}");
    // An unknown source name, a missing startTimeOffset, and a list where an object is expected.
    for (const char* bad : {R"({"id": 7, "source": "speakers", "startTimeOffset": 0, "lengthInBytes": 1})",
                            R"({"id": 7, "source": "mic", "lengthInBytes": 1})", R"([7, "mic", 0, 1])"}) {
        EXPECT_THROW(UnacknowledgedRecording::fromJson(kit::parseJson(std::string_view(bad))), kit::Exception) << bad;
    }
}

}  // namespace
}  // namespace quillane::testing
