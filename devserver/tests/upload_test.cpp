// The streamed uploads of the real stand-in: who may upload, the stored content and its event,
// the strict body and the kept raw bodies.
#include "devserver/testing/dev_server_process.h"
#include "devserver/testing/phoenix_client.h"
#include "kit/json/json_parse.h"

#include <QCryptographicHash>
#include <QUuid>
#include <QtEndian>

#include <gtest/gtest.h>

namespace devserver::tests {
namespace {

using json = nlohmann::ordered_json;
using testing::DevServerProcess;
using testing::DevServerToken;

// Sent as the ulid part of every upload body; the answering event must carry it back.
constexpr char kUlid[] = "01HX0000000000000000000000";

// A PNG header of the given size (enough for the stand-in to read its dimensions).
QByteArray png(quint32 width, quint32 height) {
    // The explicit length 16 is needed because the literal contains zero bytes, at which a plain C
    // string would end. It covers the 8-byte signature, the chunk length and the chunk name, so
    // width and height land at offsets 16 and 20, both big-endian. With the 100 filler bytes a
    // picture is 124 bytes long.
    QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    quint32 be[2] = {qToBigEndian(width), qToBigEndian(height)};
    bytes.append(reinterpret_cast<const char*>(be), 8);
    return bytes + QByteArray(100, 'p');
}

// Builds the multipart body by hand, ulid part first and file part second, so that tests can
// damage it or compare it byte for byte. Each delimiter line is two dashes plus the boundary named
// in put's default Content-Type; the two must change together.
QByteArray body(const QByteArray& content, const char* fileName = "pic.png") {
    return QByteArray("--~~boundary~~\r\nContent-Disposition: form-data; name=\"ulid\";\r\n\r\n") + kUlid +
           "\r\n--~~boundary~~\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"" + fileName +
           "\"\r\nContent-Type: image/png\r\n\r\n" + content + "\r\n--~~boundary~~--\r\n";
}

// Starts a server for each test with two users. Both sockets belong to alice: client sends events
// and watcher sees what is broadcast. Bob has only a token, for the requests that test another
// user's rights.
class UploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        auto a = server.mintToken(QStringLiteral("alice@example.com"));
        auto b = server.mintToken(QStringLiteral("bob@example.com"));
        ASSERT_TRUE(a && b);
        alice = *a;
        bob = *b;
        ASSERT_TRUE(client.open(server.socketUrl(alice.token)));
        ASSERT_TRUE(watcher.open(server.socketUrl(alice.token)));
        ASSERT_EQ((*client.join(topic()))["status"], "ok");
        ASSERT_EQ((*watcher.join(topic()))["status"], "ok");
    }

    QString topic() const { return QStringLiteral("attachments:") + alice.userId; }

    // Announces an attachment, which the tests do before uploading to its id. Counting from 10
    // keeps the ulid suffix at two digits for the first 90 calls. The watcher's copy of the event
    // is taken here, so that its next Event is the one the upload causes. A failed ASSERT leaves
    // only this helper, not the calling test.
    void create(const QString& id) {
        const json event{{"uuid", id.toStdString()}, {"ulid", "01HX00000000000000000000" + std::to_string(10 + created_++)},
                         {"created", {{"fileName", "pic.png"}, {"mimeType", "image/png"}, {"size", 116}}}};
        ASSERT_EQ((*client.call(topic(), "Event", event))["status"], "ok");
        ASSERT_TRUE(watcher.next(topic(), "Event"));
    }

    // Sends the payload as the given user. Passing another contentType leaves the body intact and
    // breaks only the header.
    testing::HttpResult put(const QString& path, const DevServerToken& user, const QByteArray& payload,
                            QByteArray contentType = "multipart/form-data; boundary=~~boundary~~") {
        auto headers = DevServerProcess::clientHeaders(user.token);
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray(contentType)));
        return server.request("PUT", path, headers, payload);
    }

    // Declared before the sockets, so it is destroyed after them and they never outlive their
    // server.
    DevServerProcess server;
    DevServerToken alice;
    DevServerToken bob;
    PhoenixTestClient client;
    PhoenixTestClient watcher;
    int created_ = 0;
};

TEST_F(UploadTest, StoresTheContentAnswersWithTheEventAndBroadcastsIt) {
    const QString id = newUuid();
    create(id);
    const QByteArray content = png(3, 5);
    // A file name that climbs out of its folder: the event must repeat it as sent, while the
    // stored file's URL must not contain it as a path.
    const QByteArray payload = body(content, "../../etc/passwd");
    const auto answer = put(QStringLiteral("/attachments/") + id, alice, payload);
    ASSERT_EQ(answer.status, 201) << answer.body.constData();
    const json event = answer.json();
    EXPECT_EQ(event["uuid"], id.toStdString());
    EXPECT_EQ(event["ulid"], kUlid);
    // The created event was the first in the sequence, so the upload is number 2.
    EXPECT_EQ(event["sequenceId"], 2);
    EXPECT_EQ(event["actorUuid"], alice.userId.toStdString());
    const json& succeeded = event["uploadSucceeded"];
    EXPECT_EQ(succeeded["fileName"], "../../etc/passwd");
    EXPECT_EQ(succeeded["mimeType"], "image/png");
    // The size is that of the content received, 124 bytes, not the 116 that create announced.
    EXPECT_EQ(succeeded["size"], content.size());
    // The metadata is a string holding JSON inside the JSON event, so it is parsed a second time.
    // Width 3 and height 5 come from the header png wrote.
    EXPECT_EQ(kit::parseJson(succeeded["metadata"].get<std::string>()), (json{{"image", {{"width", 3}, {"height", 5}}}}));
    const auto broadcast = watcher.next(topic(), "Event");
    ASSERT_TRUE(broadcast);
    EXPECT_EQ((*broadcast)["uploadSucceeded"]["url"], succeeded["url"]);

    // The content is served without a bearer, at a name that is not the sent file name's path.
    const QString url = QString::fromStdString(succeeded["url"].get<std::string>());
    ASSERT_TRUE(url.startsWith(server.baseUrl() + QStringLiteral("/files/")));
    EXPECT_FALSE(url.contains(QStringLiteral("..")));
    // The request takes a path, so the base URL is cut off the front.
    const auto file = server.request("GET", url.mid(server.baseUrl().size()));
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, content);

    const auto record = server.control(QStringLiteral("upload"), json{{"id", id.toStdString()}}).json();
    // The length and hash cover the whole multipart body, delimiters included; only the entry in
    // parts counts the file's content alone. Part 0 is the ulid, part 1 the file.
    EXPECT_EQ(record["length"], payload.size());
    EXPECT_EQ(record["contentLength"], payload.size());
    EXPECT_EQ(record["sha256"], QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex().toStdString());
    EXPECT_EQ(record["parts"].size(), 2u);
    EXPECT_EQ(record["parts"][1]["size"], content.size());
}

TEST_F(UploadTest, RefusesUploadsOfOthersMalformedBodiesAndTooLargeOnes) {
    const QString id = newUuid();
    create(id);
    EXPECT_EQ(put(QStringLiteral("/attachments/") + newUuid(), alice, body("x")).status, 404);
    // Bob gets the same 404 as for an unknown id, so the answer does not tell him that the
    // attachment exists.
    EXPECT_EQ(put(QStringLiteral("/attachments/") + id, bob, body("x")).status, 404);
    const QByteArray good = body("x");
    // Dropping only the last two bytes, the CRLF after the closing delimiter, is enough for a 400.
    EXPECT_EQ(put(QStringLiteral("/attachments/") + id, alice, good.chopped(2)).status, 400);
    EXPECT_EQ(put(QStringLiteral("/attachments/") + id, alice, good, "multipart/form-data").status, 400);
    // The boundary's opening quote is never closed.
    EXPECT_EQ(put(QStringLiteral("/attachments/") + id, alice, good, "multipart/form-data; boundary=\"~~boundary~~").status, 400);
    // Past the limit by Content-Length alone (the body need not be sent).
    auto headers = DevServerProcess::clientHeaders(alice.token);
    headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("multipart/form-data; boundary=~~boundary~~")));
    headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("30000000")));
    EXPECT_EQ(server.request("PUT", QStringLiteral("/attachments/") + id, headers).status, 413);
    // None of the refused requests above may have left an upload record for this id.
    EXPECT_EQ(server.control(QStringLiteral("upload"), json{{"id", id.toStdString()}}).status, 404);
    // A scripted status still reads the body first.
    server.control(QStringLiteral("rest-fault"), json{{"path", ("/attachments/" + id).toStdString()}, {"status", 500}});
    EXPECT_EQ(put(QStringLiteral("/attachments/") + id, alice, good).status, 500);
}

TEST_F(UploadTest, AvatarsAnswerWithTheirEventAndTransferFaultsCutTheConnection) {
    // The avatar path needs no created event first, unlike an attachment's id.
    const auto avatar = put(QStringLiteral("/attachments/avatar"), alice, body(png(1, 1)));
    ASSERT_EQ(avatar.status, 201);
    EXPECT_TRUE(avatar.json()["uploadSucceeded"]["url"].is_string());
    EXPECT_EQ(put(QStringLiteral("/teams/avatar-image/") + newUuid(), alice, body("x")).status, 201);

    const QString id = newUuid();
    create(id);
    server.control(QStringLiteral("rest-fault"),
                   json{{"path", ("/attachments/" + id).toStdString()}, {"action", "drop-after"}, {"bytes", 100}});
    // The body is over 5000 bytes, so the cut after 100 falls in the middle of the transfer.
    // Status 0 means that no HTTP answer arrived.
    EXPECT_EQ(put(QStringLiteral("/attachments/") + id, alice, body(QByteArray(5000, 'z'))).status, 0);
    // This slow-read names no further settings and is refused when scripted, before any request
    // could meet it.
    EXPECT_EQ(server.control(QStringLiteral("rest-fault"), json{{"path", "/x"}, {"action", "slow-read"}}).status, 400);
    // The same path works again: the fault was spent on one request, and the cut transfer did not
    // use up the attachment.
    EXPECT_EQ(put(QStringLiteral("/attachments/") + id, alice, body("x")).status, 201);
}

// A team's avatar and cover are its members' to change: another user is refused, for both
// pictures, and nothing of his is kept; a member (the creator, then one he invites) may change
// them, and so may the maker of a team the stand-in does not know yet.
TEST_F(UploadTest, OnlyATeamsMembersChangeItsPictures) {
    const QString team = newUuid();
    const QString teamsTopic = QStringLiteral("teams:") + alice.userId;
    ASSERT_EQ((*client.join(teamsTopic))["status"], "ok");
    // Alice is the only member at first, so bob is a stranger to this team until the invitation
    // below.
    const json created{{"uuid", team.toStdString()}, {"ulid", "01HX0000000000000000000050"},
                       {"created", {{"name", "Crew"}, {"memberUuids", json::array({alice.userId.toStdString()})}}}};
    ASSERT_EQ((*client.call(teamsTopic, "Event", created))["status"], "ok");
    const char* pictures[] = {"/teams/avatar-image/", "/teams/cover-image/"};
    // A known team answers a stranger with 403, where a foreign attachment answers 404. Bob goes
    // first, so the missing record checked next can only concern his attempts.
    for (const char* picture : pictures) EXPECT_EQ(put(QLatin1String(picture) + team, bob, body(png(2, 2))).status, 403) << picture;
    EXPECT_EQ(server.control(QStringLiteral("upload"), json{{"id", team.toStdString()}}).status, 404);
    for (const char* picture : pictures) EXPECT_EQ(put(QLatin1String(picture) + team, alice, body(png(2, 2))).status, 201) << picture;
    const json invited{{"uuid", team.toStdString()}, {"ulid", "01HX0000000000000000000051"},
                       {"memberInvited", {{"accountUuid", bob.userId.toStdString()}}}};
    ASSERT_EQ((*client.call(teamsTopic, "Event", invited))["status"], "ok");
    // Bob was refused this same path above; the invitation is what changed the answer.
    EXPECT_EQ(put(QStringLiteral("/teams/cover-image/") + team, bob, body(png(3, 3))).status, 201);
    EXPECT_EQ(put(QStringLiteral("/teams/avatar-image/") + newUuid(), bob, body("x")).status, 201);
}

}  // namespace
}  // namespace devserver::tests
