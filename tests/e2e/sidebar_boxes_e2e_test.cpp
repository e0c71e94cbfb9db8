// The sidebar and the inbox across the real processes: devices of one user, each a staged
// quillane window with its own zynhelper, data, home and runtime folders, against the stand-in
// on 127.0.0.1; the window's probe drives the sidebar and box use cases, and the tests read each
// device's stored sidebar record (preferences.json) and inbox (db.sqlite).
#include "kit/json/json_parse.h"
#include "tests/e2e/device_rig.h"

#include <QFile>

namespace quillane::host {
namespace {

using namespace e2e;

// A group identifier and a list item as the record stores them (key order included).
json customGroup(const std::string& id) { return {{"id", id}, {"runtimeType", "custom"}}; }
json documentItem(const std::string& id) { return {{"id", id}, {"runtimeType", "document"}}; }

class SidebarAndBoxesAcrossProcesses : public StandInDevices {
protected:
    // The device's whole stored sidebar record, null before it is written.
    static json sidebarRecord(const Device& device) {
        QFile file(device.dataFile(QStringLiteral("preferences.json")));
        if (!file.open(QIODevice::ReadOnly)) return nullptr;
        const json all = kit::parseJsonOrDiscarded(file.readAll().toStdString());
        if (!all.is_object() || !all.contains("sidebar") || !all["sidebar"].is_string()) return nullptr;
        return kit::parseJsonOrDiscarded(all["sidebar"].get<std::string>());
    }
    // What the sidebar shows of a record: its sequence id, the three fixed groups (found by their
    // kind, wherever they stand) and the sections in their order.
    static json arrangement(const json& record) {
        if (!record.is_object() || !record.contains("sidebarGroups")) return nullptr;
        json fixed = json::object();
        json sections = json::array();
        for (const auto& group : record["sidebarGroups"]) {
            const std::string kind = group["identifier"].value("runtimeType", std::string());
            if (kind == "custom" || kind == "standaloneList") {
                sections.push_back(group);
            } else {
                fixed[kind] = group;
            }
        }
        return {{"sequenceId", record["sequenceId"]}, {"fixed", fixed}, {"sections", sections}};
    }
    // The inbox's links in the box's order: [task id, its place in it] each (the stored positions
    // keep that order; a task put at the top takes a position below the first one's).
    static json inbox(const Device& device) {
        json placed = json::array();
        for (const json& row : databaseRows(device.databaseFile(),
                                            QStringLiteral("SELECT task_id FROM boxes_tasks WHERE box_id = 'inbox' ORDER BY position ASC, id DESC")))
            placed.push_back(json::array({row[0], double(placed.size())}));
        return placed;
    }
    static json inboxSequenceId(const Device& device) {
        return databaseValue(device.databaseFile(), QStringLiteral("SELECT sequence_id FROM boxes WHERE id = 'inbox'"));
    }
    static json jobs(const Device& device) { return databaseValue(device.databaseFile(), QStringLiteral("SELECT count(*) FROM jobs")); }
    // Alice's first device, which makes her account, once its sidebar holds the stand-in's
    // first snapshot.
    Device& firstDeviceWithSidebar(const QString& name) {
        Device& device = firstDeviceOfAlice(name);
        EXPECT_TRUE(until([&] { return sidebarRecord(device).is_object(); }, 60000)) << device.log().toStdString();
        return device;
    }
    // Creates "Work" (`work`) with L1, stars L2 alone and moves "Work" after L2.
    void arrangeSidebar(Device& device, const std::string& work, const std::string& l1, const std::string& l2) {
        ok(device, {{"method", "createSidebarGroup"}, {"groupId", work}, {"title", "Work"}});
        ok(device, {{"method", "starDocument"}, {"documentId", l1}, {"group", customGroup(work)}});
        ok(device, {{"method", "starDocument"}, {"documentId", l2}});
        ok(device, {{"method", "moveSidebarGroup"}, {"groupId", work}, {"afterGroupId", l2}});
    }
    // Adds four tasks to the inbox (each goes on top) and moves the last below the first; the
    // task ids in the order the inbox then shows them.
    std::vector<std::string> orderInbox(Device& device, const std::string& mark) {
        std::vector<std::string> t;
        for (int i = 1; i <= 4; ++i) {
            const json made = ok(device, {{"method", "createInboxTask"}, {"title", mark + std::to_string(i)}});
            t.push_back(made.value("taskId", std::string()));
        }
        ok(device, {{"method", "rearrangeTaskInBox"}, {"taskId", t[3]}, {"boxId", "inbox"}, {"afterTaskId", t[0]}});
        return {t[2], t[1], t[0], t[3]};
    }
    static json positioned(const std::vector<std::string>& order) {
        json rows = json::array();
        for (std::size_t i = 0; i < order.size(); ++i) rows.push_back(json::array({order[i], double(i)}));
        return rows;
    }
    // The sections "Work" arranged: L2 alone first, then "Work" holding L1.
    static bool arranged(const json& record, const std::string& work, const std::string& l1, const std::string& l2) {
        const json a = arrangement(record);
        if (!a.is_object() || a["sections"].size() < 2) return false;
        const json& first = a["sections"][0];
        const json& second = a["sections"][1];
        return first["identifier"] == json{{"runtimeType", "standaloneList"}} && first["items"] == json::array({documentItem(l2)}) &&
               second["identifier"] == customGroup(work) && second["title"] == "Work" &&
               second["items"] == json::array({documentItem(l1)});
    }
};

TEST_F(SidebarAndBoxesAcrossProcesses, ASidebarAndAnInboxArrangedOnOneDeviceReachTheOtherAndAFreshOne) {
    Device& a = firstDeviceWithSidebar("A");
    Device& b = otherDeviceOfAlice("B");
    ASSERT_TRUE(until([&] { return sidebarRecord(b).is_object(); }, 60000));
    const std::string work = newId(), l1 = newId(), l2 = newId();
    arrangeSidebar(a, work, l1, l2);
    const std::vector<std::string> order = orderInbox(a, "t");

    // A's record and inbox as the rules place them, every change acknowledged.
    // (the last acknowledgement's sequence id may land just after its job row went).
    ASSERT_TRUE(until([&] {
        return jobs(a) == json(0) && sidebarRecord(a)["sequenceId"] == json(pushes("sidebar").size()) &&
               inboxSequenceId(a) == json(pushes("boxes").size());
    }, 60000)) << "jobs " << jobs(a).dump() << ", " << sidebarRecord(a).dump() << ", inbox at " << inboxSequenceId(a).dump();
    const json recordA = sidebarRecord(a);
    EXPECT_TRUE(arranged(recordA, work, l1, l2)) << recordA.dump();
    EXPECT_EQ(inbox(a), positioned(order));
    const json inboxVersion = inboxSequenceId(a);

    // B heard every event live: the same record, groups and sequence id, and the same inbox.
    EXPECT_TRUE(until([&] {
        const json r = sidebarRecord(b);
        return r.is_object() && r["sequenceId"] == recordA["sequenceId"] && r["sidebarGroups"] == recordA["sidebarGroups"];
    }, 60000)) << "A " << recordA.dump() << "\nB " << sidebarRecord(b).dump();
    EXPECT_TRUE(until([&] { return inbox(b) == positioned(order) && inboxSequenceId(b) == inboxVersion; }, 60000))
        << inbox(b).dump() << " at " << inboxSequenceId(b).dump();

    // A device from an empty data folder takes it all in its first sync.
    Device& c = otherDeviceOfAlice("C");
    EXPECT_TRUE(until([&] { return arrangement(sidebarRecord(c)) == arrangement(recordA); }, 60000))
        << "A " << recordA.dump() << "\nC " << sidebarRecord(c).dump();
    EXPECT_TRUE(until([&] { return inbox(c) == positioned(order) && inboxSequenceId(c) == inboxVersion; }, 60000))
        << inbox(c).dump() << " at " << inboxSequenceId(c).dump();
}

TEST_F(SidebarAndBoxesAcrossProcesses, ChangesMadeOfflineApplyAtOnceSurviveARestartAndReachTheOtherDevice) {
    Device& a = firstDeviceWithSidebar("A");
    Device& b = otherDeviceOfAlice("B");
    ASSERT_TRUE(until([&] { return sidebarRecord(b).is_object(); }, 60000));
    const json before = sidebarRecord(a);

    // The stand-in drops Alice's sockets and refuses every new one.
    ASSERT_EQ(server_.control("refuse-connects", {{"count", 1000000}}).status, 200);
    ASSERT_EQ(server_.control("drop", {{"userId", userId_}}).status, 200);
    const std::string work = newId(), l1 = newId(), l2 = newId();
    arrangeSidebar(a, work, l1, l2);
    const std::vector<std::string> order = orderInbox(a, "offline ");
    // Applied and stored at once, nothing sent.
    EXPECT_TRUE(arranged(sidebarRecord(a), work, l1, l2)) << sidebarRecord(a).dump();
    EXPECT_EQ(inbox(a), positioned(order));
    EXPECT_GT(jobs(a).get<int>(), 0);
    EXPECT_EQ(pushes("sidebar").size(), 0u);
    EXPECT_EQ(pushes("boxes").size(), 0u);

    // The window and its helper start again over the same folders, still cut off.
    ASSERT_TRUE(restartDevice(a));
    ASSERT_TRUE(saw(a, "SIGN-IN app-state authenticated:true"));
    const json recordAfter = sidebarRecord(a);
    EXPECT_TRUE(arranged(recordAfter, work, l1, l2)) << recordAfter.dump();
    EXPECT_EQ(recordAfter["sequenceId"], before["sequenceId"]);
    EXPECT_EQ(inbox(a), positioned(order));
    EXPECT_GT(jobs(a).get<int>(), 0);
    const json shown = ok(a, {{"method", "sidebarGroups"}});
    EXPECT_EQ(shown["groups"], recordAfter["sidebarGroups"]);
    const json positions = ok(a, {{"method", "boxPositions"}, {"boxId", "inbox"}});
    ASSERT_EQ(positions["positions"].size(), order.size()) << positions.dump();
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(positions["positions"][i]["taskId"], order[i]);
    EXPECT_EQ(pushes("sidebar").size(), 0u);

    // Connections are taken again: the changes go out, the stand-in takes each once, and they
    // reach B.
    ASSERT_EQ(server_.control("reset").status, 200);
    ASSERT_TRUE(until([&] { return jobs(a) == json(0) && sidebarRecord(a)["sequenceId"] == json(pushes("sidebar").size()); }, 90000))
        << "jobs " << jobs(a).dump() << ", " << sidebarRecord(a).dump();
    // A keeps its own changes through the catch-up that ran before they went out.
    EXPECT_TRUE(arranged(sidebarRecord(a), work, l1, l2)) << sidebarRecord(a).dump();
    EXPECT_EQ(inbox(a), positioned(order));
    EXPECT_TRUE(until([&] {
        const json r = sidebarRecord(b);
        return arranged(r, work, l1, l2) && r["sequenceId"] == sidebarRecord(a)["sequenceId"];
    }, 90000)) << "B " << sidebarRecord(b).dump() << "\nA " << sidebarRecord(a).dump() << "\n" << logsOfEveryDevice();
    EXPECT_TRUE(until([&] { return inbox(b) == positioned(order) && inboxSequenceId(b) == inboxSequenceId(a); }, 90000))
        << inbox(b).dump() << " at " << inboxSequenceId(b).dump();
}

TEST_F(SidebarAndBoxesAcrossProcesses, BadInputIsRefusedAndNothingIsLost) {
    Device& a = firstDeviceWithSidebar("A");
    Device& b = otherDeviceOfAlice("B");
    ASSERT_TRUE(until([&] { return sidebarRecord(b).is_object(); }, 60000));

    // A removal of a task the inbox never held is the box's first event: it still moves the
    // inbox's version on both devices, and the next live event reaches B.
    ok(a, {{"method", "removeTaskFromBox"}, {"taskId", newId()}, {"boxId", "inbox"}});
    EXPECT_TRUE(until([&] { return inboxSequenceId(a) == json(1) && inboxSequenceId(b) == json(1); }, 60000))
        << inboxSequenceId(a).dump() << " " << inboxSequenceId(b).dump();
    const std::string t = ok(a, {{"method", "createInboxTask"}, {"title", "after the no-op"}}).value("taskId", std::string());
    EXPECT_TRUE(until([&] { return inbox(b) == positioned({t}) && inboxSequenceId(b) == json(2); }, 60000))
        << inbox(b).dump() << " at " << inboxSequenceId(b).dump() << "\n" << b.log().toStdString();

    const std::string work = newId(), l1 = newId(), l2 = newId();
    arrangeSidebar(a, work, l1, l2);
    ASSERT_TRUE(until([&] { return jobs(a) == json(0) && sidebarRecord(a)["sequenceId"] == json(pushes("sidebar").size()); }, 60000));
    const json record = sidebarRecord(a);
    ASSERT_TRUE(until([&] { return sidebarRecord(b) == record; }, 60000)) << sidebarRecord(b).dump();

    // A broadcast naming a group the sidebar has not is reported and changes nothing.
    const json broadcast = {{"topic", "sidebar:" + userId_},
                            {"event", "Event"},
                            {"payload",
                             {{"uuid", userId_},
                              {"ulid", "01ARZ3NDEKTSV4RRFFQ69G5FAV"},
                              {"sequenceId", record["sequenceId"].get<int>() + 1},
                              {"itemAdded", {{"group", "sidebarz"}, {"item", {{"type", "list"}, {"uuid", newId()}}}}}}}};
    ASSERT_EQ(server_.control("broadcast", broadcast).json().value("reached", 0), 2);
    const json watchEvents = json::array({"SidebarService", "watchEvents"});
    EXPECT_TRUE(until([&] { return reports(a, watchEvents) == 1 && reports(b, watchEvents) == 1; }, 30000));
    EXPECT_EQ(sidebarRecord(a), record);
    EXPECT_EQ(sidebarRecord(b), record);

    // A record that no longer reads gives the default sidebar, reported once, and the next
    // catch-up brings the groups back.
    ASSERT_TRUE(restartDevice(a, [&] {
        QFile file(a.dataFile(QStringLiteral("preferences.json")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        json all = kit::parseJson(file.readAll().toStdString());
        file.close();
        all["sidebar"] = "{\"sequenceId\": 4, \"sidebarGroups\": [{\"identifier\"";
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(all.dump()));
    }));
    ASSERT_TRUE(signedIn(a));
    EXPECT_TRUE(until([&] { return arrangement(sidebarRecord(a)) == arrangement(record); }, 60000))
        << "before " << record.dump() << "\nnow " << sidebarRecord(a).dump();
    EXPECT_EQ(reports(a, json::array({"sidebar", "decode state"})), 1);
}

TEST_F(SidebarAndBoxesAcrossProcesses, ScriptedStatusesEndRetryOrResetTheSidebar) {
    Device& a = firstDeviceWithSidebar("A");
    const std::string s1 = newId();
    ok(a, {{"method", "createSidebarGroup"}, {"groupId", s1}});
    ASSERT_TRUE(until([&] { return jobs(a) == json(0) && sidebarRecord(a)["sequenceId"] == json(1); }, 60000)) << sidebarRecord(a).dump();
    const auto titleOfS1 = [&] {
        const json groups = sidebarRecord(a)["sidebarGroups"];
        for (const auto& group : groups) {
            if (group["identifier"] == customGroup(s1)) return group["title"];
        }
        return json();
    };
    const auto fault = [&](int status) {
        ASSERT_EQ(server_.control("fault", {{"action", "error"}, {"status", status}, {"kind", "sidebar"}, {"count", 1}}).status, 200);
    };
    const auto rename = [&](const char* title) { ok(a, {{"method", "renameSidebarGroup"}, {"groupId", s1}, {"title", title}}); };

    // 409 ends the job: nothing stored, the version stays.
    fault(409);
    rename("Ignored");
    ASSERT_TRUE(until([&] { return jobs(a) == json(0); }, 60000));
    EXPECT_EQ(sidebarRecord(a)["sequenceId"], json(1));

    // 500 retries until the stand-in takes it, as its second event (the refused one was never
    // stored).
    fault(500);
    rename("Retried");
    EXPECT_TRUE(until([&] { return jobs(a) == json(0) && sidebarRecord(a)["sequenceId"] == json(2); }, 90000)) << sidebarRecord(a).dump();

    // 422 sets the sidebar back to 0 and takes the stand-in's snapshot, which never had the
    // refused title.
    fault(422);
    rename("Refused");
    EXPECT_TRUE(until([&] { return jobs(a) == json(0) && titleOfS1() == json("Retried") && sidebarRecord(a)["sequenceId"] == json(2); }, 90000))
        << sidebarRecord(a).dump() << "\njobs " << databaseRows(a.databaseFile(), QStringLiteral("SELECT * FROM jobs")).dump();
}

}  // namespace
}  // namespace quillane::host
