// The attachments channel of two devices of one user against the stand-in on 127.0.0.1:
// pushes, their acknowledgements, the other device hearing them, missed history, the
// client-only cases never sent, and access denied removing rows.
#include "ui/quillane/business_logic/attachments/services/attachments_service.h"

#include "devserver/testing/dev_server_process.h"
#include "ui/quillane/business_logic/account/testing/channel_test_device.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/utils/ulid.h"

#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

// One client of the user. The socket, database and account come from the base and belong to this
// device, so two devices built with the same token meet only at the server and in the shared error
// recorder.
struct AttachmentsServiceDevice : ChannelTestDevice {
    AttachmentsServiceDevice(const devserver::testing::DevServerProcess& server, const devserver::testing::DevServerToken& token,
                             std::shared_ptr<RecordingErrorReportingService> errors)
        : ChannelTestDevice(server, token, errors),
          attachments(std::make_shared<ZynDatabaseAttachmentsRepository>(*database)),
          deleter(std::make_shared<AttachmentDeleter>(std::make_shared<EventConsistencyChecker>(), attachments)),
          service(socket, deleter, account, errors, std::make_shared<WebsocketErrorLogger>(errors)) {}
    // The declaration order matters, as members are initialised in it: the repository uses the
    // base's database, the deleter uses the repository, and the service uses the deleter. Moving a
    // line up would hand on a pointer that is not set yet.
    std::shared_ptr<ZynDatabaseAttachmentsRepository> attachments;
    std::shared_ptr<AttachmentDeleter> deleter;
    AttachmentsService service;
};

class AttachmentsServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        alice = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(alice);
        // Both devices get the same token and so belong to one user, which is why an event pushed
        // by one is heard by the other.
        first = std::make_unique<AttachmentsServiceDevice>(server, *alice, errors);
        second = std::make_unique<AttachmentsServiceDevice>(server, *alice, errors);
        waitFor(first->socket->connect());
        waitFor(second->socket->connect());
    }
    template <class T>
    T waitFor(QCoro::Task<T> task) {
        return kit::testing::awaitNetwork(std::move(task));
    }
    EventResponse send(AttachmentsServiceDevice& device, AttachmentEvent event) {
        return waitFor(device.service.sendEvent(std::move(event), UlidGenerator::create()));
    }
    // The event carries no sequence id, because the server assigns it; the sender learns the
    // number from the acknowledgement.
    AttachmentEvent created(const QString& id) const {
        return AttachmentEvent(AttachmentEvent::Created{"a.png", "image/png", std::nullopt, {}, 10, kit::Json::object()}, id, std::nullopt,
                               zyn::UtcDateTime::now(), std::nullopt, alice->userId);
    }

    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    devserver::testing::DevServerProcess server;
    std::optional<devserver::testing::DevServerToken> alice;
    // Declared after the server, the devices are destroyed before it, while the process they are
    // connected to still exists.
    std::unique_ptr<AttachmentsServiceDevice> first;
    std::unique_ptr<AttachmentsServiceDevice> second;
};

TEST_F(AttachmentsServiceTest, APushIsAcknowledgedHeardByTheOtherDeviceAndFetchedAgain) {
    // Before a join the request is refused with its own exception, even for an empty list of
    // references.
    EXPECT_THROW(waitFor(first->service.requestEvents({})), RequestEventsFailedChannelNotJoined);
    waitFor(first->service.join());
    // The repeated join is deliberate: joining a channel that is already joined has to complete as
    // well.
    waitFor(first->service.join());
    waitFor(second->service.join());
    std::vector<AttachmentEvent> acknowledged;
    std::vector<AttachmentEvent> heard;
    // Both listeners are in place before anything is sent, so no early event can be missed.
    const auto mine = first->service.watchEvents().listen([&](const AttachmentEvent& e) { acknowledged.push_back(e); });
    const auto theirs = second->service.watchEvents().listen([&](const AttachmentEvent& e) { heard.push_back(e); });

    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_EQ(send(*first, created(id)), EventResponse::success());
    // The acknowledgement and the other device's copy arrive on separate sockets in no fixed
    // order, so the wait is for both.
    ASSERT_TRUE(kit::testing::networkUntil([&] { return !acknowledged.empty() && !heard.empty(); }));
    // The sender is told the new sequence id first and not its own Created event; the full event
    // goes to the other device.
    EXPECT_EQ(acknowledged.front(), AttachmentEvent(AttachmentEvent::SequenceIdChanged{}, id, 1));
    ASSERT_TRUE(heard.front().as<AttachmentEvent::Created>());
    EXPECT_EQ(heard.front().as<AttachmentEvent::Created>()->fileName, "a.png");
    EXPECT_EQ(heard.front().actorId(), alice->userId);

    // The client-only cases are never pushed.
    for (const auto& local : {AttachmentEvent(AttachmentEvent::UploadProgressUpdate{0.5}, id), AttachmentEvent(AttachmentEvent::UploadSucceeded{"a", "m", "u", 1, {}}, id),
                              AttachmentEvent(AttachmentEvent::CreatedByServer{"a", "m", QStringLiteral("u"), 1, {}}, id)})
        EXPECT_EQ(send(*first, local), EventResponse::ignore());
    // The server stores this as the second event of the attachment. The local cases above took no
    // number, so the sequence id checked at the end is 2 and not 5.
    EXPECT_EQ(send(*first, AttachmentEvent(AttachmentEvent::Deleted{}, id, std::nullopt, zyn::UtcDateTime::now(), std::nullopt, alice->userId)),
              EventResponse::success());
    // The reference names no sequence id already known, so the whole history comes back, oldest
    // first.
    const std::vector<EventReference> references{{id, std::nullopt}};
    const auto fetched = waitFor(second->service.requestEvents(references));
    ASSERT_EQ(fetched.size(), 2u);
    EXPECT_TRUE(fetched[0].as<AttachmentEvent::Created>());
    EXPECT_TRUE(fetched[1].as<AttachmentEvent::Deleted>());
    EXPECT_EQ(fetched[1].sequenceId(), 2);
}

TEST_F(AttachmentsServiceTest, AccessDeniedWithoutReferenceRemovesTheRows) {
    waitFor(first->service.join());
    for (const char* id : {"x", "y", "z"}) {
        Attachment row;
        row.id = QString::fromLatin1(id);
        row.fileName = QStringLiteral("f");
        row.mimeType = QStringLiteral("m");
        row.authorId = alice->userId;
        waitFor(first->attachments->upsert(row));
    }
    // The count is queried anew on each call, since the wait below polls it until the rows are
    // gone.
    const auto count = [&] { return first->database->sql().select(QStringLiteral("SELECT COUNT(*) AS n FROM attachments")).at(0).integer("n"); };
    const std::string topic = "attachments:" + alice->userId.toStdString();
    // The order of the two broadcasts matters. The one with a refId goes first on the same
    // channel, so once x and y have disappeared, the message about z has already arrived. That z
    // is still there then shows that a denial tied to a reference removes nothing; sent last, it
    // might merely not have been handled yet.
    server.control(QStringLiteral("broadcast"), {{"topic", topic}, {"event", "AccessDenied"}, {"payload", {{"uuids", {"z"}}, {"refId", "7"}}}});
    server.control(QStringLiteral("broadcast"), {{"topic", topic}, {"event", "AccessDenied"}, {"payload", {{"uuids", {"x", "y"}}}}});
    // Three rows were stored and two are named without a refId, which leaves one.
    ASSERT_TRUE(kit::testing::networkUntil([&] { return count() == 1; }));
    EXPECT_EQ(first->database->sql().select(QStringLiteral("SELECT id FROM attachments")).at(0).text("id"), "z");
    // Leaving twice has to complete, just as joining twice does.
    waitFor(first->service.leave());
    waitFor(first->service.leave());
}

}  // namespace
}  // namespace quillane::testing
