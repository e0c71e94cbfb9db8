// A helper killed at random moments loses nothing it acknowledged: a window keeps 32 calls in
// flight that complete, reopen and rename tasks and rename lists, while the test kills the window's
// zynhelper with SIGKILL ten times (the window starts it again); after about half of the kills and
// the last, the new helper drains its queue and every change the window had an answer for is
// compared with the device's db.sqlite and with the stand-in's store. The kill moments come from a seeded generator whose seed is printed
// (QUILLANE_CRASH_SEED replays one).
#include "kit/json/json_parse.h"
#include "tests/e2e/device_rig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace quillane::host {
namespace {

using namespace e2e;

constexpr int kTasks = 16;
constexpr int kLists = 16;
constexpr int kKills = 10;

// What is known of one field of a resource: the value of the last change the window had an
// answer for, and those of the changes made after it that failed (their helper died: each may
// or may not have been applied and stored before it did).
struct Field {
    json acknowledged;
    std::vector<json> unsure;
    // Every value acknowledged, in order.
    std::vector<json> history;

    bool allows(const json& value) const {
        if (value == acknowledged) return true;
        for (const auto& v : unsure) {
            if (v == value) return true;
        }
        return false;
    }
    std::string allowed() const {
        json all = json::array({acknowledged});
        for (const auto& v : unsure) all.push_back(v);
        return all.dump();
    }
};

// A task (its title and whether it is completed) or a list (its title), with at most one call of
// the window on its way at a time, so that its calls apply in the order they are made.
struct Resource {
    std::string id;
    bool list = false;
    Field title;
    Field completed;
    int changes = 0;
    bool lastAskedCompleted = false;
    // The call on its way: its probe id, the field it changes and the value.
    int inFlight = 0;
    Field* changing = nullptr;
    json value;
    // No call before this moment (after a failure, while the helper comes back).
    qint64 restUntil = 0;
};

class HelperKilledAtRandom : public StandInDevices {
protected:
    static json databaseRow(const Device& device, const QString& query, const std::string& id) {
        const json rows = databaseRows(device.databaseFile(), query, QString::fromStdString(id));
        return rows.is_array() && !rows.empty() ? rows[0] : json();
    }
    static json jobs(const Device& device) { return databaseValue(device.databaseFile(), QStringLiteral("SELECT count(*) FROM jobs")); }

    // The stand-in's stored events of a resource, in sequence order: their payloads.
    std::vector<json> storedEvents(const Resource& r) {
        const json rows = databaseRows(QDir(server_.dataDir()).filePath(QStringLiteral("devserver.sqlite")),
                                       QStringLiteral("SELECT payload FROM events WHERE resource = ? ORDER BY sequence_id"),
                                       QString::fromStdString(r.id));
        std::vector<json> events;
        for (const auto& row : rows) events.push_back(kit::parseJson(row[0].get<std::string>()));
        return events;
    }

    // The fields whose value in db.sqlite or in the stand-in's store (its events folded in
    // sequence order) is not that of their last acknowledged change (or of a later one that
    // failed with its helper), each reported.
    int lostChanges(const Device& device, const std::vector<Resource>& resources, int kill) {
        int lost = 0;
        for (const auto& r : resources) {
            const json row = r.list ? databaseRow(device, QStringLiteral("SELECT title FROM documents WHERE id = ?"), r.id)
                                    : databaseRow(device, QStringLiteral("SELECT title, completed_at FROM tasks WHERE id = ?"), r.id);
            EXPECT_TRUE(row.is_array()) << r.id << " is missing from db.sqlite after kill " << kill;
            if (!row.is_array()) {
                ++lost;
                continue;
            }
            json title;
            json completed = false;
            for (const auto& event : storedEvents(r)) {
                for (const char* key : {"taskCreated", "taskTitleChanged", "created", "titleChanged"}) {
                    if (event.contains(key) && event[key].contains("title")) title = event[key]["title"];
                }
                if (event.contains("taskCompleted")) completed = true;
                if (event.contains("taskUncompleted")) completed = false;
            }
            const auto check = [&](const Field& field, const json& stored, const json& server, const char* what) {
                const bool kept = field.allows(stored) && field.allows(server) && stored == server;
                EXPECT_TRUE(kept) << "after kill " << kill << ", " << (r.list ? "list " : "task ") << r.id << " " << what << ": db.sqlite "
                                  << stored.dump() << ", stand-in " << server.dump() << ", allowed " << field.allowed();
                if (!kept) ++lost;
            };
            check(r.title, row[0], title, "title");
            if (!r.list) check(r.completed, json(!row[1].is_null()), completed, "completed");
        }
        return lost;
    }

    // Sends the next change of `r`: a list is renamed; a task is renamed or its completion flipped.
    void change(Device& device, Resource& r, std::mt19937& random) {
        const int id = device.nextId++;
        ++r.changes;
        json command;
        if (r.list) {
            r.changing = &r.title;
            r.value = "list " + r.id.substr(0, 8) + " #" + std::to_string(r.changes);
            command = {{"method", "retitleDocument"}, {"documentId", r.id}, {"title", r.value}};
        } else if (random() % 2 == 0) {
            r.changing = &r.title;
            r.value = "task " + r.id.substr(0, 8) + " #" + std::to_string(r.changes);
            command = {{"method", "sendEvent"}, {"event", {{"id", r.id}, {"title", r.value}, {"runtimeType", "titleChanged"}}}};
        } else {
            r.changing = &r.completed;
            r.lastAskedCompleted = !r.lastAskedCompleted;
            r.value = r.lastAskedCompleted;
            command = {{"method", "completeTask"}, {"taskId", r.id}, {"completed", r.lastAskedCompleted}};
        }
        command["id"] = id;
        r.inFlight = id;
        device.app.write(QByteArray::fromStdString(command.dump()) + "\n");
    }
};

TEST_F(HelperKilledAtRandom, EveryAcknowledgedChangeReachesTheFileAndTheStandIn) {
    unsigned seed = std::random_device{}();
    if (const char* given = std::getenv("QUILLANE_CRASH_SEED")) seed = unsigned(std::strtoul(given, nullptr, 10));
    std::printf("HelperKilledAtRandom seed %u (QUILLANE_CRASH_SEED=%u replays it)\n", seed, seed);
    std::fflush(stdout);
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 random(seed);

    Device& a = firstDeviceOfAlice("A");
    std::vector<Resource> resources;
    for (int i = 0; i < kTasks + kLists; ++i) {
        Resource r;
        r.id = newId();
        r.list = i >= kTasks;
        r.title.acknowledged = (r.list ? "list " : "task ") + std::to_string(i);
        r.completed.acknowledged = false;
        if (r.list) {
            ok(a, {{"method", "createDocument"}, {"documentId", r.id}, {"title", r.title.acknowledged}});
        } else {
            ok(a, {{"method", "createTask"}, {"taskId", r.id}, {"title", r.title.acknowledged}});
        }
        r.title.history.push_back(r.title.acknowledged);
        resources.push_back(std::move(r));
    }
    ASSERT_TRUE(until([&] { return jobs(a) == json(0); }, 60000)) << logsOfEveryDevice();

    QElapsedTimer clock;
    clock.start();
    qsizetype scanned = 0;
    int acknowledged = 0;
    int failed = 0;
    int kills = 0;
    bool sending = true;
    pid_t helper = a.helperPid();
    ASSERT_GT(helper, 0);
    // A kill comes 0.2 to 1.5 s after the helper is seen running or the calls resume.
    std::uniform_int_distribution<int> killDelay(200, 1500);
    qint64 killAt = clock.elapsed() + killDelay(random);
    const auto inFlight = [&] {
        int n = 0;
        for (const auto& r : resources) n += r.inFlight ? 1 : 0;
        return n;
    };
    // Takes in the answers written so far and keeps one call on its way per resource.
    const auto pump = [&] {
        for (auto& d : devices_) d->lines->poll();
        for (; scanned < a.lines->count(); ++scanned) {
            const json answer = probeJson(a.lines->line(scanned));
            if (!answer.is_object() || !answer.contains("id") || !answer["id"].is_number_integer()) continue;
            const int id = answer["id"].get<int>();
            for (auto& r : resources) {
                if (r.inFlight != id) continue;
                r.inFlight = 0;
                if (answer.value("ok", false)) {
                    r.changing->acknowledged = r.value;
                    r.changing->unsure.clear();
                    r.changing->history.push_back(r.value);
                    ++acknowledged;
                } else {
                    r.changing->unsure.push_back(r.value);
                    r.restUntil = clock.elapsed() + 200;
                    ++failed;
                }
            }
        }
        if (!sending) return;
        for (auto& r : resources) {
            if (!r.inFlight && clock.elapsed() >= r.restUntil) change(a, r, random);
        }
    };

    // Stops the calls, waits for the helper to answer what is on its way and to drain its queue,
    // and compares every field with the device's file and the stand-in.
    int lost = 0;
    int checks = 0;
    const auto settleAndCompare = [&] {
        sending = false;
        EXPECT_TRUE(until([&] {
            pump();
            return inFlight() == 0;
        }, 60000)) << inFlight() << " calls unanswered\n" << logsOfEveryDevice();
        EXPECT_TRUE(until([&] { return jobs(a) == json(0); }, 150000)) << "jobs " << jobs(a).dump() << "\n" << logsOfEveryDevice();
        lost += lostChanges(a, resources, kills);
        ++checks;
        sending = true;
    };

    while (kills < kKills) {
        ASSERT_NE(a.app.state(), QProcess::NotRunning) << logsOfEveryDevice();
        ASSERT_LT(clock.elapsed(), 240000) << "kills " << kills << "\n" << logsOfEveryDevice();
        pump();
        if (clock.elapsed() >= killAt) {
            ASSERT_EQ(::kill(helper, SIGKILL), 0);
            ++kills;
            // After about half of the kills (and the last), the calls stop until the new helper
            // has caught up and drained its queue, and everything is compared; the next kill
            // then comes while that helper sends at full speed. After the others the calls keep
            // coming, and the next kill may come in the new helper's start-up and catch-up.
            const bool compare = kills == kKills || random() % 2 == 0;
            if (compare) sending = false;
            std::printf("kill %d at %lld ms: %d changes acknowledged so far, %s jobs stored%s\n", kills,
                        static_cast<long long>(clock.elapsed()), acknowledged, jobs(a).dump().c_str(), compare ? ", compared after" : "");
            std::fflush(stdout);
            ASSERT_TRUE(wait_for_exit(helper, 10000));
            // The window starts a new helper.
            pid_t next = 0;
            while ((next = a.helperPid()) == 0 || next == helper) {
                ASSERT_NE(a.app.state(), QProcess::NotRunning) << "the window ended after kill " << kills << "\n" << logsOfEveryDevice();
                ASSERT_LT(clock.elapsed(), 240000) << "no new helper after kill " << kills << "\n" << logsOfEveryDevice();
                pump();
                QThread::msleep(20);
            }
            helper = next;
            if (compare) settleAndCompare();
            killAt = clock.elapsed() + killDelay(random);
        }
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }

    // Every title acknowledged reached the stand-in.
    for (const auto& r : resources) {
        std::set<json> stored;
        for (const auto& event : storedEvents(r)) {
            for (const char* key : {"taskCreated", "taskTitleChanged", "created", "titleChanged"}) {
                if (event.contains(key) && event[key].contains("title")) stored.insert(event[key]["title"]);
            }
        }
        for (const auto& t : r.title.history) {
            EXPECT_TRUE(stored.count(t)) << r.id << ": the acknowledged title " << t.dump() << " never reached the stand-in";
        }
    }
    std::printf("HelperKilledAtRandom seed %u: kills %d, changes acknowledged %d, failed with their helper %d, compared %d times, lost %d, "
                "%lld ms\n",
                seed, kills, acknowledged, failed, checks, lost, static_cast<long long>(clock.elapsed()));
    std::fflush(stdout);
    RecordProperty("acknowledged", acknowledged);
    RecordProperty("lost", lost);
    EXPECT_GT(acknowledged, kKills * 10) << "the window kept its calls going";
}

}  // namespace
}  // namespace quillane::host
