// A helper killed at random moments loses nothing it acknowledged: a window keeps 32 calls in
// flight that complete, reopen and rename tasks and rename lists, while the test kills the window's
// zynhelper with SIGKILL ten times (the window starts it again); after about half of the kills and
// the last, the new helper drains its queue and every change the window had an answer for is
// compared with the device's db.sqlite and with the stand-in's store. The kill moments come from a seeded generator whose seed is printed
// (QUILLANE_CRASH_SEED replays one).
#include "kit/json/json_parse.h"
#include "tests/e2e/device_rig.h"

#include <QDir>
#include <QPoint>
#include <QRect>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

#include <csignal>
#include <functional>
#include <optional>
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

// The kills of a run of the cases below: `byDefault`, or as many as QUILLANE_CRASH_KILLS asks
// for (a longer measurement).
int killsAsked(int byDefault) {
    const char* given = std::getenv("QUILLANE_CRASH_KILLS");
    return given ? std::max(1, std::atoi(given)) : byDefault;
}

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

// The run's seed, QUILLANE_CRASH_SEED's when it is set, printed and recorded with the case's
// results.
unsigned announcedSeed(const std::string& name) {
    unsigned seed = std::random_device{}();
    if (const char* given = std::getenv("QUILLANE_CRASH_SEED")) seed = unsigned(std::strtoul(given, nullptr, 10));
    std::printf("%s seed %u (QUILLANE_CRASH_SEED=%u replays it)\n", name.c_str(), seed, seed);
    std::fflush(stdout);
    ::testing::Test::RecordProperty("seed", std::to_string(seed));
    return seed;
}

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
    const unsigned seed = announcedSeed("HelperKilledAtRandom");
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

// The helper of `device` killed with SIGKILL (the `kill`th time): it ends, the window starts
// another (`back` counts from its end) and every window lives.
class HelperKilledWhileTheUserActs : public StandInDevices {
protected:
    void killTheHelper(Device& device, const std::vector<Device*>& windows, int kill, QElapsedTimer& back) {
        const pid_t helper = device.helperPid();
        ASSERT_GT(helper, 0);
        ASSERT_EQ(::kill(helper, SIGKILL), 0);
        ASSERT_TRUE(wait_for_exit(helper, 10000));
        back.start();
        ASSERT_TRUE(until([&] {
            const pid_t next = device.helperPid();
            return next != 0 && next != helper;
        }, 60000)) << "no helper came back after kill " << kill << "\n" << logsOfEveryDevice();
        for (std::size_t i = 0; i < windows.size(); ++i) {
            ASSERT_NE(windows[i]->app.state(), QProcess::NotRunning) << "window " << i << " ended after kill " << kill << "\n"
                                                                      << logsOfEveryDevice();
        }
    }

    // The text of a body's delta (its JSON operations): the inserted texts in order.
    static std::string deltaText(const json& operations) {
        std::string out;
        for (const auto& op : operations.is_array() ? operations : json::array()) {
            const json insert = op.value("insert", json());
            if (insert.is_string()) out += insert.get<std::string>();
        }
        return out;
    }
    // The body as the helper reads it from the file: its row with the changes appended to it.
    std::string fileText(const Device& device, const std::string& list) { return deltaText(storedBody(device.databaseFile(), list)); }
    std::string standInText(const std::string& list) {
        const json state = server_.control("delta-state", {{"uuid", list}, {"type", 0}}).json();
        json contents = state.value("contents", json::array());
        if (contents.is_string()) contents = kit::parseJsonOrDiscarded(contents.get<std::string>());
        return deltaText(contents.is_array() ? contents : contents.value("ops", json::array()));
    }
    // The completions of a task: those the stand-in stored, and the ULIDs its pushes of them
    // carried. A job whose helper died after the stand-in took it but before the job was let go
    // goes again under its ULID, and the stand-in keeps it once: that push is the same
    // completion, while a second completion has a ULID of its own.
    struct Completions {
        int stored = 0;
        std::set<std::string> pushed;
        // Pushes of them, those sent again included.
        int pushes = 0;
    };
    Completions completionsOf(const std::string& task) {
        Completions completions;
        const json rows = databaseRows(QDir(server_.dataDir()).filePath(QStringLiteral("devserver.sqlite")),
                                       QStringLiteral("SELECT payload FROM events WHERE resource = ?"), QString::fromStdString(task));
        for (const auto& row : rows)
            if (kit::parseJsonOrDiscarded(row[0].get<std::string>()).contains("taskCompleted")) ++completions.stored;
        for (const json& payload : taskEvents())
            if (payload.value("uuid", std::string()) == task && payload.contains("taskCompleted")) {
                completions.pushed.insert(payload.value("ulid", std::string()));
                ++completions.pushes;
            }
        return completions;
    }
    // The title the stand-in's stored events of a task give it, folded in sequence order.
    std::string storedTitle(const std::string& task) {
        const json rows = databaseRows(QDir(server_.dataDir()).filePath(QStringLiteral("devserver.sqlite")),
                                       QStringLiteral("SELECT payload FROM events WHERE resource = ? ORDER BY sequence_id"), QString::fromStdString(task));
        std::string title;
        for (const auto& row : rows) {
            const json event = kit::parseJsonOrDiscarded(row[0].get<std::string>());
            for (const char* key : {"taskCreated", "taskTitleChanged"})
                if (event.contains(key) && event[key].contains("title") && event[key]["title"].is_string()) title = event[key]["title"].get<std::string>();
        }
        return title;
    }
    // Waits for the task's completion to reach the stand-in; false when none came.
    bool completionReached(const std::string& task, Completions& completions) {
        return until([&] {
            completions = completionsOf(task);
            return completions.stored > 0;
        }, 10000);
    }
    json editor(Device& window) { return command(window, {{"method", "editorText"}}, 10000); }
    // The editor's lines as the body's text (each line ends with its newline).
    static std::string shownText(const json& editor) {
        std::string out;
        for (const auto& line : editor.value("lines", json::array())) out += line.get<std::string>() + "\n";
        return out;
    }
    static int count(const std::string& text, const std::string& word) {
        int n = 0;
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
        return n;
    }
};

// What a user typed into a list's body survives the helper killed at random moments, with one
// window and with two windows on the list: real keys typed into the editor (xdotool), the
// helper killed with SIGKILL 0 to 400 ms after the last word showed (with two windows, in both:
// the list's other window shows the typing live), the window starts it again. With two windows
// each types two rounds in turn: the other stands behind it through two kills, then takes the
// keys again where it had them.
// After each kill every window lives, its editor comes back with every word it showed and the
// keyboard where it was (typing goes on with no click); at the end, with the queue drained,
// the editors, db.sqlite and the stand-in hold the same body, every word shown exactly once.
class ListBodyTypedWhileTheHelperDies : public HelperKilledWhileTheUserActs {
protected:
    static int killsPerRun() { return killsAsked(6); }

    void run(int windowCount) {
        const unsigned seed = announcedSeed("ListBodyTypedWhileTheHelperDies (" + std::to_string(windowCount) + " windows)");
        std::mt19937 random(seed);

        Device& a = firstDeviceOfAlice("A");
        const std::string list = newId();
        std::vector<Device*> windows{&a};
        std::vector<QString> ids{openNewList(a, list)};
        if (windowCount == 2) {
            Device& second = anotherWindow(a, "A2");
            ASSERT_TRUE(until([&] { return command(second, {{"method", "shell"}}, 10000).is_object(); }, 60000)) << logsOfEveryDevice();
            ok(second, {{"method", "replaceRoute"}, {"path", "/lists/" + list}});
            ASSERT_TRUE(until([&] { return editor(second).value("shown", false); }, 60000)) << logsOfEveryDevice();
            const QString window = windowOf(second);
            bringToFront(window);
            const json rect = restingControl(second, "ZynDocumentEditorView");
            xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(rect.value("x", 0) + 60), QString::number(rect.value("y", 0) + 28)});
            xdotool(xvfb_.display(), {"click", "1"});
            ASSERT_TRUE(until([&] { return editor(second).value("focused", false); }, 30000)) << inputTrace(second);
            windows.push_back(&second);
            ids.push_back(window);
        }

        std::uniform_int_distribution<int> killDelay(0, 400);
        std::uniform_int_distribution<int> wordsPerRound(2, 4);
        std::vector<std::string> typed;
        qint64 slowestBack = 0;
        int kills = 0;
        const int rounds = killsPerRun();
        for (int round = 0; round < rounds; ++round) {
            // With two windows each types two rounds in turn, so that the other one stands in the
            // background through two kills in a row before it types again.
            const std::size_t turn = windows.size() == 1 ? 0 : std::size_t(round / 2) % windows.size();
            Device& typing = *windows[turn];
            const QString window = ids[turn];
            bringToFront(window);
            ASSERT_TRUE(until([&] { return editor(typing).value("focused", false); }, 10000))
                << "round " << round << ": the editor has no keyboard" << inputTrace(typing);
            // At the body's end, where the other window's words went too.
            keys(window, "ctrl+End");
            const int words = wordsPerRound(random);
            std::string text;
            for (int w = 0; w < words; ++w) {
                const std::string word = "r" + std::to_string(round) + "w" + std::to_string(w);
                text += " " + word;
                typed.push_back(word);
            }
            type(window, QString::fromStdString(text));
            // What the user saw, then the helper dies a moment later.
            std::string shown;
            ASSERT_TRUE(until([&] {
                shown = shownText(editor(typing));
                return shown.find(typed.back()) != std::string::npos;
            }, 10000)) << "round " << round << ": the editor never showed what was typed: " << shown << inputTrace(typing);
            // The list's other window shows it too, live: nobody clicks or types there.
            for (Device* other : windows) {
                if (other == &typing) continue;
                std::string there;
                ASSERT_TRUE(until([&] {
                    there = shownText(editor(*other));
                    return there.find(typed.back()) != std::string::npos;
                }, 10000)) << "round " << round << ": the list's other window never showed what was typed: " << there << "\n"
                           << logsOfEveryDevice();
            }
            QThread::msleep(unsigned(killDelay(random)));
            QElapsedTimer back;
            ASSERT_NO_FATAL_FAILURE(killTheHelper(a, windows, ++kills, back));
            // The typing window's editor is back with what it showed, the keyboard in it.
            json again;
            ASSERT_TRUE(until([&] {
                again = editor(typing);
                const std::string now = shownText(again);
                return again.value("focused", false) && std::all_of(typed.begin(), typed.end(), [&](const std::string& word) {
                           return shown.find(word) == std::string::npos || now.find(word) != std::string::npos;
                       });
            }, 30000)) << "after kill " << kills << " the editor shows " << again.dump() << ", before it showed " << shown << "\n"
                       << inputTrace(typing) << logsOfEveryDevice();
            slowestBack = std::max(slowestBack, back.elapsed());
        }

        // The queue drained and the stand-in holds what the file holds.
        std::string stored;
        std::string server;
        const bool settled = until([&] {
            stored = fileText(a, list);
            server = standInText(list);
            return databaseValue(a.databaseFile(), QStringLiteral("SELECT count(*) FROM jobs")) == json(0) && stored == server;
        }, 90000);
        EXPECT_TRUE(settled) << "db.sqlite " << stored << "\nstand-in " << server << "\n" << logsOfEveryDevice();
        int lost = 0;
        int doubled = 0;
        for (const auto& word : typed) {
            const int inFile = count(stored, word);
            if (inFile == 0) ++lost;
            if (inFile > 1) ++doubled;
            EXPECT_EQ(inFile, 1) << word << " in db.sqlite: " << stored;
            EXPECT_EQ(count(server, word), 1) << word << " on the stand-in: " << server;
        }
        for (std::size_t i = 0; i < windows.size(); ++i) {
            EXPECT_NE(windows[i]->app.state(), QProcess::NotRunning) << "window " << i;
            std::string shown;
            EXPECT_TRUE(until([&] {
                shown = shownText(editor(*windows[i]));
                return shown == stored;
            }, 30000)) << "window " << i << " shows " << shown << "\ndb.sqlite holds " << stored;
        }
        std::printf("ListBodyTypedWhileTheHelperDies seed %u: windows %d, kills %d, words %zu, lost %d, doubled %d, slowest editor back %lld ms\n",
                    seed, windowCount, kills, typed.size(), lost, doubled, static_cast<long long>(slowestBack));
        std::fflush(stdout);
        RecordProperty("words", int(typed.size()));
        RecordProperty("lost", lost);
        RecordProperty("doubled", doubled);
    }
};

// Rows of the Inbox ticked and renamed with real clicks and keys while the helper is killed at
// random moments, with one window and with two (the rounds take turns): each round makes two
// tasks, ticks one row's checkbox and renames the other in place (a click on its title, End, the
// words typed, Return), in an order the seed draws, and kills the helper 0 to 400 ms after the window showed
// both. In the first round the stand-in stores the completion but its answer is lost, and the
// helper is killed while it waits: the next helper sends it again under its ULID, which the
// stand-in keeps once. After each kill every window lives and a helper comes back; with the
// queue drained, db.sqlite and the stand-in hold every tick and every new title, each completion
// stored once and pushed under one ULID.
class InboxRowsWhileTheHelperDies : public HelperKilledWhileTheUserActs {
protected:
    static int killsPerRun() { return killsAsked(5); }

    void run(int windowCount) {
        const unsigned seed = announcedSeed("InboxRowsWhileTheHelperDies (" + std::to_string(windowCount) + " windows)");
        const int rounds = killsPerRun();
        std::mt19937 random(seed);

        Device& a = firstDeviceOfAlice("A");
        std::vector<std::string> ticked;
        std::vector<std::string> renamed;
        // Each round's two tasks are made as it starts: new tasks come first in the Inbox, so the
        // rows a round acts on are in view however many rounds there are.
        const auto makeTheRoundsTasks = [&](int round) {
            for (const char* kind : {"tick", "name"}) {
                const std::string title = std::string(kind) + " " + std::to_string(round);
                const std::string id = ok(a, {{"method", "createTask"}, {"title", title}, {"scope", "inbox"}}).value("taskId", std::string());
                ASSERT_FALSE(id.empty()) << logsOfEveryDevice();
                (std::string(kind) == "tick" ? ticked : renamed).push_back(id);
            }
        };
        const auto jobs = [&] { return databaseValue(a.databaseFile(), QStringLiteral("SELECT count(*) FROM jobs")); };
        std::vector<Device*> windows{&a};
        if (windowCount == 2) {
            Device& second = anotherWindow(a, "A2");
            ASSERT_TRUE(until([&] { return command(second, {{"method", "shell"}}, 10000).is_object(); }, 60000)) << logsOfEveryDevice();
            windows.push_back(&second);
        }
        for (Device* window : windows) ok(*window, {{"method", "replaceRoute"}, {"path", "/inbox"}});

        std::uniform_int_distribution<int> killDelay(0, 400);
        std::bernoulli_distribution tickFirst(0.5);
        qint64 slowestBack = 0;
        int kills = 0;
        for (int round = 0; round < rounds; ++round) {
            Device& acting = *windows[round % windows.size()];
            const QString window = windowOf(acting);
            ASSERT_NO_FATAL_FAILURE(makeTheRoundsTasks(round));
            bringToFront(window);
            const std::string tick = ticked[round];
            const std::string name = renamed[round];
            const std::string newTitle = "name " + std::to_string(round) + " renamed";
            const auto doTick = [&] { tickRow(acting, tick, round); };
            const auto doRename = [&] { renameRow(acting, window, name, newTitle, round); };
            // In the first round the stand-in stores the completion and passes it on, but its
            // answer is lost, and the helper dies waiting for it: its job is still stored, and
            // the next helper sends it again under its ULID.
            const bool answerLost = round == 0;
            if (answerLost) {
                // The task's creation has been answered: its next event pushed is the completion.
                ASSERT_TRUE(until([&] { return jobs() == json(0); }, 60000)) << "jobs " << jobs().dump() << "\n" << logsOfEveryDevice();
                ASSERT_EQ(server_.control("fault", {{"action", "apply-withhold"}, {"kind", "tasks"}, {"event", "TaskEvent"}, {"uuid", tick}, {"userId", userId_}})
                              .status,
                          200);
            }
            const bool tickBeforeRename = tickFirst(random);
            if (answerLost || tickBeforeRename) {
                ASSERT_NO_FATAL_FAILURE(doTick());
                ASSERT_NO_FATAL_FAILURE(doRename());
            } else {
                ASSERT_NO_FATAL_FAILURE(doRename());
                ASSERT_NO_FATAL_FAILURE(doTick());
            }
            const int delay = killDelay(random);
            if (answerLost) {
                ASSERT_TRUE(until([&] { return completionsOf(tick).stored > 0; }, 30000))
                    << "the completion never reached the stand-in\n" << logsOfEveryDevice();
            } else {
                QThread::msleep(unsigned(delay));
            }
            QElapsedTimer back;
            ASSERT_NO_FATAL_FAILURE(killTheHelper(a, windows, ++kills, back));
            // The window shows the Inbox again, the renamed row with its new name.
            ASSERT_TRUE(shownRow(acting, name, [&](const json& r) { return r.value("title", std::string()) == newTitle; }))
                << "after kill " << kills << " the Inbox shows " << taskList(acting).dump() << "\n" << logsOfEveryDevice();
            slowestBack = std::max(slowestBack, back.elapsed());
            if (answerLost) {
                // Pushed again under the one ULID, and kept once.
                ASSERT_TRUE(until([&] { return jobs() == json(0); }, 90000)) << "jobs " << jobs().dump() << "\n" << logsOfEveryDevice();
                const Completions sentAgain = completionsOf(tick);
                EXPECT_EQ(sentAgain.stored, 1) << tick << ": completions the stand-in stored";
                EXPECT_GE(sentAgain.pushes, 2) << tick << ": the completion whose answer was lost was not sent again";
                EXPECT_EQ(sentAgain.pushed.size(), 1u) << tick << ": completions pushed, each under a ULID of its own";
            }
        }

        const bool drained = until([&] { return jobs() == json(0); }, 90000);
        EXPECT_TRUE(drained) << databaseRows(a.databaseFile(), QStringLiteral("SELECT name, arguments FROM jobs")).dump();
        int ticksLost = 0;
        int ticksDoubled = 0;
        // Completions whose job went again under its ULID (its helper died after the stand-in
        // took it): the stand-in keeps one.
        int ticksSentAgain = 0;
        int renamesLost = 0;
        for (const std::string& id : ticked) {
            const bool stored = until([&] {
                return !databaseValue(a.databaseFile(), QStringLiteral("SELECT completed_at FROM tasks WHERE id = ?"), QString::fromStdString(id)).is_null();
            }, 10000);
            Completions completions;
            const bool reached = completionReached(id, completions);
            if (!stored || !reached) ++ticksLost;
            if (completions.stored > 1 || completions.pushed.size() > 1) ++ticksDoubled;
            if (completions.pushes > int(completions.pushed.size())) ++ticksSentAgain;
            EXPECT_TRUE(stored) << id << ": the tick is not in db.sqlite";
            EXPECT_EQ(completions.stored, 1) << id << ": completions the stand-in stored";
            EXPECT_LE(completions.pushed.size(), 1u) << id << ": completions pushed, each under a ULID of its own";
        }
        for (std::size_t round = 0; round < renamed.size(); ++round) {
            const std::string newTitle = "name " + std::to_string(round) + " renamed";
            const std::string& id = renamed[round];
            const bool stored = until([&] {
                return databaseValue(a.databaseFile(), QStringLiteral("SELECT title FROM tasks WHERE id = ?"), QString::fromStdString(id)) == json(newTitle);
            }, 10000);
            std::string last;
            const bool sent = until([&] { return (last = storedTitle(id)) == newTitle; }, 10000);
            if (!stored || !sent) ++renamesLost;
            EXPECT_TRUE(stored) << id << ": db.sqlite holds "
                                << databaseValue(a.databaseFile(), QStringLiteral("SELECT title FROM tasks WHERE id = ?"), QString::fromStdString(id)).dump();
            EXPECT_TRUE(sent) << id << ": the stand-in's last title " << last;
        }
        for (std::size_t i = 0; i < windows.size(); ++i) EXPECT_NE(windows[i]->app.state(), QProcess::NotRunning) << "window " << i;
        std::printf("InboxRowsWhileTheHelperDies seed %u: windows %d, kills %d, ticks %zu, renames %zu, ticks lost %d, ticks doubled %d, "
                    "ticks sent again %d, renames lost %d, slowest helper back %lld ms\n",
                    seed, windowCount, kills, ticked.size(), renamed.size(), ticksLost, ticksDoubled, ticksSentAgain, renamesLost,
                    static_cast<long long>(slowestBack));
        std::fflush(stdout);
        RecordProperty("ticksLost", ticksLost);
        RecordProperty("renamesLost", renamesLost);
    }
};

// The window killed with SIGKILL (the helper lives) 0 to 50 ms after it showed what the user
// did, in turn: words typed into a list's body, a row of the Inbox ticked, a row renamed in
// place, each with real keys and clicks. The window hands each change to the helper as it shows
// it, so the helper has stored it by the time it leaves (a second after its last window); the
// window started again shows it, and with the queue drained db.sqlite and the stand-in hold each
// word, tick and name once.
class WindowKilledRightAfterTheUserActs : public HelperKilledWhileTheUserActs {
protected:
    enum class Act { words, tick, rename };
};

TEST_F(WindowKilledRightAfterTheUserActs, WhatItShowedIsStoredOnceAndShowsInTheNextWindow) {
    const unsigned seed = announcedSeed("WindowKilledRightAfterTheUserActs");
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killDelay(0, 50);

    Device& a = firstDeviceOfAlice("A");
    const std::string list = newId();
    openNewList(a, list);
    std::vector<std::string> typed;
    std::vector<std::string> ticked;
    std::vector<std::pair<std::string, std::string>> renamed;
    const int rounds = killsAsked(3);
    for (int round = 0; round < rounds; ++round) {
        const Act kind = Act(round % 3);
        std::string id;
        std::string newTitle;
        if (kind == Act::words) {
            const QString window = openList(a, list);
            keys(window, "ctrl+End");
            std::string text;
            for (int w = 0; w < 3; ++w) {
                typed.push_back("k" + std::to_string(round) + "w" + std::to_string(w));
                text += " " + typed.back();
            }
            type(window, QString::fromStdString(text));
            std::string shown;
            ASSERT_TRUE(until([&] {
                shown = shownText(editor(a));
                return shown.find(typed.back()) != std::string::npos;
            }, 10000)) << "round " << round << ": the editor never showed what was typed: " << shown << inputTrace(a);
        } else {
            const std::string title = (kind == Act::tick ? "tick " : "name ") + std::to_string(round);
            id = ok(a, {{"method", "createTask"}, {"title", title}, {"scope", "inbox"}}).value("taskId", std::string());
            ASSERT_FALSE(id.empty()) << logsOfEveryDevice();
            ok(a, {{"method", "replaceRoute"}, {"path", "/inbox"}});
            const QString window = front(a);
            if (kind == Act::tick) {
                ASSERT_NO_FATAL_FAILURE(tickRow(a, id, round));
                ticked.push_back(id);
            } else {
                newTitle = title + " renamed";
                ASSERT_NO_FATAL_FAILURE(renameRow(a, window, id, newTitle, round));
                // Out of the title with its new name.
                ASSERT_TRUE(shownRow(a, id, [&](const json& r) { return !r.value("editing", true) && r.value("title", std::string()) == newTitle; }, 10000))
                    << "round " << round << ": Return left no renamed row\n" << taskList(a).dump() << inputTrace(a);
                renamed.emplace_back(id, newTitle);
            }
        }
        QThread::msleep(unsigned(killDelay(random)));
        ASSERT_EQ(::kill(pid_t(a.app.processId()), SIGKILL), 0);
        ASSERT_TRUE(a.app.waitForFinished(10000));
        // The helper stores what it was handed and leaves; then the window starts again.
        std::string stored;
        json completed;
        json title;
        ASSERT_TRUE(restartDevice(a, [&] {
            stored = fileText(a, list);
            if (!id.empty()) {
                completed = databaseValue(a.databaseFile(), QStringLiteral("SELECT completed_at FROM tasks WHERE id = ?"), QString::fromStdString(id));
                title = databaseValue(a.databaseFile(), QStringLiteral("SELECT title FROM tasks WHERE id = ?"), QString::fromStdString(id));
            }
        })) << "round " << round << ": the helper never left, or the window did not start again\n" << logsOfEveryDevice();
        for (const auto& word : typed) EXPECT_EQ(count(stored, word), 1) << "round " << round << ": " << word << " in db.sqlite: " << stored;
        if (kind == Act::tick) {
            EXPECT_FALSE(completed.is_null()) << "round " << round << ": the tick is not in db.sqlite";
        } else if (kind == Act::rename) {
            EXPECT_EQ(title, json(newTitle)) << "round " << round;
        }
        ASSERT_TRUE(until([&] { return command(a, {{"method", "shell"}}, 10000).is_object(); }, 60000)) << logsOfEveryDevice();
        // The next window shows it.
        if (kind == Act::words) {
            const QString window = openList(a, list);
            std::string shown;
            EXPECT_TRUE(until([&] {
                shown = shownText(editor(a));
                return std::all_of(typed.begin(), typed.end(), [&](const std::string& word) { return count(shown, word) == 1; });
            }, 30000)) << "round " << round << ": the next window shows " << shown;
        } else {
            ok(a, {{"method", "replaceRoute"}, {"path", "/inbox"}});
            if (kind == Act::tick) {
                // A completed task has left the Inbox: the list shows without it.
                EXPECT_TRUE(until([&] {
                    const json shown = taskList(a);
                    return shown.value("shown", false) && (shown.value("empty", false) || !shown.value("rows", json::array()).empty()) &&
                           !rowWithId(shown, id);
                }, 30000)) << "round " << round << ": the next window's Inbox " << taskList(a).dump();
            } else {
                EXPECT_TRUE(shownRow(a, id, [&](const json& r) { return r.value("title", std::string()) == newTitle; }))
                    << "round " << round << ": the next window's Inbox " << taskList(a).dump();
            }
        }
    }

    // With the queue drained, the stand-in holds each once too.
    std::string stored;
    std::string server;
    EXPECT_TRUE(until([&] {
        stored = fileText(a, list);
        server = standInText(list);
        return databaseValue(a.databaseFile(), QStringLiteral("SELECT count(*) FROM jobs")) == json(0) && stored == server;
    }, 90000)) << "db.sqlite " << stored << "\nstand-in " << server << "\n" << logsOfEveryDevice();
    for (const auto& word : typed) EXPECT_EQ(count(server, word), 1) << word << " on the stand-in: " << server;
    for (const std::string& id : ticked) {
        Completions completions;
        EXPECT_TRUE(completionReached(id, completions)) << id << ": the tick never reached the stand-in";
        EXPECT_EQ(completions.stored, 1) << id << ": completions the stand-in stored";
        EXPECT_LE(completions.pushed.size(), 1u) << id << ": completions pushed, each under a ULID of its own";
    }
    for (const auto& [id, newTitle] : renamed) {
        std::string last;
        EXPECT_TRUE(until([&, &id = id, &newTitle = newTitle] { return (last = storedTitle(id)) == newTitle; }, 10000)) << id << ": the stand-in's last title " << last;
    }
    std::printf("WindowKilledRightAfterTheUserActs seed %u: window kills %d, words %zu, ticks %zu, renames %zu\n", seed, rounds, typed.size(),
                ticked.size(), renamed.size());
    std::fflush(stdout);
}

// The helper's quick command: Alt+Shift+Space, a title typed, Enter, and the helper killed 0 to
// 50 ms after its window hid (the user's sign that the task is kept), three times by default
// (QUILLANE_CRASH_KILLS): each task is in db.sqlite once at the kill, and once on the stand-in
// after the helpers the window started again drained their queue.
class QuickCommandWhileTheHelperDies : public HelperKilledWhileTheUserActs {
protected:
    QString shownWindowOf(pid_t helper) {
        return xdotool(xvfb_.display(), {"search", "--onlyvisible", "--pid", QString::number(helper)}).section('\n', 0, 0);
    }
};

TEST_F(QuickCommandWhileTheHelperDies, ATaskWhoseWindowHidIsStoredOnce) {
    const unsigned seed = announcedSeed("QuickCommandWhileTheHelperDies");
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killDelay(0, 50);

    Device& a = firstDeviceOfAlice("A");
    std::vector<std::string> titles;
    const int kills = killsAsked(3);
    const auto stored = [&](const std::string& title) {
        return databaseValue(a.databaseFile(), QStringLiteral("SELECT count(*) FROM tasks WHERE title = ?"), QString::fromStdString(title));
    };
    for (int kill = 1; kill <= kills; ++kill) {
        pid_t helper = 0;
        ASSERT_TRUE(until([&] { return (helper = a.helperPid()) != 0; })) << logsOfEveryDevice();
        // The helper grabs the key a moment after it starts: pressed until its window shows.
        QString window;
        ASSERT_TRUE(until([&] {
            xdotool(xvfb_.display(), {"key", "alt+shift+space"});
            return until([&] { return !(window = shownWindowOf(helper)).isEmpty(); }, 3000);
        }, 60000)) << "the hot key showed no quick command\n" << logsOfEveryDevice();
        ASSERT_TRUE(until([&] { return xdotool(xvfb_.display(), {"getwindowfocus"}).trimmed() == window; }, 10000))
            << "the quick command has no keyboard";
        titles.push_back("quick task " + std::to_string(kill));
        type(window, QString::fromStdString(titles.back()));
        keys(window, "Return");
        ASSERT_TRUE(until([&] { return shownWindowOf(helper).isEmpty(); }, 10000)) << "the quick command never hid\n" << logsOfEveryDevice();
        QThread::msleep(unsigned(killDelay(random)));
        QElapsedTimer back;
        ASSERT_NO_FATAL_FAILURE(killTheHelper(a, {&a}, kill, back));
        EXPECT_EQ(stored(titles.back()), json(1)) << "kill " << kill << ": the task whose window hid is not in db.sqlite once";
    }
    EXPECT_TRUE(until([&] { return databaseValue(a.databaseFile(), QStringLiteral("SELECT count(*) FROM jobs")) == json(0); }, 90000))
        << logsOfEveryDevice();
    for (const std::string& title : titles) {
        EXPECT_EQ(stored(title), json(1)) << title << " in db.sqlite";
        const json id = databaseValue(a.databaseFile(), QStringLiteral("SELECT id FROM tasks WHERE title = ?"), QString::fromStdString(title));
        ASSERT_TRUE(id.is_string()) << title;
        // The stand-in's store: a job sent again after a kill is taken once.
        int created = 0;
        EXPECT_TRUE(until([&] {
            created = 0;
            const json rows = databaseRows(QDir(server_.dataDir()).filePath(QStringLiteral("devserver.sqlite")),
                                           QStringLiteral("SELECT payload FROM events WHERE resource = ?"), QString::fromStdString(id.get<std::string>()));
            for (const auto& row : rows)
                if (kit::parseJsonOrDiscarded(row[0].get<std::string>()).contains("taskCreated")) ++created;
            return created > 0;
        }, 30000)) << title << " never reached the stand-in";
        EXPECT_EQ(created, 1) << title << " on the stand-in";
    }
    std::printf("QuickCommandWhileTheHelperDies seed %u: kills %d, tasks %zu\n", seed, kills, titles.size());
    std::fflush(stdout);
}

TEST_F(InboxRowsWhileTheHelperDies, OneWindowKeepsEveryTickAndName) { run(1); }

TEST_F(InboxRowsWhileTheHelperDies, TwoWindowsLiveAndKeepEveryTickAndNameOnce) { run(2); }

TEST_F(ListBodyTypedWhileTheHelperDies, OneWindowKeepsEveryWordItShowed) { run(1); }

TEST_F(ListBodyTypedWhileTheHelperDies, TwoWindowsOnTheListLiveAndKeepEveryWordOnce) { run(2); }

// Keys typed at the end of the last line of a list of 10,000 task lines (synced from the
// stand-in), real XTest keys into its editor. The keys behind the first one's push are stored as
// changes appended to the body's row rather than as the whole body again. Once the file holds
// every key, the helper is killed with SIGKILL and its window at once, so that no window hands a
// key on again: the next window shows every key at the end of that line, and with the queue
// drained db.sqlite and the stand-in hold each of them once.
class LongListTypedWhileTheHelperDies : public HelperKilledWhileTheUserActs {
protected:
    static std::string lastLineOf(const std::string& text) {
        const std::string trimmed = text.ends_with('\n') ? text.substr(0, text.size() - 1) : text;
        const std::size_t at = trimmed.rfind('\n');
        return at == std::string::npos ? trimmed : trimmed.substr(at + 1);
    }
};

TEST_F(LongListTypedWhileTheHelperDies, KeysAtItsLastLineAreAllInTheBodyAfterTheHelperAndTheWindowWereKilled) {
    constexpr int kLines = 10'000;
    const auto seeded = server_.seedList(QStringLiteral("alice@example.com"), kLines);
    ASSERT_TRUE(seeded) << server_.errorString().toStdString();
    const std::string list = seeded->value("listId", std::string());
    Device& a = nextDevice("A", QStringLiteral("alice@example.com"));
    std::string before;
    ASSERT_TRUE(until([&] { return count(before = fileText(a, list), "\n") >= kLines; }, 180000))
        << "the file holds " << count(before, "\n") << " lines of the list\n" << logsOfEveryDevice();
    const std::string lastBefore = lastLineOf(before);
    ASSERT_FALSE(lastBefore.empty());

    const QString window = openList(a, list);
    // The last line brought into view with Page Down, a click on its title, End.
    const QRect lines = rectOf(ok(a, {{"method", "controlRect"}, {"name", "ZynDocumentEditorView"}}));
    const auto inView = [&](const json& line) {
        return line.value("shown", false) && line.value("y", -1) > lines.top() + 20 && line.value("y", -1) < lines.bottom() - 20;
    };
    json last;
    for (int pages = 0; pages < 100 && !inView(last = command(a, {{"method", "editorLineRect"}, {"index", kLines - 1}})); ++pages)
        keys(window, QStringLiteral("Next ").repeated(10).trimmed());
    ASSERT_TRUE(inView(last)) << last.dump() << " in " << lines.y() << "+" << lines.height() << inputTrace(a);
    const json box = last.value("checkbox", json());
    ASSERT_TRUE(box.is_object()) << last.dump();
    clickAt(QPoint(box.value("x", 0) + 30, box.value("y", 0)));
    keys(window, "End");
    json shown;
    ASSERT_TRUE(until([&] {
        shown = editor(a);
        const json selection = shown.value("selection", json());
        return shown.value("focused", false) && shown.value("lines", json::array()).size() == std::size_t(kLines) && selection.is_object() &&
               selection.value("base", json()) == json::array({kLines - 1, int(lastBefore.size())});
    }, 120000)) << "the editor " << shown.value("lines", json::array()).size() << " lines, selection " << shown.value("selection", json()).dump()
                << inputTrace(a);
    const std::string typed = "qzjxkv";
    type(window, QString::fromStdString(typed));
    ASSERT_TRUE(until([&] { return lastLineOf(shownText(shown = editor(a))) == lastBefore + typed; }, 30000))
        << "the editor's last line " << lastLineOf(shownText(shown)) << inputTrace(a);
    // Every key stored, then the helper and the window killed at once.
    std::string stored;
    int appended = 0;
    ASSERT_TRUE(until([&] {
        appended = appendedChangesOf(a.databaseFile(), list);
        return lastLineOf(stored = fileText(a, list)) == lastBefore + typed;
    }, 30000)) << "db.sqlite's last line " << lastLineOf(stored) << "\n" << logsOfEveryDevice();
    const pid_t helper = a.helperPid();
    ASSERT_GT(helper, 0);
    ASSERT_EQ(::kill(helper, SIGKILL), 0);
    ASSERT_EQ(::kill(pid_t(a.app.processId()), SIGKILL), 0);
    ASSERT_TRUE(wait_for_exit(helper, 10000));
    ASSERT_TRUE(a.app.waitForFinished(10000));
    ASSERT_TRUE(restartDevice(a, [&] { stored = fileText(a, list); })) << logsOfEveryDevice();
    EXPECT_EQ(lastLineOf(stored), lastBefore + typed) << "after the kill db.sqlite's last line";
    ASSERT_TRUE(until([&] { return command(a, {{"method", "shell"}}, 10000).is_object(); }, 60000)) << logsOfEveryDevice();
    openList(a, list);
    EXPECT_TRUE(until([&] {
        shown = editor(a);
        return shown.value("lines", json::array()).size() == std::size_t(kLines) && lastLineOf(shownText(shown)) == lastBefore + typed;
    }, 120000)) << "the next window's last line " << lastLineOf(shownText(shown));

    std::string server;
    EXPECT_TRUE(until([&] {
        stored = fileText(a, list);
        server = standInText(list);
        return databaseValue(a.databaseFile(), QStringLiteral("SELECT count(*) FROM jobs")) == json(0) && stored == server;
    }, 90000)) << "db.sqlite's last line " << lastLineOf(stored) << "\nthe stand-in's " << lastLineOf(server) << "\n" << logsOfEveryDevice();
    EXPECT_EQ(count(stored, typed), 1) << "db.sqlite's last line " << lastLineOf(stored);
    EXPECT_EQ(count(server, typed), 1) << "the stand-in's last line " << lastLineOf(server);
    EXPECT_EQ(appendedChangesOf(a.databaseFile(), list), 0) << "the drained body's row was not written whole";
    std::printf("LongListTypedWhileTheHelperDies: changes appended to the row when the helper was killed %d\n", appended);
    std::fflush(stdout);
    RecordProperty("appendedAtTheKill", appended);
}

}  // namespace
}  // namespace quillane::host
