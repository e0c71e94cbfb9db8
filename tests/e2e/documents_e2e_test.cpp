// Lists across the real processes: two users, each a staged quillane window with its own
// zynhelper, data, home and runtime folders, against the stand-in on 127.0.0.1. The window's probe
// drives the list use cases (every event, read and body patch crosses the IPC to the helper);
// the test reads both devices' db.sqlite files and the stand-in's store.
#include "kit/json/json_parse.h"
#include "tests/e2e/device_rig.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <csignal>
#include <utility>
#include <vector>

namespace quillane::host {
namespace {

using namespace e2e;

// The windows and helpers started here print every logger, the sync engine's among them.
class ListsAcrossProcesses : public LoggingStandInDevices {
protected:
    static json row(const Device& device, const std::string& id, const char* column) {
        return databaseValue(device.databaseFile(), QStringLiteral("SELECT %1 FROM documents WHERE id = ?").arg(QLatin1String(column)),
                             QString::fromStdString(id));
    }
    static bool hasList(const Device& device, const std::string& id) { return row(device, id, "id").is_string(); }
    // The list's links of one table, as sorted values of `column`.
    static json links(const Device& device, const char* table, const char* column, const std::string& id) {
        return databaseRows(device.databaseFile(),
                            QStringLiteral("SELECT %1 FROM %2 WHERE document_id = ? ORDER BY 1").arg(QLatin1String(column), QLatin1String(table)),
                            QString::fromStdString(id));
    }
    static json taskDeletedAt(const Device& device, const std::string& id) {
        return databaseValue(device.databaseFile(), QStringLiteral("SELECT deleted_at FROM tasks WHERE id = ?"), QString::fromStdString(id));
    }
    static json jobs(const Device& device) { return databaseValue(device.databaseFile(), QStringLiteral("SELECT count(*) FROM jobs")); }
    // The stand-in's stored events of a list whose payload names `kind`: [ulid, payload] each.
    json storedEvents(const std::string& list, const std::string& kind) {
        return databaseRows(QDir(server_.dataDir()).filePath(QStringLiteral("devserver.sqlite")),
                            QStringLiteral("SELECT ulid, payload FROM events WHERE resource = ? AND payload LIKE '%%1%' ORDER BY ulid")
                                .arg(QString::fromStdString(kind)),
                            QString::fromStdString(list));
    }
    // The sublist lines of a list's body in the window, in order (a line's attributes name the
    // sublist).
    json sublistLines(Device& device, const std::string& list) {
        const json body = ok(device, {{"method", "documentBody"}, {"documentId", list}})["body"];
        if (!body.is_array()) return nullptr;
        json lines = json::array();
        for (const auto& op : body) {
            if (op.contains("attributes") && op["attributes"].contains("sublist_id")) lines.push_back(op["attributes"]["sublist_id"]);
        }
        return lines;
    }
    // The sync engine's records of applied list events in the device's log, in order: each its
    // event count and whether the batched handler applied them.
    static std::vector<std::pair<int, bool>> handledLists(const Device& device) {
        static const QRegularExpression record(QStringLiteral(R"(INFO: Handled (\d+) DocumentEvent events in \S+ \(batched: (true|false)\))"));
        std::vector<std::pair<int, bool>> found;
        for (auto it = record.globalMatch(device.wholeLog()); it.hasNext();) {
            const auto match = it.next();
            found.emplace_back(match.captured(1).toInt(), match.captured(2) == QLatin1String("true"));
        }
        return found;
    }
    // The stand-in's received pushes on the user's lists channel that hold `text`, resends counted.
    int listPushesHolding(const std::string& userId, const std::string& text) {
        int found = 0;
        const json received = server_.control("pushes", {{"topic", "lists:" + userId}}).json()["pushes"];
        for (const auto& p : received) {
            if (p.value("event", std::string()) == "Event" && p.value("payload", std::string()).find(text) != std::string::npos) ++found;
        }
        return found;
    }
    // The exceptions of the device's helper's reports, one a line.
    static std::string reportedExceptions(const Device& device) {
        QFile file(device.dataFile(QStringLiteral("error_reports.jsonl")));
        if (!file.open(QIODevice::ReadOnly)) return {};
        std::string found;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const json report = kit::parseJsonOrDiscarded(line.toStdString());
            if (report.is_object()) found += "\n" + report.value("exception", std::string());
        }
        return found;
    }
    static json bodyRows(const Device& device, const std::string& id) {
        return databaseValue(device.databaseFile(), QStringLiteral("SELECT count(*) FROM delta_documents WHERE parent_id = ?"), QString::fromStdString(id));
    }
    // A column of the list's body row in the device's file.
    static json body(const Device& device, const std::string& id, const char* column) {
        return databaseValue(device.databaseFile(), QStringLiteral("SELECT %1 FROM delta_documents WHERE parent_id = ?").arg(QLatin1String(column)),
                             QString::fromStdString(id));
    }
    // The activity-feed entries of the device that point at the list.
    static json feedRows(const Device& device, const std::string& id) {
        return databaseRows(device.databaseFile(), QStringLiteral(R"(SELECT id FROM updates WHERE type LIKE '%"listId":"' || ? || '"%' ORDER BY id)"),
                            QString::fromStdString(id));
    }
    // A feed entry "you were invited to the list" in the device's file.
    static QString seedInvite(const Device& device, const std::string& updateId, const std::string& list, const std::string& actor) {
        const json type = {{"runtimeType", "UpdateNewListInvite"}, {"listId", list}, {"actorId", actor}};
        return databaseWrite(device.databaseFile(),
                             QStringLiteral("INSERT INTO updates (id, sequence_id, type, read, timestamp) VALUES (?, 1, ?, 0, '2026-12-01T10:00:00.000Z')"),
                             {QString::fromStdString(updateId), QString::fromStdString(type.dump())});
    }
    void settled(Device& device) {
        ASSERT_TRUE(until([&] { return jobs(device) == json(0); }, 60000)) << "jobs " << jobs(device).dump() << "\n" << device.log().toStdString();
    }
};

// Alice makes L with a task and the sublist S, shares it with Bob, moves S into her own M, gets
// Bob's new title, unshares, lets Bob in by the share link, deletes and restores M and turns L's
// task into a sublist and back; and a refused push. Every step goes through the windows.
TEST_F(ListsAcrossProcesses, AListSharedMovedRetitledUnsharedOpenedByItsLinkDeletedAndRestored) {
    Device& a = firstDeviceOfAlice("A");
    Device& b = firstDevice("B", QStringLiteral("bob@example.com"));
    const std::string bob = userIdOf(QStringLiteral("bob@example.com"));
    const std::string l = newId(), s = newId(), m = newId(), t = newId(), t2 = newId();

    ok(a, {{"method", "createTask"}, {"title", "In L"}, {"taskId", t}});
    ok(a, {{"method", "createDocument"}, {"documentId", l}, {"title", "L"}});
    ok(a, {{"method", "addTaskToDocument"}, {"documentId", l}, {"taskId", t}});
    ok(a, {{"method", "createDocument"}, {"documentId", s}, {"title", "S"}});
    ok(a, {{"method", "moveSublist"}, {"sublistId", s}, {"targetParentId", l}, {"index", 1}});
    ok(a, {{"method", "createDocument"}, {"documentId", m}, {"title", "M"}});
    const auto knownUser = [&](const std::string& id) {
        return databaseValue(a.databaseFile(), QStringLiteral("SELECT email FROM users WHERE id = ?"), QString::fromStdString(id));
    };
    EXPECT_EQ(knownUser(bob), nullptr);
    // Bob's rich-text sync has fetched what he may see before the share: L's body can reach him
    // only live.
    ASSERT_TRUE(until([&] { return b.wholeLog().contains(QLatin1String("initial delta documents created.")); }, 60000))
        << b.wholeLog().right(3000).toStdString();
    ok(a, {{"method", "shareDocument"}, {"documentId", l}, {"userId", bob}, {"email", "bob@example.com"}});
    settled(a);
    EXPECT_EQ(knownUser(bob), "bob@example.com") << "the share records Bob among Alice's users";
    EXPECT_EQ(sublistLines(a, l), json::array({s}));
    EXPECT_EQ(links(a, "documents_sublists", "sublist_id", l), json::array({json::array({s})}));

    // Bob's file gets L with its task and share links, and the task and S that L held already
    // come with it.
    ASSERT_TRUE(until([&] { return hasList(b, l) && links(b, "documents_tasks", "task_id", l) == json::array({json::array({t})}); }, 60000))
        << b.log().toStdString();
    EXPECT_EQ(row(b, l, "title"), "L");
    EXPECT_EQ(links(b, "documents_subscribers", "user_id", l), json::array({json::array({bob})}));
    EXPECT_TRUE(until([&] { return hasList(b, s); }, 60000));
    EXPECT_TRUE(until([&] {
        return databaseValue(b.databaseFile(), QStringLiteral("SELECT title FROM tasks WHERE id = ?"), QString::fromStdString(t)) == json("In L");
    }, 60000));
    EXPECT_EQ(links(b, "documents_sublists", "sublist_id", l), json::array({json::array({s})}));

    // Bob's file holds the stand-in's feed entry of his invite to L, an invite to another list,
    // and L's body, which the share sent him whole: as Alice holds it, her sublist line in it.
    EXPECT_TRUE(until([&] { return !feedRows(b, l).empty(); }, 60000)) << "the stand-in's invite to L";
    ASSERT_TRUE(until([&] { return bodyRows(b, l) == json(1); }, 60000)) << "L's body reaches Bob\n" << b.log().toStdString();
    EXPECT_EQ(body(b, l, "version"), body(a, l, "version"));
    EXPECT_NE(body(b, l, "contents").dump().find(s), std::string::npos) << body(b, l, "contents").dump();
    const std::string otherInvite = newId(), elsewhere = newId();
    ASSERT_EQ(seedInvite(b, otherInvite, elsewhere, userId_).toStdString(), "");

    // Alice moves S into M, which Bob cannot see: both bodies change, the stand-in keeps the
    // addition naming the removal's ULID, and Bob loses S.
    ok(a, {{"method", "moveSublist"}, {"sublistId", s}, {"targetParentId", m}, {"index", 1}});
    settled(a);
    EXPECT_EQ(sublistLines(a, m), json::array({s}));
    EXPECT_EQ(sublistLines(a, l), json::array());
    const json removed = storedEvents(l, "sublistRemoved");
    const json added = storedEvents(m, "sublistAdded");
    ASSERT_EQ(removed.size(), 1u) << removed.dump();
    ASSERT_EQ(added.size(), 1u) << added.dump();
    const std::string removalUlid = removed[0][0].get<std::string>();
    EXPECT_EQ(removalUlid.size(), 26u);
    const json addition = kit::parseJson(added[0][1].get<std::string>());
    EXPECT_NE(addition.dump().find("\"followedBy\":\"" + removalUlid + "\""), std::string::npos) << addition.dump();
    EXPECT_TRUE(until([&] { return !hasList(b, s); }, 60000)) << "Bob loses the sublist moved out of L";
    EXPECT_TRUE(hasList(b, l));

    // Bob retitles L; Alice sees it.
    ok(b, {{"method", "retitleDocument"}, {"documentId", l}, {"title", "Bob's title"}});
    EXPECT_TRUE(until([&] { return row(a, l, "title") == json("Bob's title"); }, 60000));

    // Alice unshares: Bob's row of L, its links, its body and his feed entries of it go; the entry
    // of the other list stays.
    ok(a, {{"method", "unshareDocument"}, {"documentId", l}, {"userId", bob}});
    EXPECT_TRUE(until([&] { return !hasList(b, l); }, 60000));
    EXPECT_EQ(links(b, "documents_tasks", "task_id", l), json::array());
    EXPECT_EQ(links(b, "documents_subscribers", "user_id", l), json::array());
    EXPECT_TRUE(until([&] { return bodyRows(b, l) == json(0) && feedRows(b, l) == json::array(); }, 30000))
        << bodyRows(b, l).dump() << " " << feedRows(b, l).dump();
    EXPECT_EQ(feedRows(b, elsewhere), json::array({json::array({otherInvite})}));
    // The stand-in's feed lost the invite with the list: a device of Bob's that syncs his feed
    // from the start now gets no entry of L either.
    Device& b2 = nextDevice(QStringLiteral("B2"), QStringLiteral("bob@example.com"));
    static const QRegularExpression feedApplied(QStringLiteral(R"(INFO: Handled \d+ UpdateEvent events)"));
    EXPECT_TRUE(until([&] { return feedApplied.match(b2.wholeLog()).hasMatch(); }, 60000)) << b2.wholeLog().right(3000).toStdString();
    EXPECT_EQ(feedRows(b2, l), json::array());

    // The share link: a wrong token, the right one (L arrives), then the link turned off.
    ok(a, {{"method", "enableShareLink"}, {"documentId", l}});
    settled(a);
    const json token = row(a, l, "share_link_token");
    ASSERT_TRUE(token.is_string());
    const auto request = [&](const json& with) {
        return ok(b, {{"method", "requestDocumentAccess"}, {"documentId", l}, {"token", with}}).value("result", std::string());
    };
    EXPECT_EQ(request("not-" + token.get<std::string>()), "RequestDocumentAccessResultDeniedInvalidToken");
    EXPECT_FALSE(hasList(b, l));
    EXPECT_EQ(request(token), "RequestDocumentAccessResultGranted");
    EXPECT_TRUE(until([&] { return hasList(b, l); }, 60000)) << "the gap fetch brings L";
    EXPECT_EQ(request(token), "RequestDocumentAccessResultAlreadyHasAccess");
    ok(a, {{"method", "unshareDocument"}, {"documentId", l}, {"userId", bob}});
    ok(a, {{"method", "disableShareLink"}, {"documentId", l}});
    settled(a);
    EXPECT_TRUE(until([&] { return !hasList(b, l); }, 60000));
    EXPECT_EQ(request(token), "RequestDocumentAccessResultDeniedOnlyCollaborators");
    EXPECT_FALSE(hasList(b, l));

    // M with S and S's task deleted at one instant, and exactly those restored.
    ok(a, {{"method", "createTask"}, {"title", "In S"}, {"taskId", t2}});
    ok(a, {{"method", "addTaskToDocument"}, {"documentId", s}, {"taskId", t2}});
    ok(a, {{"method", "deleteDocument"}, {"documentId", m}});
    settled(a);
    const json at = row(a, m, "deleted_at");
    ASSERT_TRUE(at.is_string());
    EXPECT_EQ(row(a, s, "deleted_at"), at);
    EXPECT_EQ(taskDeletedAt(a, t2), at);
    EXPECT_EQ(row(a, l, "deleted_at"), nullptr);
    EXPECT_EQ(taskDeletedAt(a, t), nullptr);
    ok(a, {{"method", "undeleteDocument"}, {"documentId", m}});
    settled(a);
    EXPECT_EQ(row(a, m, "deleted_at"), nullptr);
    EXPECT_EQ(row(a, s, "deleted_at"), nullptr);
    EXPECT_EQ(taskDeletedAt(a, t2), nullptr);
    EXPECT_EQ(links(a, "documents_sublists", "sublist_id", m), json::array({json::array({s})}));

    // L's task becomes a sublist of L, and back.
    const std::string c = newId();
    ok(a, {{"method", "convertTaskToSublist"}, {"documentId", l}, {"taskId", t}, {"sublistId", c}});
    settled(a);
    EXPECT_EQ(row(a, c, "title"), "In L");
    EXPECT_EQ(row(a, c, "deleted_at"), nullptr);
    EXPECT_TRUE(taskDeletedAt(a, t).is_string());
    EXPECT_EQ(links(a, "documents_sublists", "sublist_id", l), json::array({json::array({c})}));
    ok(a, {{"method", "convertSublistToTask"}, {"documentId", l}, {"taskId", t}, {"sublistId", c}});
    settled(a);
    EXPECT_EQ(taskDeletedAt(a, t), nullptr);
    EXPECT_TRUE(row(a, c, "deleted_at").is_string());
    EXPECT_EQ(links(a, "documents_tasks", "task_id", l), json::array({json::array({t})}));

    // A push the stand-in refuses with 432: the change is dropped and the server's list fetched.
    ASSERT_EQ(server_.control("fault", {{"action", "error"}, {"status", 432}, {"kind", "lists"}, {"event", "Event"}, {"count", 1}}).status, 200);
    ok(a, {{"method", "retitleDocument"}, {"documentId", l}, {"title", "Refused"}});
    EXPECT_TRUE(until([&] { return jobs(a) == json(0) && row(a, l, "title") == json("Bob's title"); }, 60000)) << row(a, l, "title").dump();

    // A retitle queued while Alice is cut off outlives a kill of her helper and reaches the
    // stand-in once, from the helper her window starts again.
    ASSERT_EQ(server_.control("refuse-connects", {{"count", 1000000}}).status, 200);
    ASSERT_EQ(server_.control("drop", {{"userId", userId_}}).status, 200);
    ok(a, {{"method", "retitleDocument"}, {"documentId", l}, {"title", "Queued offline"}});
    ASSERT_TRUE(until([&] { return jobs(a).is_number() && jobs(a).get<int>() >= 1; }, 30000)) << jobs(a).dump();
    const pid_t helper = a.helperPid();
    ASSERT_GT(helper, 0);
    ASSERT_EQ(::kill(helper, SIGKILL), 0);
    ASSERT_TRUE(until([&] { const pid_t now = a.helperPid(); return now != 0 && now != helper; }, 30000));
    EXPECT_GE(jobs(a).get<int>(), 1) << "the job outlives the helper";
    EXPECT_EQ(listPushesHolding(userId_, "Queued offline"), 0);
    ASSERT_EQ(server_.control("reset").status, 200);
    EXPECT_TRUE(until([&] { return jobs(a) == json(0) && storedEvents(l, "Queued offline").size() == 1; }, 90000))
        << jobs(a).dump() << "\n" << a.wholeLog().right(30000).toStdString();
    EXPECT_EQ(row(a, l, "title"), "Queued offline");
    EXPECT_EQ(listPushesHolding(userId_, "Queued offline"), 1) << "sent once";

    // Alice's next device syncs into an empty file: the first full sync of lists is applied in one
    // batch, the next one by the plain handler. The helper logs a batch once its rows are
    // committed, so the line is waited for beside the rows.
    Device& a2 = otherDeviceOfAlice("A2");
    ASSERT_TRUE(until([&] { return hasList(a2, l) && hasList(a2, m) && hasList(a2, s) && !handledLists(a2).empty(); }, 60000))
        << a2.wholeLog().right(4000).toStdString();
    const auto first = handledLists(a2);
    EXPECT_TRUE(first.front().second) << "(batched: true) first";
    EXPECT_GT(first.front().first, 0);
    EXPECT_EQ(reports(a2, json::array({"ZynSyncEngine", "DocumentEvent", "batched"})), 0)
        << "the batch applied without falling back; reported: " << reportedExceptions(a2);
    ok(a2, {{"method", "syncDocuments"}});
    EXPECT_TRUE(until([&] { return handledLists(a2).size() > first.size(); }, 30000));
    const auto next = handledLists(a2);
    ASSERT_GT(next.size(), first.size());
    EXPECT_FALSE(next.back().second) << "(batched: false) next";

    // Without a connection the request cannot reach the stand-in.
    ASSERT_EQ(server_.control("refuse-connects", {{"count", 1000000}}).status, 200);
    ASSERT_EQ(server_.control("drop", {{"userId", bob}}).status, 200);
    EXPECT_EQ(request(token), "RequestDocumentAccessResultCannotReachServer");
}

// Bad input over the window's channels gets its error and changes nothing: a list event of an
// unknown kind sent as is to "DocumentsSyncEngine" fails with its union error in the helper, and a
// use case's call missing its argument fails in the window.
// Alice chooses a cover photo for a list shared with Bob through the backend's photo library:
// the stand-in's events bring the cover (the attachment and the list's cover) to both devices,
// whose windows read the photo's address.
TEST_F(ListsAcrossProcesses, AChosenCoverPhotoReachesEveryoneTheListIsSharedWith) {
    Device& a = firstDeviceOfAlice("A");
    Device& b = firstDevice("B", QStringLiteral("bob@example.com"));
    const std::string bob = userIdOf(QStringLiteral("bob@example.com"));
    const std::string l = newId();
    ok(a, {{"method", "createDocument"}, {"documentId", l}, {"title", "Trip"}});
    ok(a, {{"method", "shareDocument"}, {"documentId", l}, {"userId", bob}, {"email", "bob@example.com"}});
    settled(a);
    ASSERT_TRUE(until([&] { return hasList(b, l); }, 60000)) << b.log().toStdString();
    EXPECT_EQ(ok(a, {{"method", "documentCoverImage"}, {"documentId", l}})["cover"], nullptr);

    ok(a, {{"method", "selectListCoverImage"}, {"documentId", l}, {"photoId", "photo004"}});
    const std::string url = (server_.baseUrl() + QStringLiteral("/unsplash/photos/photo004")).toStdString();
    for (Device* device : {&a, &b}) {
        json cover;
        EXPECT_TRUE(until(
            [&] {
                cover = ok(*device, {{"method", "documentCoverImage"}, {"documentId", l}})["cover"];
                return cover.is_object() && cover.value("url", std::string()) == url;
            },
            60000))
            << cover.dump() << "\n" << device->log().toStdString();
        EXPECT_EQ(row(*device, l, "cover_image_id"), cover["attachmentId"]);
    }
}

TEST_F(ListsAcrossProcesses, AnEventOfAnUnknownKindIsRefusedAndStoresNothing) {
    Device& a = firstDeviceOfAlice("A");
    const std::string l = newId();
    ok(a, {{"method", "createDocument"}, {"documentId", l}, {"title", "Kept"}});
    // (the acknowledgement's sequence id may land just after its job row went)
    ASSERT_TRUE(until([&] { return jobs(a) == json(0) && row(a, l, "sequence_id") == json(1); }, 60000)) << row(a, l, "sequence_id").dump();
    for (const char* call : {"sendEvent", "sendSynchronousEvent"}) {
        SCOPED_TRACE(call);
        const json unknown = command(a, {{"method", "documentEngineAsSent"},
                                         {"call", call},
                                         {"arguments", {{"event", {{"id", l}, {"runtimeType", "listPainted"}, {"title", "Painted"}}}, {"ulid", nullptr}}}});
        EXPECT_NE(unknown.value("error", std::string()).find(R"(Invalid union type "listPainted"!)"), std::string::npos) << unknown.dump();
    }
    const json missing = command(a, {{"method", "retitleDocument"}, {"documentId", l}});
    EXPECT_TRUE(missing.contains("error")) << missing.dump();
    EXPECT_EQ(row(a, l, "title"), "Kept");
    EXPECT_EQ(row(a, l, "sequence_id"), json(1)) << "nothing more was stored";
    EXPECT_EQ(jobs(a), json(0));
    EXPECT_EQ(storedEvents(l, "Painted"), json::array());
}

}  // namespace
}  // namespace quillane::host
