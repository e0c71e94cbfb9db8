// A meeting's rows on a real database file as the list events write them, read from a window
// engine through "MeetingsRepository" on the in-process relay: the meeting, its utterances by
// start offset (an utterance delivered twice kept once), and the writes a window may not make.
#include "ui/quillane/business_logic/meetings/meetings_repository.h"

#include "kit/async/operation_errors.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QTemporaryDir>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;

class MeetingsRepositoryTest : public IpcFixture {
protected:
    void SetUp() override { handler_ = std::make_unique<IpcMeetingsRepositoryHandler>(*server_, repository); }

    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    std::shared_ptr<ZynDatabaseMeetingsRepository> repository = std::make_shared<ZynDatabaseMeetingsRepository>(&database);
    std::unique_ptr<IpcMeetingsRepositoryHandler> handler_;
};

QStringList transcripts(const std::vector<MeetingUtterance>& utterances) {
    QStringList out;
    for (const auto& u : utterances) out << QStringLiteral("%1@%2").arg(u.transcript).arg(u.startTimeOffset.count() / 1000);
    return out;
}

TEST_F(MeetingsRepositoryTest, AWindowReadsTheMeetingAndFollowsItsUtterancesInOrder) {
    IpcMeetingsRepository window(startClient());
    const WatchMeetingUtterancesUseCase watch(std::make_shared<IpcMeetingsRepository>(window));
    std::vector<std::vector<MeetingUtterance>> seen;
    auto subscription = watch.call(QStringLiteral("m1")).listen([&](const std::vector<MeetingUtterance>& u) { seen.push_back(u); });
    pump();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen.back().empty()) << "no utterances yet";

    const DateTime started = zyn::UtcDateTime(2025, 3, 4, 14, 5);
    await(repository->insertMeeting(QStringLiteral("m1"), QStringLiteral("list"), started));
    EXPECT_EQ(await(GetMeetingUseCase(std::make_shared<IpcMeetingsRepository>(window)).call(QStringLiteral("m1"))),
              (Meeting{QStringLiteral("m1"), QStringLiteral("list"), started, std::nullopt}));

    await(repository->insertMeetingUtterance(QStringLiteral("u2"), QStringLiteral("m1"), 7, 5000ms, 6000ms, QStringLiteral("later")));
    await(repository->insertMeetingUtterance(QStringLiteral("u1"), QStringLiteral("m1"), 3, 1000ms, 2000ms, QStringLiteral("earlier")));
    await(repository->insertMeetingUtterance(QStringLiteral("u2"), QStringLiteral("m1"), 7, 5000ms, 6000ms, QStringLiteral("later")));
    await(repository->insertMeetingUtterance(QStringLiteral("x"), QStringLiteral("other"), 1, 0ms, 10ms, QStringLiteral("elsewhere")));
    pump();
    EXPECT_EQ(transcripts(seen.back()), (QStringList{"earlier@1000", "later@5000"}));
    EXPECT_EQ(seen.back()[0].speakerId, 3);
    EXPECT_EQ(seen.back()[1].endTimeOffset, std::chrono::microseconds(6000ms));
    const std::size_t deliveries = seen.size();
    await(repository->updateFinishedAtOnMeeting(QStringLiteral("m1"), zyn::UtcDateTime(2025, 3, 4, 15)));
    pump();
    EXPECT_EQ(seen.size(), deliveries) << "an unchanged list is not delivered again";
    EXPECT_EQ(await(window.getMeeting(QStringLiteral("m1"))).finishedAt, std::optional<DateTime>(zyn::UtcDateTime(2025, 3, 4, 15)));
}

// A list without a meeting: none, then the meeting once "meetingTranscriptCreated" wrote it,
// then its end; a second meeting of the list is an error on the stream.
TEST_F(MeetingsRepositoryTest, AWindowFollowsAListsMeetingFromNoneToItsEnd) {
    IpcMeetingsRepository window(startClient());
    const WatchDocumentMeetingUseCase watch(std::make_shared<IpcMeetingsRepository>(window));
    std::vector<std::optional<Meeting>> seen;
    int errors = 0;
    auto subscription = watch.call(QStringLiteral("list")).listen([&](const std::optional<Meeting>& m) { seen.push_back(m); },
                                                                   [&](std::exception_ptr) { ++errors; });
    pump();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.back(), std::nullopt);
    const DateTime started = zyn::UtcDateTime(2025, 3, 4, 14, 5);
    await(repository->insertMeeting(QStringLiteral("m1"), QStringLiteral("list"), started));
    await(repository->insertMeeting(QStringLiteral("m0"), QStringLiteral("elsewhere"), started));
    pump();
    ASSERT_EQ(seen.size(), 2u) << "another list's meeting changes nothing here";
    EXPECT_EQ(seen.back(), (Meeting{QStringLiteral("m1"), QStringLiteral("list"), started, std::nullopt}));
    await(repository->updateFinishedAtOnMeeting(QStringLiteral("m1"), zyn::UtcDateTime(2025, 3, 4, 15)));
    pump();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.back()->finishedAt, std::optional<DateTime>(zyn::UtcDateTime(2025, 3, 4, 15)));
    EXPECT_EQ(errors, 0);
    await(repository->insertMeeting(QStringLiteral("m2"), QStringLiteral("list"), started));
    pump();
    EXPECT_EQ(errors, 1) << "a list holds one meeting";
}

TEST_F(MeetingsRepositoryTest, AWindowMayNotWriteAndAnUnknownMeetingFails) {
    IpcMeetingsRepository window(startClient());
    EXPECT_THROW(await(window.getMeeting(QStringLiteral("nobody"))), kit::Exception);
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
            ADD_FAILURE() << w.operation;
        } catch (const kit::UnsupportedError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(w.operation) + "() is not supported over IPC");
        }
    }
    ClientMethodChannel raw(startClient(), kMeetingsRepositoryChannel);
    EXPECT_EQ(streamRefusalOf(raw, "watchMeetings"), "RemoteException: Cannot register event sink handler!");
    EXPECT_EQ(refusalOf(raw, "insertMeeting", IpcValue("m")), "Cannot handle method call!");
}

}  // namespace
}  // namespace quillane::testing
