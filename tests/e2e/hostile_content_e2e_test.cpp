// What another user writes into a list shared with Alice, across the real processes: Bob is a
// second account on the stand-in whose socket and uploads send what a hostile device would
// (events and a body no window of ours would make), and Alice's window (the staged quillane and
// its zynhelper under Xvfb) shows, downloads and is notified of it through real input, with a
// notification-server stand-in on a private session bus recording what reaches it.
#include "devserver/testing/phoenix_client.h"
#include "tests/e2e/device_rig.h"
#include "ui/quillane/business_logic/notifications/testing/notification_server_stand_in.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QUuid>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillane::host {
namespace {

using namespace e2e;
using devserver::testing::DevServerProcess;
using devserver::testing::DevServerToken;
using devserver::tests::PhoenixTestClient;

// A ULID of its own for each of Bob's events (Crockford's base32, 26 characters).
std::string nextUlid() {
    static const char digits[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    static quint64 counter = quint64(QDateTime::currentMSecsSinceEpoch()) << 8;
    quint64 value = ++counter;
    std::string ulid(26, '0');
    for (int i = 25; i >= 0 && value; --i, value >>= 5) ulid[std::size_t(i)] = digits[value & 31];
    ulid[0] = '0';
    ulid[1] = '1';
    return ulid;
}

// The window's resident memory and its peak, in KiB, from /proc.
std::pair<qint64, qint64> residentKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return {0, 0};
    qint64 rss = 0, peak = 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) rss = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        if (line.startsWith("VmHWM:")) peak = line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return {rss, peak};
}

// Whether the text holds a character a notification must not carry: C0 and C1 controls
// (a line break aside), DEL, and the direction marks, embeddings, overrides and isolates.
bool holdsHiddenOrTurning(const QString& text) {
    for (const char32_t c : text.toUcs4()) {
        if ((c < 0x20 && c != u'\n') || (c >= 0x7F && c <= 0x9F)) return true;
        if (c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) return true;
    }
    return false;
}

class HostileContentAcrossProcesses : public StandInDevices {
protected:
    void SetUp() override {
        desktop_ = std::make_unique<quillane::testing::NotificationDesktop>();
        ASSERT_TRUE(desktop_->ok()) << "no dbus-daemon, or the notification server did not register";
        // A server that renders markup in the body, as most desktops' do.
        desktop_->server.capabilities << QStringLiteral("body-markup") << QStringLiteral("body-images");
        StandInDevices::SetUp();
    }
    void TearDown() override {
        StandInDevices::TearDown();
        desktop_.reset();
    }

    // Bob's socket, joined to his topics.
    void connectBob() {
        const auto token = server_.mintToken(QStringLiteral("bob@example.com"));
        ASSERT_TRUE(token) << server_.errorString().toStdString();
        bob_ = *token;
        ASSERT_TRUE(socket_.open(server_.socketUrl(bob_.token)));
        for (const char* kind : {"lists", "tasks", "attachments", "delta-documents"}) {
            const auto joined = socket_.join(QLatin1String(kind) + u':' + bob_.userId);
            ASSERT_TRUE(joined && (*joined)["status"] == "ok") << kind;
        }
    }
    // One of Bob's events of `kind` about `id`: whether the stand-in took it.
    bool push(const char* kind, const std::string& id, const json& member) {
        json event{{"uuid", id}, {"ulid", nextUlid()}};
        for (auto it = member.begin(); it != member.end(); ++it) event[it.key()] = it.value();
        const auto reply = socket_.call(QLatin1String(kind) + u':' + bob_.userId, kind == std::string("tasks") ? "TaskEvent" : "Event", event);
        const bool taken = reply && (*reply)["status"] == "ok";
        EXPECT_TRUE(taken) << kind << " " << event.dump().substr(0, 400) << " -> " << (reply ? reply->dump() : std::string("no reply"));
        return taken;
    }
    // An attachment of Bob's shared with Alice, as a device shares those of a shared list.
    bool shareAttachment(const std::string& id) { return push("attachments", id, {{"accessGranted", {{"userUuids", json::array({userId_})}}}}); }
    // Bob's upload of `content` as the attachment `id` he created: its address on the stand-in.
    std::string upload(const std::string& id, const char* fileName, const char* mimeType, const QByteArray& content) {
        if (!push("attachments", id, {{"created", {{"fileName", fileName}, {"mimeType", mimeType}, {"size", content.size()}}}}) ||
            !shareAttachment(id))
            return {};
        const QByteArray boundary = "~~boundary~~";
        const QByteArray body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"ulid\";\r\n\r\n" + QByteArray::fromStdString(nextUlid()) +
                                "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"" + fileName +
                                "\"\r\nContent-Type: " + mimeType + "\r\n\r\n" + content + "\r\n--" + boundary + "--\r\n";
        auto headers = DevServerProcess::clientHeaders(bob_.token);
        headers.append({"content-type", "multipart/form-data; boundary=" + boundary});
        const auto answer = server_.request("PUT", QStringLiteral("/attachments/") + QString::fromStdString(id), headers, body);
        EXPECT_EQ(answer.status, 201) << answer.body.left(400).toStdString();
        return answer.json().value("uploadSucceeded", json::object()).value("url", std::string());
    }
    json editorAttachments(Device& device) { return command(device, {{"method", "editorAttachments"}}).value("lines", json::array()); }
    static json lineOf(const json& lines, const std::string& attachmentId) {
        for (const auto& line : lines)
            if (line.value("attachmentId", std::string()) == attachmentId) return line;
        return nullptr;
    }

    // The desktop's notification server on the bus the windows and helpers use.
    std::unique_ptr<quillane::testing::NotificationDesktop> desktop_;
    DevServerToken bob_;
    PhoenixTestClient socket_;
};

// Bob shares a list with Alice holding what a hostile device writes: attachments whose address
// is a local file, another local server or a LAN host, whose name climbs folders, hides a line
// break or a NUL, and whose declared size is smaller than what is served; tasks whose titles
// carry markup, terminal controls, a direction override and a megabyte of text, each due in a
// few seconds, when Alice has asked to be reminded of it; a pair of lists holding each other; and a 5,500-pixel picture.
// Alice's window: what is stored (the NUL replaced, the cycle refused), the list's page (every
// attachment line, the picture drawn at its bound, the window's memory), each attachment's
// "Download" from its line's right-click menu (only the backend's own address is fetched and its
// save dialog proposes a safe name; nothing else is fetched or saved), and the notifications the
// server received (plain, bounded, without controls or direction marks, the body escaped).
TEST_F(HostileContentAcrossProcesses, BobsListShowsSafelyDownloadsOnlyFromTheBackendAndNotifiesPlainly) {
    Device& alice = firstDeviceOfAlice("A");
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(connectBob());
    const std::string aliceId = userId_;
    const std::string list = newId(), other = newId();
    DevServerProcess elsewhere;
    ASSERT_TRUE(elsewhere.start()) << elsewhere.errorString().toStdString();

    // The tasks, their reminders due shortly after they reach Alice.
    const QString markup = QStringLiteral("<b>Bold</b> <a href=\"%1/a\">link</a> <img src=\"%1/i.png\"> &amp; <i>more</i>")
                               .arg(elsewhere.baseUrl());
    struct Title {
        QString sent;
        QString shown;  // the summary the server must receive; empty: checked by its bounds only
    };
    const Title titles[] = {
        {markup, markup},
        {QStringLiteral("Pay \x1b[31mnow\x07 please"), QStringLiteral("Pay [31mnow please")},
        {QStringLiteral("invoice\u202Egpj.exe"), QStringLiteral("invoicegpj.exe")},
        {QString(1024 * 1024, QLatin1Char('x')), QString()},
    };
    // Bob shares the list first; what he adds to it afterwards reaches Alice as it comes.
    ASSERT_TRUE(push("lists", list, {{"created", {{"title", "<b>Bob's</b> \u202Eplan"}}}}));
    ASSERT_TRUE(push("lists", list, {{"accessGranted", {{"userUuid", aliceId}}}}));
    const QString db = alice.databaseFile();
    ASSERT_TRUE(until([&] {
        return databaseValue(db, QStringLiteral("SELECT count(*) FROM documents WHERE id = ?"), QString::fromStdString(list)) == json(1);
    }, 60000)) << logsOfEveryDevice();
    const QString due = QDateTime::currentDateTimeUtc().addSecs(25).toString(Qt::ISODateWithMs);
    std::vector<std::string> tasks;
    for (const Title& title : titles) {
        const std::string task = tasks.emplace_back(newId());
        ASSERT_TRUE(push("lists", list, {{"subtaskAdded", {{"subtaskUuid", task}}}}));
        ASSERT_TRUE(push("tasks", task,
                         {{"taskCreated", {{"title", title.sent.toStdString()}, {"seen", "UNSEEN"}, {"due", {{"dateWithTime", due.toStdString()}}},
                                           {"reminderOffsetInMinutes", 0}}}}));
    }

    // Alice asks to be reminded of each at its due (a reminder is each user's own).
    ASSERT_TRUE(until([&] {
        return databaseValue(db, QStringLiteral("SELECT count(*) FROM tasks WHERE due_date_with_time IS NOT NULL")) == json(std::size(titles));
    }, 60000)) << logsOfEveryDevice();
    for (const std::string& task : tasks)
        ok(alice, {{"method", "sendEvent"}, {"event", {{"id", task}, {"runtimeType", "reminderChanged"}, {"reminderOffset", {{"type", "minute"}, {"value", 0}}}}}});

    // A list holding the shared one, which holds it.
    ASSERT_TRUE(push("lists", other, {{"created", {{"title", "Inner"}}}}));
    ASSERT_TRUE(push("lists", list, {{"sublistAdded", {{"sublistUuid", other}}}}));
    ASSERT_TRUE(push("lists", other, {{"sublistAdded", {{"sublistUuid", list}}}}));

    // The attachments: served content, a 5,500-pixel picture, and addresses of Bob's choosing.
    const QByteArray served = QByteArray("Quarterly figures\n").repeated(60);
    const std::string content = newId(), picture = newId();
    ASSERT_TRUE(push("lists", list, {{"attachmentAdded", {{"attachmentUuid", content}}}}));
    ASSERT_TRUE(push("lists", list, {{"attachmentAdded", {{"attachmentUuid", picture}}}}));
    const std::string servedUrl = upload(content, "figures.txt", "text/plain", served);
    ASSERT_FALSE(servedUrl.empty());
    QImage large(5500, 5500, QImage::Format_RGB32);
    large.fill(QColor(40, 120, 200));
    QByteArray png;
    QBuffer pngBuffer(&png);
    ASSERT_TRUE(pngBuffer.open(QIODevice::WriteOnly) && large.save(&pngBuffer, "PNG"));
    ASSERT_FALSE(upload(picture, "large.png", "image/png", png).empty());
    struct Attachment {
        std::string id;
        std::string fileName;
        std::string url;
        qint64 size;
        QString proposed;  // the save dialog's name; empty: nothing may be fetched or saved
    };
    const Attachment attachments[] = {
        {newId(), "Q3 report.txt", "file:///etc/passwd", 2048, QString()},
        {newId(), "../../.bashrc", elsewhere.baseUrl().toStdString() + "/predefined-images", 512, QString()},
        {newId(), "invoice\u202Egpj.exe", "http://192.168.1.254/invoice.exe", 512, QString()},
        {newId(), std::string("nul\0.txt.sh", 11), servedUrl, 10, QString()},
        {newId(), "new\nline.txt", servedUrl, served.size(), QStringLiteral("new_line.txt")},
    };
    for (const Attachment& a : attachments) {
        ASSERT_TRUE(push("lists", list, {{"attachmentAdded", {{"attachmentUuid", a.id}}}}));
        const json file{{"url", a.url}, {"fileName", a.fileName}, {"mimeType", "text/plain"}, {"size", a.size}};
        ASSERT_TRUE(push("attachments", a.id, {{"created", file}}));
        ASSERT_TRUE(shareAttachment(a.id));
        ASSERT_TRUE(push("attachments", a.id, {{"uploadSucceeded", file}}));
    }
    json operations = json::array({{{"insert", {{"text", "Read these\n"}}}}});
    for (const Attachment& a : attachments)
        operations.push_back({{"insert", {{"text", "\n"}, {"attributes", {{"nodeId", newId()}, {"attachmentId", a.id}}}}}});
    operations.push_back({{"insert", {{"text", "\n"}, {"attributes", {{"nodeId", newId()}, {"attachmentId", picture}}}}}});
    const auto body = socket_.call(QStringLiteral("delta-documents:") + bob_.userId, "Update",
                                   {{"uuid", list}, {"type", "LIST"}, {"version", 0}, {"operations", operations}, {"jobUuid", newId()}});
    ASSERT_TRUE(body && (*body)["status"] == "ok") << (body ? body->dump() : std::string("no reply"));

    // Stored: every attachment, the NUL replaced rather than cutting the name; the cycle refused.
    const auto fileName = [&](const std::string& id) {
        return databaseValue(db, QStringLiteral("SELECT file_name FROM attachments WHERE id = ?"), QString::fromStdString(id));
    };
    ASSERT_TRUE(until([&] { return fileName(attachments[4].id).is_string() && fileName(picture).is_string(); }, 60000))
        << databaseRows(db, "SELECT id, title FROM documents").dump() << databaseRows(db, "SELECT id, substr(title,1,30) FROM tasks").dump()
        << databaseRows(db, "SELECT id, file_name FROM attachments").dump() << databaseRows(db, "SELECT * FROM documents_attachments").dump() << logsOfEveryDevice();
    EXPECT_EQ(fileName(attachments[3].id), json("nul\uFFFD.txt.sh"));
    const auto holds = [&](const std::string& parent, const std::string& child) {
        return databaseValue(db, QStringLiteral("SELECT count(*) FROM documents_sublists WHERE document_id = ?1 AND sublist_id = '%1'")
                                     .arg(QString::fromStdString(child)),
                             QString::fromStdString(parent)) == json(1);
    };
    EXPECT_FALSE(holds(list, other) && holds(other, list)) << "a cycle of sublists was stored";

    // The list's page, opened by its link as the desktop hands it over.
    const qint64 pid = alice.app.processId();
    const auto before = residentKiB(pid);
    ASSERT_TRUE(openLinkWithASecondStart(alice, QUILLANE_STAGED_APP, QStringLiteral("quillane://app/lists/") + QString::fromStdString(list)));
    json lines;
    ASSERT_TRUE(until([&] {
        lines = editorAttachments(alice);
        return lines.size() == std::size(attachments) + 1 && lineOf(lines, picture).contains("picture") &&
               lineOf(lines, picture)["picture"].value("width", 0) > 32;
    }, 60000)) << lines.dump() << logsOfEveryDevice();
    const json drawn = lineOf(lines, picture)["picture"];
    EXPECT_LE(drawn.value("width", 0), 2048) << drawn.dump();
    EXPECT_LE(drawn.value("height", 0), 840) << drawn.dump();
    const auto after = residentKiB(pid);
    RecordProperty("windowResidentKiBBefore", std::to_string(before.first));
    RecordProperty("windowResidentKiBAfter", std::to_string(after.first));
    RecordProperty("windowPeakKiBAfter", std::to_string(after.second));
    std::cout << "window memory: " << before.first << " KiB resident before the list, " << after.first << " KiB after its 5,500-px picture, peak "
              << after.second << " KiB" << std::endl;
    // A full-size decoded copy kept would be 118 MiB.
    EXPECT_LT(after.first - before.first, 100 * 1024) << "the window kept a full-size picture";

    // Each attachment's "Download", from its line's right-click menu.
    // Alice has no downloads folder: the dialog proposes her home folder.
    const QString downloads = environmentOf(alice).value(QStringLiteral("HOME"));
    ASSERT_FALSE(downloads.isEmpty());
    const QString window = front(alice);
    for (const Attachment& a : attachments) {
        SCOPED_TRACE(a.url + " " + a.fileName);
        json line = lineOf(editorAttachments(alice), a.id);
        ASSERT_TRUE(line.contains("rect")) << line.dump();
        click(line["rect"], 3);
        json menu;
        ASSERT_TRUE(until([&] { return (menu = command(alice, {{"method", "controlRect"}, {"name", "attachmentMenu"}})).value("shown", false); }))
            << menu.dump();
        ASSERT_FALSE(menu.value("items", json::array()).empty());
        EXPECT_EQ(menu["items"][0], "Download") << menu.dump();
        xdotool(xvfb_.display(), {"key", "--delay", "60", "Down", "Return"});
        ASSERT_TRUE(until([&] { return !command(alice, {{"method", "controlRect"}, {"name", "attachmentMenu"}}).value("shown", true); }));
        if (a.proposed.isEmpty()) continue;
        json dialog;
        ASSERT_TRUE(until([&] { return (dialog = command(alice, {{"method", "controlRect"}, {"name", "fileNameEdit"}})).value("shown", false); }))
            << dialog.dump() << logsOfEveryDevice();
        EXPECT_EQ(dialog.value("text", std::string()), a.proposed.toStdString()) << "the proposed name";
        // The dialog is a window of its own: the keyboard reaches it once the window system
        // has made it the active window, and only then does the user's Return act on it.
        ASSERT_TRUE(until([&] { return (dialog = command(alice, {{"method", "controlRect"}, {"name", "fileNameEdit"}})).value("focused", false); }))
            << "the keyboard is in the save dialog: " << dialog.dump();
        xdotool(xvfb_.display(), {"key", "Return"});
        const QString saved = QDir(downloads).filePath(a.proposed);
        ASSERT_TRUE(until([&] { return QFile::exists(saved); })) << QDir(downloads).entryList().join(", ").toStdString() << logsOfEveryDevice();
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == served) << "the saved file is what the backend served";
    }
    EXPECT_TRUE(until([&] { return !command(alice, {{"method", "controlRect"}, {"name", "fileNameEdit"}}).value("shown", true); }));
    const json focus = command(alice, {{"method", "focus"}});
    EXPECT_FALSE(focus.value("focus", json()).is_null()) << "the keyboard is back in the window: " << focus.dump();
    // Only the backend's address was fetched and saved: nothing reached the other server, and the
    // home folder holds the one file.
    EXPECT_EQ(QDir(downloads).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("new_line.txt")});
    EXPECT_EQ(elsewhere.control("requests").json()["requests"], json::array()) << "another local server was reached";

    // The reminders reached the notification server plain and bounded.
    ASSERT_TRUE(until([&] { return desktop_->server.notified.size() >= std::size(titles); }, 60000))
        << desktop_->server.notified.size() << " " << due.toStdString()
        << databaseRows(db, "SELECT substr(title, 1, 20), due_date, due_date_with_time, reminder_offset_in_minutes FROM tasks").dump() << logsOfEveryDevice();
    for (const Title& title : titles) {
        SCOPED_TRACE(title.sent.left(60).toStdString());
        const auto found = std::find_if(desktop_->server.notified.begin(), desktop_->server.notified.end(), [&](const auto& n) {
            return title.shown.isEmpty() ? n.summary.startsWith(QStringLiteral("xxxx")) : n.summary == title.shown;
        });
        ASSERT_NE(found, desktop_->server.notified.end());
        // At most 200 characters of the title and 1,000 of the body, a cut one ending in "…".
        EXPECT_LE(found->summary.size(), 201);
        EXPECT_LE(found->body.size(), 1001);
        EXPECT_TRUE(!title.shown.isEmpty() || found->summary.endsWith(QChar(0x2026))) << found->summary.toStdString();
        EXPECT_FALSE(holdsHiddenOrTurning(found->summary)) << found->summary.toStdString();
        EXPECT_FALSE(holdsHiddenOrTurning(found->body)) << found->body.toStdString();
        EXPECT_FALSE(found->body.contains(u'<')) << "the body is escaped for a server that reads markup: " << found->body.toStdString();
    }
    EXPECT_TRUE(alice.app.state() == QProcess::Running) << "the window still runs";
}

}  // namespace
}  // namespace quillane::host
