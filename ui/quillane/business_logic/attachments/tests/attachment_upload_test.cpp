// The streamed multipart upload against the stand-in backend on 127.0.0.1: the bytes on the
// wire, the events the answer turns into, and the failures that must not leave an attachment
// "uploading".
#include "ui/quillane/business_logic/attachments/services/attachment_upload_queue.h"
#include "ui/quillane/business_logic/attachments/use_cases/upload_attachment_use_case.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "ui/quillane/ipc/ipc_exceptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

using json = nlohmann::ordered_json;

// The attachments sync engine as the upload sees it: what it was handed, in order.
class RecordingSyncEngine final : public SyncEngine<AttachmentEvent> {
public:
    // The two lists keep the two ways of sending apart: the queue's progress and outcomes are
    // looked for in sent, the use case's Created event in synchronous.
    std::vector<AttachmentEvent> sent;
    std::vector<AttachmentEvent> synchronous;
    std::function<QCoro::Task<>(const AttachmentEvent&)> onSynchronous;
    kit::Stream<SyncingStatus> syncingStatus() override { return kit::Stream<SyncingStatus>::never(); }
    QCoro::Task<> sendEvent(AttachmentEvent event, std::optional<QString>) override {
        sent.push_back(event);
        co_return;
    }
    QCoro::Task<> sendSynchronousEvent(AttachmentEvent event, std::optional<QString>) override {
        synchronous.push_back(event);
        // The hook runs after the event was recorded, so a test can make the send fail and still
        // inspect what was sent.
        if (onSynchronous) co_await onSynchronous(event);
    }
    QCoro::Task<> join() override { co_return; }
    QCoro::Task<> leave() override { co_return; }
    QCoro::Task<std::vector<AttachmentEvent>> requestSyncEvents() override { co_return {}; }
    QCoro::Task<> handleSyncEvents(std::vector<AttachmentEvent>) override { co_return; }
    void resetSyncingStatus() override {}
};

QByteArray png(int extra) {
    // This is the start of a PNG, not a whole image: 8 signature bytes, 4 length bytes, IHDR, then
    // width 7 and height 3 as big-endian 32-bit numbers, 24 bytes in all. That is enough for the
    // type and the dimensions. The result is 24 + extra bytes long, so png(10) has 34.
    QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x07\0\0\0\x03", 24);
    for (int i = 0; i < extra; ++i) bytes += char(i % 253);
    return bytes;
}

class AttachmentUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        auto token = server.mintToken(QStringLiteral("ada@example.com"));
        ASSERT_TRUE(token);
        user = *token;
        const QString bearer = user.token;
        headers = std::make_shared<HttpRequestHeadersGenerator>(
            [bearer]() -> QCoro::Task<std::optional<QString>> { co_return bearer; }, QStringLiteral("1.0.0"), errors);
        queue = std::make_shared<AttachmentUploadQueue>(headers, QUrl(server.baseUrl()), engine, errors);
    }

    // The file on disk gets a random name, so several files of one test cannot collide, while the
    // name used for the upload is passed separately. The default name contains quotes, so ordinary
    // uploads exercise the escaping too. The open is checked with EXPECT because ASSERT needs a
    // function returning void.
    std::shared_ptr<AttachmentSource> file(const QByteArray& content, const QString& name = QStringLiteral("pic \"one\".png")) {
        const QString path = dir.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        return AttachmentSource::fromFile(path, name);
    }

    // Records the attachment as created with the stand-in over a real socket.
    void created(const QString& id) {
        auto socket = devServerSocket(server, user.token, errors);
        kit::testing::awaitNetwork(socket->connect());
        auto channel = socket->channel(QStringLiteral("attachments:") + user.userId);
        // The channel has to be joined before the push, and each step is awaited so that the
        // attachment is known to the backend when this helper returns.
        kit::testing::awaitNetwork(channel->join());
        // The name and the size of 1 are not those of the content uploaded later, which lets a
        // test tell the values of the upload's own event from the ones recorded here.
        const json event{{"uuid", id.toStdString()}, {"ulid", "01HX0000000000000000000001"},
                         {"created", {{"fileName", "f"}, {"mimeType", "image/png"}, {"size", 1}}}};
        const auto reply = kit::testing::awaitNetwork(channel->push(QStringLiteral("Event"), event, std::nullopt));
        ASSERT_TRUE(std::holds_alternative<QuillaneChannelPushResponseSuccess>(reply));
        kit::testing::awaitNetwork(socket->disconnect());
    }

    // Members are destroyed in reverse order, so the queue and the engine go before the server
    // process, and the directory with the uploaded files goes last.
    QTemporaryDir dir;
    devserver::testing::DevServerProcess server;
    devserver::testing::DevServerToken user;
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    std::shared_ptr<HttpRequestHeadersGenerator> headers;
    std::shared_ptr<RecordingSyncEngine> engine = std::make_shared<RecordingSyncEngine>();
    std::shared_ptr<AttachmentUploadQueue> queue;
};

TEST_F(AttachmentUploadTest, TheBodyOnTheWireIsExactlyThePrefixTheContentAndTheSuffix) {
    const QByteArray content = png(300'000);
    // The file name holds a quote and a line break, the characters that could end the quoted value
    // or the header line early if they were sent as they are.
    const auto response = kit::testing::awaitNetwork(queue->uploadAccountAvatarImage(file(content, QStringLiteral("a\"b\r\nc.png"))));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode, 201) << response->body.toStdString();
    const json record = server.control(QStringLiteral("upload"), json{{"id", "avatar"}}).json();
    QFile rawFile(QString::fromStdString(record["path"].get<std::string>()));
    ASSERT_TRUE(rawFile.open(QIODevice::ReadOnly));
    const QByteArray raw = rawFile.readAll();
    // The first blank line ends the headers of the first part, whose value is the upload's ULID.
    // The index moves past the 4 bytes of the blank line and takes the 26 characters of a ULID.
    // The test cannot know that value beforehand, so it reads it back to build the expected
    // prefix.
    const qsizetype ulidAt = raw.indexOf("\r\n\r\n") + 4;
    const QString ulid = QString::fromLatin1(raw.mid(ulidAt, 26));
    const QByteArray expected = AttachmentUploadQueue::bodyPrefix(ulid, QStringLiteral("a\"b\r\nc.png"), QStringLiteral("image/png")) + content +
                                AttachmentUploadQueue::bodySuffix();
    EXPECT_EQ(raw, expected);
    // The announced length covers the prefix and suffix as well as the 300,024 content bytes.
    EXPECT_EQ(record["contentLength"], expected.size());
    // The quote becomes %22, the carriage return %0D and the line feed %0A, so the name stays
    // inside its quotes on one line.
    EXPECT_TRUE(raw.contains("filename=\"a%22b%0D%0Ac.png\""));
    // No attachment id: no progress and no failure, only the server's own event.
    ASSERT_EQ(engine->sent.size(), 1u);
    EXPECT_TRUE(engine->sent[0].as<AttachmentEvent::UploadSucceeded>());
}

TEST_F(AttachmentUploadTest, AStoredUploadBecomesItsSucceededEventAfterProgressBelowOne) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    created(id);
    const QByteArray content = png(1'000'000);
    const auto response = kit::testing::awaitNetwork(queue->uploadAttachment(file(content), id));
    ASSERT_TRUE(response);
    ASSERT_EQ(response->statusCode, 201);
    ASSERT_FALSE(engine->sent.empty());
    const auto& last = engine->sent.back();
    const auto* succeeded = last.as<AttachmentEvent::UploadSucceeded>();
    ASSERT_TRUE(succeeded) << last.toString().toStdString();
    EXPECT_EQ(last.id(), id);
    // This is the size of the uploaded content, 1,000,024 bytes, not the 1 given when the
    // attachment was recorded.
    EXPECT_EQ(succeeded->size, content.size());
    EXPECT_EQ(succeeded->mimeType, "image/png");
    EXPECT_TRUE(succeeded->url.startsWith(server.baseUrl()));
    // The dimensions are the 7 and 3 written into the header bytes by png().
    EXPECT_EQ(succeeded->metadata, (kit::Json{{"image", {{"width", 7}, {"height", 3}}}}));
    // Everything before the last event must be progress. How many such events arrive is left open,
    // even none. Writing i + 1 < size() leaves out the last one without subtracting from an
    // unsigned size.
    for (std::size_t i = 0; i + 1 < engine->sent.size(); ++i) {
        const auto* progress = engine->sent[i].as<AttachmentEvent::UploadProgressUpdate>();
        ASSERT_TRUE(progress);
        EXPECT_LT(progress->progress, 1.0);
    }
}

TEST_F(AttachmentUploadTest, RefusedDroppedAndMismatchedUploadsEndAsFailedUploads) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    created(id);
    const std::string path = "/attachments/" + id.toStdString();
    server.control(QStringLiteral("rest-fault"), json{{"path", path}, {"status", 500}});
    // An error status is still an answer, so the caller gets the response with its 500, while the
    // engine gets a failure event. Exactly one event is expected, so this 34-byte upload reports
    // no progress first.
    const auto refused = kit::testing::awaitNetwork(queue->uploadAttachment(file(png(10)), id));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->statusCode, 500);
    ASSERT_EQ(engine->sent.size(), 1u);
    EXPECT_TRUE(engine->sent.back().as<AttachmentEvent::UploadFailed>());

    // The connection breaks after 100,000 of more than 500,000 bytes, so there is no answer to
    // return and the result is empty. Only the last event is checked, as progress may have come
    // before it.
    server.control(QStringLiteral("rest-fault"), json{{"path", path}, {"action", "drop-after"}, {"bytes", 100'000}});
    EXPECT_FALSE(kit::testing::awaitNetwork(queue->uploadAttachment(file(png(500'000)), id)));
    EXPECT_TRUE(engine->sent.back().as<AttachmentEvent::UploadFailed>());

    // A source yielding more than it reported never sends a body longer than its length.
    engine->sent.clear();
    // The source reports 10 bytes but yields 124.
    auto lying = std::make_shared<AttachmentSource>(QStringLiteral("x.png"), 10, [] {}, kit::Stream<QByteArray>::fromValues({png(100)}));
    EXPECT_FALSE(kit::testing::awaitNetwork(queue->uploadAttachment(lying, id)));
    ASSERT_EQ(engine->sent.size(), 1u);
    EXPECT_TRUE(engine->sent.back().as<AttachmentEvent::UploadFailed>());
    // This is asked after all three attempts, so the 404 shows that none of them left a stored
    // upload for this id.
    EXPECT_EQ(server.control(QStringLiteral("upload"), json{{"id", id.toStdString()}}).status, 404);
}

TEST_F(AttachmentUploadTest, TheUseCaseRefusesLargeFilesAndMapsUnreachableServers) {
    // This value stands for "callback not called": none of the cases below should report it, so
    // finding it afterwards means that no failure was delivered.
    const AttachmentUploadFailure none = AttachmentUploadFailure::permissionDenied;
    AttachmentUploadFailure failure = none;
    UploadAttachmentUseCase useCase(engine, queue, errors);
    // The reported size is one byte over the limit and the stream never yields or ends, so the
    // refusal has to come from the size alone, before any reading.
    auto large = std::make_shared<AttachmentSource>(QStringLiteral("big"), kMaxUploadBytes + 1, [] {}, kit::Stream<QByteArray>::never());
    kit::testing::awaitNetwork(useCase.call({large, std::nullopt, std::nullopt, {}, [&](AttachmentUploadFailure f) { failure = f; }}));
    EXPECT_EQ(failure, AttachmentUploadFailure::fileTooLarge);
    // No Created event went out, so a refused file leaves no attachment behind.
    EXPECT_TRUE(engine->synchronous.empty());

    // With size 0 the reported value cannot trigger the refusal. The first chunk fills the limit
    // exactly and the single byte after it crosses it, so the bytes have to be counted.
    auto unknownSize = std::make_shared<AttachmentSource>(QStringLiteral("big"), 0, [] {},
                                                          kit::Stream<QByteArray>::fromValues({QByteArray(kMaxUploadBytes, 'a'), "b"}));
    // Without this reset the fileTooLarge left from the first case would satisfy the next check.
    failure = none;
    kit::testing::awaitNetwork(useCase.call({unknownSize, std::nullopt, std::nullopt, {}, [&](AttachmentUploadFailure f) { failure = f; }}));
    EXPECT_EQ(failure, AttachmentUploadFailure::fileTooLarge);
    EXPECT_TRUE(engine->synchronous.empty());

    EXPECT_EQ(UploadAttachmentUseCase::failureOf(std::make_exception_ptr(CannotReachServerException())),
              AttachmentUploadFailure::cannotReachServer);
    // An exception that crossed a process boundary is recognised by the type name it carries, the
    // second argument; the message plays no part. Another name, as in the next check, falls back
    // to failed.
    EXPECT_EQ(UploadAttachmentUseCase::failureOf(std::make_exception_ptr(RemoteException(QStringLiteral("x"), QStringLiteral("CannotReachServerException")))),
              AttachmentUploadFailure::cannotReachServer);
    EXPECT_EQ(UploadAttachmentUseCase::failureOf(std::make_exception_ptr(RemoteException(QStringLiteral("x"), QStringLiteral("StateError")))),
              AttachmentUploadFailure::failed);

    // The co_return is never reached but makes the lambda a coroutine, so the exception is kept in
    // the task and surfaces where the engine awaits it.
    engine->onSynchronous = [](const AttachmentEvent&) -> QCoro::Task<> { throw CannotReachServerException(); co_return; };
    std::optional<QString> createdId;
    failure = none;
    kit::testing::awaitNetwork(useCase.call({file(png(10)), QStringLiteral("a1"), std::nullopt, [&](QString i) { createdId = i; },
                                             [&](AttachmentUploadFailure f) { failure = f; }}));
    EXPECT_EQ(failure, AttachmentUploadFailure::cannotReachServer);
    // The id is reported only once the Created event got through; here that send failed.
    EXPECT_FALSE(createdId);
    ASSERT_EQ(engine->synchronous.size(), 1u);
    const auto* created = engine->synchronous[0].as<AttachmentEvent::Created>();
    ASSERT_TRUE(created);
    EXPECT_EQ(created->mimeType, "image/png");
    // 24 header bytes plus 10 extra. Type and size are already settled when the event is sent.
    EXPECT_EQ(created->size, 34);
}

}  // namespace
}  // namespace quillane::testing
