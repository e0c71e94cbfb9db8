// Attachments across the real processes: devices of one user, each a staged quillane window with
// its own zynhelper, data, home and runtime folders, against the stand-in on 127.0.0.1. The
// window's probe drives the attachment use cases (the upload runs in the window, its events go
// through the helper); the tests read each device's attachments table and what the stand-in kept.
#include "kit/json/json_parse.h"
#include "tests/e2e/device_rig.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <csignal>
#include <set>

namespace quillane::host {
namespace {

using namespace e2e;
using devserver::testing::DevServerProcess;

// A PNG of `width` x `height` whose signature and header chunk are real, padded to `size` bytes.
QByteArray png(int width, int height, qsizetype size) {
    QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    char dimension[4];
    qToBigEndian<quint32>(quint32(width), dimension);
    bytes.append(dimension, 4);
    qToBigEndian<quint32>(quint32(height), dimension);
    bytes.append(dimension, 4);
    bytes.append("\x08\x06\0\0\0", 5);
    for (qsizetype i = bytes.size(); i < size; ++i) bytes += char((i * 7919) % 251);
    return bytes;
}

json state(const std::string& runtimeType) { return {{"runtimeType", runtimeType}}; }

// Equal as JSON values, whatever the order of their keys.
bool sameJson(const json& a, const json& b) { return nlohmann::json(kit::parseJson(a.dump())) == nlohmann::json(kit::parseJson(b.dump())); }

class AttachmentsAcrossProcesses : public StandInDevices {
protected:
    // The device's row of the attachment (its columns by name), null when there is none.
    static json row(const Device& device, const std::string& id) {
        const json rows = databaseRows(device.databaseFile(),
                                       QStringLiteral("SELECT upload_state, url, size, mime_type, metadata, deleted_at, file_name FROM attachments WHERE id = ?"),
                                       QString::fromStdString(id));
        if (rows.empty()) return nullptr;
        const json& r = rows[0];
        const auto parsed = [](const json& text) { return text.is_string() ? kit::parseJsonOrDiscarded(text.get<std::string>()) : json(); };
        return {{"uploadState", parsed(r[0])}, {"url", r[1]},       {"size", r[2]},     {"mimeType", r[3]},
                {"metadata", parsed(r[4])},    {"deletedAt", r[5]}, {"fileName", r[6]}};
    }
    static json uploadState(const Device& device, const std::string& id) {
        const json r = row(device, id);
        return r.is_object() ? r["uploadState"] : json();
    }
    // The upload's answer in the window: {"attachmentId", "failure"}.
    json upload(Device& device, const QString& path, const std::string& id, const char* fileName) {
        return ok(device, {{"method", "uploadFile"}, {"path", path.toStdString()}, {"attachmentId", id}, {"fileName", fileName}});
    }
    // The attachment's events the stand-in received, by their payload member ("created", ...).
    std::vector<std::string> receivedMembers(const std::string& id) {
        std::vector<std::string> members;
        for (const auto& [ulid, payload] : pushes("attachments")) {
            if (payload.value("uuid", std::string()) != id) continue;
            for (auto it = payload.begin(); it != payload.end(); ++it) {
                if (it.value().is_object()) members.push_back(it.key());
            }
        }
        std::sort(members.begin(), members.end());
        return members;
    }
    bool restFault(json fault) { return server_.control("rest-fault", fault).status == 200; }
    // Both devices and the stand-in's record of an upload that failed: each row ends in failure and
    // the stand-in received the created and the uploadFailed.
    void endsInFailureEverywhere(Device& a, Device& b, const std::string& id) {
        EXPECT_TRUE(until([&] { return uploadState(a, id) == state("failure") && uploadState(b, id) == state("failure"); }, 90000))
            << "A " << row(a, id).dump() << "\nB " << row(b, id).dump();
        const auto members = receivedMembers(id);
        EXPECT_NE(std::find(members.begin(), members.end(), "created"), members.end());
        EXPECT_NE(std::find(members.begin(), members.end(), "uploadFailed"), members.end());
    }
};

TEST_F(AttachmentsAcrossProcesses, AnUploadReadSlowlyEndsAtTheStandInsRecordOnBothDevicesWithItsRawBodyIntact) {
    Device& a = firstDeviceOfAlice("A");
    Device& b = otherDeviceOfAlice("B");
    const std::string id = newId();
    const QByteArray content = png(640, 480, 3'000'000);
    const QString path = writeFile(a, "holiday.png", content);
    ASSERT_TRUE(restFault({{"path", "/attachments/" + id}, {"method", "PUT"}, {"action", "slow-read"}, {"bytesPerSecond", 1 << 20}}));

    EXPECT_EQ(upload(a, path, id, "holiday.png")["attachmentId"], json(id));
    // Every state A's row takes, and B's, until both are stored.
    std::vector<json> statesA, statesB;
    const auto follow = [&](std::vector<json>& states, const json& now) {
        if (!now.is_null() && (states.empty() || states.back() != now)) states.push_back(now);
    };
    EXPECT_TRUE(until([&] {
        follow(statesA, uploadState(a, id));
        follow(statesB, uploadState(b, id));
        return !statesA.empty() && statesA.back() == state("success") && !statesB.empty() && statesB.back() == state("success");
    }, 90000)) << json(statesA).dump() << "\n" << json(statesB).dump();

    for (const auto& s : statesA) {
        if (s.value("runtimeType", std::string()) == "uploading") {
            EXPECT_LT(s["progress"].get<double>(), 1.0) << s.dump();
        }
    }
    ASSERT_FALSE(statesB.empty());
    EXPECT_EQ(statesB.front(), (json{{"progress", 0.0}, {"runtimeType", "uploading"}})) << json(statesB).dump();

    // The stand-in stored the created; A's row holds what the stand-in answered, and B's the same.
    const auto members = receivedMembers(id);
    EXPECT_NE(std::find(members.begin(), members.end(), "created"), members.end());
    const json onA = row(a, id);
    const std::string url = onA["url"].is_string() ? onA["url"].get<std::string>() : std::string();
    EXPECT_EQ(url.rfind(server_.baseUrl().toStdString() + "/files/", 0), 0u) << onA.dump();
    EXPECT_EQ(onA["size"], json(content.size()));
    EXPECT_EQ(onA["mimeType"], "image/png");
    EXPECT_TRUE(sameJson(onA["metadata"], {{"image", {{"width", 640}, {"height", 480}}}})) << onA.dump();
    EXPECT_EQ(row(b, id), onA);
    // The url serves the very bytes, without a bearer.
    const auto served = server_.request("GET", QUrl(QString::fromStdString(url)).path());
    EXPECT_EQ(served.status, 200);
    EXPECT_TRUE(served.body == content);

    // The raw body the stand-in kept is the multipart body built here, to its Content-Length.
    const json kept = server_.control("upload", {{"id", id}}).json();
    QFile rawFile(QString::fromStdString(kept.value("path", std::string())));
    ASSERT_TRUE(rawFile.open(QIODevice::ReadOnly)) << kept.dump();
    const QByteArray raw = rawFile.readAll();
    const QByteArray ulid = QRegularExpression("name=\"ulid\";\r\n\r\n([0-9A-HJKMNP-TV-Z]{26})\r\n").match(QString::fromLatin1(raw.left(200))).captured(1).toLatin1();
    ASSERT_EQ(ulid.size(), 26);
    const QByteArray boundary = "--~~boundary~~";
    const QByteArray expected = boundary + "\r\nContent-Disposition: form-data; name=\"ulid\";\r\n\r\n" + ulid + "\r\n" + boundary +
                                "\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"holiday.png\"\r\nContent-Type: image/png\r\n\r\n" +
                                content + "\r\n" + boundary + "--\r\n";
    EXPECT_TRUE(raw == expected) << raw.size() << " bytes kept, " << expected.size() << " built";
    EXPECT_EQ(kept["contentLength"], json(expected.size()));
    EXPECT_EQ(kept["length"], json(expected.size()));
}

// The progress is what the window has handed to the connection. A 3 MB body fits into the
// loopback's send buffers at once (Linux lets them grow to 4 MiB), so it is all handed over
// within the first debounce; a body past those buffers, read at 2 MiB/s (by a stand-in whose
// kernel buffer for it stays small), shows its fractions.
TEST_F(AttachmentsAcrossProcesses, AnUploadPastTheSocketBuffersReportsFractionsOfItsProgress) {
    Device& a = firstDeviceOfAlice("A");
    const std::string id = newId();
    const QString path = writeFile(a, "large.png", png(64, 64, 12'000'000));
    ASSERT_TRUE(restFault({{"path", "/attachments/" + id}, {"method", "PUT"}, {"action", "slow-read"}, {"bytesPerSecond", 2 << 20}}));
    EXPECT_EQ(upload(a, path, id, "large.png")["attachmentId"], json(id));
    std::vector<double> fractions;
    EXPECT_TRUE(until([&] {
        const json s = uploadState(a, id);
        if (s.value("runtimeType", std::string()) == "uploading") {
            const double p = s["progress"].get<double>();
            if (p > 0.0 && (fractions.empty() || fractions.back() != p)) fractions.push_back(p);
        }
        return s == state("success");
    }, 90000)) << row(a, id).dump();
    EXPECT_GE(fractions.size(), 2u) << json(fractions).dump() << "\n" << logsOfEveryDevice();
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end())) << json(fractions).dump();
    for (double p : fractions) EXPECT_LT(p, 1.0);
}

TEST_F(AttachmentsAcrossProcesses, FailedUploadsEndAsFailuresOnBothDevicesAndAKilledHelperDoesNotStopOne) {
    Device& a = firstDeviceOfAlice("A");
    Device& b = otherDeviceOfAlice("B");

    // One byte past the limit without an owner: refused before anything is sent.
    const std::string large = newId();
    const QString largePath = writeFile(a, "large.bin", QByteArray(26'214'401, 'x'));
    const json tooLarge = upload(a, largePath, large, "large.bin");
    EXPECT_EQ(tooLarge["failure"], "AttachmentUploadFailure.fileTooLarge");
    EXPECT_EQ(tooLarge["attachmentId"], json());
    EXPECT_TRUE(receivedMembers(large).empty());
    EXPECT_EQ(row(a, large), json());

    // The stand-in answers 500 to the upload; then it drops the connection after 1 MiB.
    const QString path = writeFile(a, "photo.png", png(20, 10, 2'000'000));
    const std::string refused = newId();
    ASSERT_TRUE(restFault({{"path", "/attachments/" + refused}, {"method", "PUT"}, {"status", 500}}));
    EXPECT_EQ(upload(a, path, refused, "photo.png")["attachmentId"], json(refused));
    endsInFailureEverywhere(a, b, refused);
    const std::string dropped = newId();
    ASSERT_TRUE(restFault({{"path", "/attachments/" + dropped}, {"method", "PUT"}, {"action", "drop-after"}, {"bytes", 1 << 20}}));
    EXPECT_EQ(upload(a, path, dropped, "photo.png")["attachmentId"], json(dropped));
    endsInFailureEverywhere(a, b, dropped);

    // The helper is killed while the body still streams (past the socket buffers, read slowly);
    // the window's calls wait for the helper it starts again, and the row still ends stored.
    const std::string survived = newId();
    ASSERT_TRUE(restFault({{"path", "/attachments/" + survived}, {"method", "PUT"}, {"action", "slow-read"}, {"bytesPerSecond", 2 << 20}}));
    EXPECT_EQ(upload(a, writeFile(a, "long.png", png(20, 10, 12'000'000)), survived, "long.png")["attachmentId"], json(survived));
    ASSERT_TRUE(until([&] {
        const json s = uploadState(a, survived);
        return s.value("runtimeType", std::string()) == "uploading" && s["progress"].get<double>() > 0.0;
    }, 30000)) << row(a, survived).dump();
    const pid_t helper = a.helperPid();
    ASSERT_GT(helper, 0);
    ASSERT_EQ(::kill(helper, SIGKILL), 0);
    EXPECT_TRUE(until([&] { const pid_t now = a.helperPid(); return now != 0 && now != helper; }, 30000));
    EXPECT_TRUE(until([&] { return uploadState(a, survived) == state("success") && uploadState(b, survived) == state("success"); }, 90000))
        << "A " << row(a, survived).dump() << "\nB " << row(b, survived).dump() << "\n" << a.log().toStdString();

    // With the socket down the created cannot be recorded: cannotReachServer and no row.
    ASSERT_EQ(server_.control("refuse-connects", {{"count", 1000000}}).status, 200);
    ASSERT_EQ(server_.control("drop", {{"userId", userId_}}).status, 200);
    const std::string offline = newId();
    EXPECT_EQ(upload(a, path, offline, "photo.png")["failure"], "AttachmentUploadFailure.cannotReachServer");
    EXPECT_EQ(row(a, offline), json());
    EXPECT_TRUE(receivedMembers(offline).empty());
}

TEST_F(AttachmentsAcrossProcesses, PastedContentIsNamedAndTypedAndSavingWritesOnlyWhatWasServed) {
    Device& a = firstDeviceOfAlice("A");
    const QByteArray image = png(3, 2, 600);
    const auto digest = [](const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString(); };
    // The name of content fetched from a URI: the first 32 bits of the SHA-256 of its text.
    const auto uriName = [](const std::string& uri, const char* extension) {
        const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(uri), QCryptographicHash::Sha256);
        return std::to_string(qFromBigEndian<quint32>(hash.constData())) + "." + extension;
    };

    // The image served by the stand-in at an upload's url.
    const std::string id = newId();
    // The device's connection may still be starting: an upload made before it is up fails with
    // cannotReachServer and leaves nothing behind, so this set-up upload is tried again until taken.
    const QString served = writeFile(a, "served.png", image);
    json taken;
    ASSERT_TRUE(until([&] { taken = upload(a, served, id, "served.png"); return taken["attachmentId"] == json(id); })) << taken.dump();
    ASSERT_TRUE(until([&] { return uploadState(a, id) == state("success"); }, 60000)) << row(a, id).dump();
    const std::string url = row(a, id)["url"].get<std::string>();

    const std::string dataUri = "data:image/png;base64," + image.toBase64().toStdString();
    const std::string fileUri = QUrl::fromLocalFile(writeFile(a, "my file.png", image)).toString().toStdString();
    struct Case {
        json command;
        json file;
    };
    const Case cases[] = {
        {{{"bytesBase64", image.toBase64().toStdString()}}, {{"fileName", "no_name.png"}, {"mimeType", "image/png"}}},
        {{{"bytesBase64", QByteArray("zz").toBase64().toStdString()}}, {{"fileName", "no_name.null"}, {"mimeType", "application/octet-stream"}}},
        {{{"bytesBase64", image.toBase64().toStdString()}, {"fileName", "given.png"}}, {{"fileName", "given.png"}, {"mimeType", "image/png"}}},
        {{{"uri", fileUri}}, {{"fileName", "my file.png"}, {"mimeType", "image/png"}}},
        {{{"uri", dataUri}}, {{"fileName", uriName(dataUri, "png")}, {"mimeType", "image/png"}}},
        {{{"uri", url}}, {{"fileName", uriName(url, "png")}, {"mimeType", "image/png"}}},
    };
    for (const Case& c : cases) {
        json command = c.command;
        command["method"] = "downloadFile";
        const json file = ok(a, command)["file"];
        SCOPED_TRACE(command.dump());
        ASSERT_TRUE(file.is_object()) << file.dump();
        EXPECT_EQ(file["fileName"], c.file["fileName"]);
        EXPECT_EQ(file["mimeType"], c.file["mimeType"]);
    }
    EXPECT_EQ(ok(a, {{"method", "downloadFile"}, {"uri", url}})["file"]["sha256"], digest(image));
    EXPECT_EQ(ok(a, {{"method", "downloadFile"}, {"uri", "ftp://127.0.0.1/a.png"}})["file"], json());

    // Saving writes the served bytes; a missing file fails and writes nothing.
    const json attachment = {{"id", id}, {"fileName", "served.png"}, {"url", url}, {"mimeType", "image/png"}, {"size", image.size()},
                             {"metadata", json::object()}, {"uploadState", state("success")}};
    const QString saved = a.runtime.home.filePath("saved.png");
    ok(a, {{"method", "saveAttachment"}, {"attachment", attachment}, {"path", saved.toStdString()}});
    QFile savedFile(saved);
    ASSERT_TRUE(savedFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(savedFile.readAll() == image);
    json missing = attachment;
    missing["url"] = server_.baseUrl().toStdString() + "/files/no-such-token/served.png";
    const QString notSaved = a.runtime.home.filePath("not-saved.png");
    const json failed = command(a, {{"method", "saveAttachment"}, {"attachment", missing}, {"path", notSaved.toStdString()}});
    EXPECT_NE(failed.value("error", std::string()), "") << failed.dump();
    EXPECT_FALSE(QFile::exists(notSaved));

    // A pasted URL of another local server is fetched without the bearer; the backend's own
    // address gets it.
    DevServerProcess other;
    ASSERT_TRUE(other.start()) << other.errorString().toStdString();
    const std::string elsewhere = other.baseUrl().toStdString() + "/predefined-images";
    command(a, {{"method", "downloadFile"}, {"uri", elsewhere}});
    const json seen = other.control("requests").json()["requests"];
    ASSERT_FALSE(seen.empty());
    for (const auto& request : seen) {
        EXPECT_EQ(request["bearer_user"], json()) << request.dump();
        for (const auto& header : request["headers"]) EXPECT_NE(header[0].get<std::string>(), "x-custom-bearer") << request.dump();
    }
    server_.control("requests", {{"clear", true}});
    command(a, {{"method", "downloadFile"}, {"uri", server_.baseUrl().toStdString() + "/predefined-images"}});
    bool bearerToBackend = false;
    const json backendRequests = server_.control("requests").json()["requests"];
    for (const auto& request : backendRequests) {
        if (request["path"] == "/predefined-images" && request["bearer_user"] == json(userId_)) bearerToBackend = true;
    }
    EXPECT_TRUE(bearerToBackend);
}

TEST_F(AttachmentsAcrossProcesses, DeletionUndeletionAndAccessDeniedReachTheOtherDeviceAndBuiltInImagesStay) {
    Device& a = firstDeviceOfAlice("A");
    Device& b = otherDeviceOfAlice("B");
    std::vector<std::string> ids;
    for (int i = 0; i < 2; ++i) {
        ids.push_back(newId());
        EXPECT_EQ(upload(a, writeFile(a, "small.png", png(4, 4, 1000)), ids.back(), "small.png")["attachmentId"], json(ids.back()));
    }
    ASSERT_TRUE(until([&] {
        return std::all_of(ids.begin(), ids.end(), [&](const std::string& id) { return uploadState(b, id) == state("success"); });
    }, 60000));

    ok(a, {{"method", "deleteAttachments"}, {"attachmentIds", ids}});
    EXPECT_TRUE(until([&] {
        return std::all_of(ids.begin(), ids.end(), [&](const std::string& id) { return row(b, id)["deletedAt"].is_string(); });
    }, 60000)) << row(b, ids[0]).dump();
    EXPECT_EQ(row(b, ids[0])["deletedAt"], row(a, ids[0])["deletedAt"]);
    ok(a, {{"method", "undeleteAttachment"}, {"attachmentId", ids[0]}});
    EXPECT_TRUE(until([&] { return row(b, ids[0])["deletedAt"].is_null() && row(a, ids[0])["deletedAt"].is_null(); }, 60000)) << row(b, ids[0]).dump();
    EXPECT_TRUE(row(b, ids[1])["deletedAt"].is_string());

    // The stand-in denies access to the first: its rows go on both devices, the other stays. The
    // denial is sent once both devices hold every event of the first (A's undeletion acknowledged,
    // both rows at its sequence id): a device still catching up on it would fetch its events
    // again after the denial, and this stand-in, which denies nothing, would hand them back.
    const auto sequenceId = [&](const Device& device) {
        return databaseValue(device.databaseFile(), QStringLiteral("SELECT sequence_id FROM attachments WHERE id = ?"), QString::fromStdString(ids[0]));
    };
    ASSERT_TRUE(until([&] {
        return databaseValue(a.databaseFile(), QStringLiteral("SELECT count(*) FROM jobs")) == json(0) && sequenceId(a).is_number() &&
               sequenceId(a) == sequenceId(b);
    }, 60000)) << "A at " << sequenceId(a).dump() << ", B at " << sequenceId(b).dump();
    const json denied = {{"topic", "attachments:" + userId_}, {"event", "AccessDenied"}, {"payload", {{"uuids", {ids[0]}}}}};
    const auto broadcast = server_.control("broadcast", denied);
    ASSERT_EQ(broadcast.status, 200);
    EXPECT_EQ(broadcast.json()["reached"], json(2)) << "both devices' sessions have joined the channel";
    EXPECT_TRUE(until([&] { return row(a, ids[0]).is_null() && row(b, ids[0]).is_null(); }, 30000))
        << "A " << row(a, ids[0]).dump() << "\nB " << row(b, ids[0]).dump() << "\n--- A ---\n" << a.log().toStdString()
        << "\n--- B ---\n" << b.log().toStdString();
    EXPECT_TRUE(row(a, ids[1]).is_object());
    EXPECT_TRUE(row(b, ids[1]).is_object());

    // The built-in images, stored by the catch-up, as the stand-in lists them.
    const auto listed = server_.request("GET", "/predefined-images", DevServerProcess::clientHeaders(server_.mintToken("alice@example.com")->token));
    ASSERT_EQ(listed.status, 200);
    const json images = ok(a, {{"method", "predefinedImages"}});
    EXPECT_FALSE(images["avatars"].empty()) << images.dump();
    EXPECT_FALSE(images["covers"].empty()) << images.dump();
    std::set<std::string> stored, served;
    for (const auto& kind : {"avatars", "covers"}) {
        for (const auto& image : images[kind]) stored.insert(image["attachmentId"].get<std::string>());
    }
    const std::string listedText = listed.body.toStdString();
    for (const auto& idStored : stored) EXPECT_NE(listedText.find(idStored), std::string::npos) << idStored;
    // They stay when the stand-in answers 500 to the next catch-up's fetch.
    ASSERT_TRUE(restFault({{"path", "/predefined-images"}, {"status", 500}, {"count", 100}}));
    server_.control("requests", {{"clear", true}});
    ASSERT_TRUE(restartDevice(a));
    ASSERT_TRUE(signedIn(a));
    EXPECT_TRUE(until([&] {
        const json requests = server_.control("requests").json()["requests"];
        for (const auto& request : requests) {
            if (request["path"] == "/predefined-images") return true;
        }
        return false;
    })) << "no catch-up fetched the built-in images after the restart";
    const json after = ok(a, {{"method", "predefinedImages"}});
    EXPECT_EQ(after["avatars"], images["avatars"]);
    EXPECT_EQ(after["covers"], images["covers"]);
}

}  // namespace
}  // namespace quillane::host
