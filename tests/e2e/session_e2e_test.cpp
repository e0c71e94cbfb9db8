// A signed-in session across the real processes: each device a staged quillane window with its
// own zynhelper, data and runtime folders, against the stand-in on 127.0.0.1 and a private
// session bus with a notification-server stand-in. The window's probe drives the sign-in, the
// sign-out, the developer window's flags and the reminders; the tests read the helper's log,
// the stand-in's socket and REST records, the device's db.sqlite and its stored files.
#include "kit/json/json_parse.h"
#include "tests/e2e/device_rig.h"

#include "ui/quillane/business_logic/notifications/testing/keyring_daemon.h"
#include "ui/quillane/business_logic/notifications/testing/notification_server_stand_in.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace quillane::host {
namespace {

using namespace e2e;

const QStringList kFlagKeys = {"taskListWidget",        "openTasksOnTap", "inAppTutorial", "experimentalZynpowers", "meetingSummaries",
                               "difflessDeltas",        "shareListLinkSetting", "enableSystemFontScaling"};

class SessionAcrossProcesses : public LoggingStandInDevices {
protected:
    void SetUp() override {
        desktop_ = std::make_unique<quillane::testing::NotificationDesktop>();
        ASSERT_TRUE(desktop_->ok()) << "no dbus-daemon, or the notification server did not register";
        LoggingStandInDevices::SetUp();
    }
    void TearDown() override {
        LoggingStandInDevices::TearDown();
        desktop_.reset();
    }

    static QString wholeLog(const Device& device) { return device.wholeLog(); }
    // How many log records hold the message `text` ("<logger> > INFO: <text>", maybe coloured).
    static int logged(const Device& device, const QString& text) {
        const QString record = QStringLiteral("INFO: ") + text;
        int found = 0;
        for (const QString& line : wholeLog(device).split('\n'))
            if (line.contains(record) && (line.endsWith(record) || line.endsWith(record + QStringLiteral("\x1b[0m")))) ++found;
        return found;
    }
    // Waits (serving the notification bus meanwhile) until the log has `count` lines of `text`.
    bool loggedAtLeast(const Device& device, const QString& text, int count, int timeoutMs = 60000) {
        return until([&] { return logged(device, text) >= count; }, timeoutMs);
    }
    // The first positions of the texts in the log, in the order given (-1 for one not found).
    static std::vector<qsizetype> positions(const Device& device, const QStringList& texts) {
        const QString log = wholeLog(device);
        std::vector<qsizetype> found;
        for (const QString& text : texts) found.push_back(log.indexOf(QStringLiteral("INFO: ") + text));
        return found;
    }

    // The stand-in's socket log of the user: each entry as "join <topic kind>" or
    // "push <topic kind> <event>", the user's id taken off the topic.
    std::vector<std::string> socketLog(const std::string& userId) {
        std::vector<std::string> entries;
        const json log = server_.control("socket-log").json();
        for (const auto& entry : log["entries"]) {
            if (entry.value("user", json()) != json(userId)) continue;
            std::string topic = entry.value("topic", std::string());
            if (const auto colon = topic.find(':'); colon != std::string::npos) {
                if (topic.substr(colon + 1) != userId) continue;
                topic = topic.substr(0, colon);
            }
            const std::string kind = entry.value("kind", std::string());
            entries.push_back(kind == "join" ? "join " + topic : "push " + topic + " " + entry.value("event", std::string()));
        }
        return entries;
    }

    // The stored flags: [key, value, set_by_user] in key order.
    static json flags(const Device& device) {
        return databaseRows(device.databaseFile(), QStringLiteral("SELECT key, value, set_by_user FROM feature_flags ORDER BY key"));
    }
    // The device's stored JSON file of the data folder, null when absent or unreadable.
    static json storedFile(const Device& device, const QString& name) {
        QFile file(device.dataFile(name));
        if (!file.open(QIODevice::ReadOnly)) return nullptr;
        return kit::parseJsonOrDiscarded(file.readAll().toStdString());
    }
    // The analytics events the stand-in received by name.
    int tracked(const std::string& name) {
        int found = 0;
        const json requests = server_.control("requests").json();
        for (const auto& request : requests["requests"]) {
            if (request.value("path", std::string()) != "/analytics/track") continue;
            const json& sent = request["body"];
            const json body = sent.is_string() ? kit::parseJsonOrDiscarded(sent.get<std::string>()) : sent;
            if (body.is_object() && body.value("event", std::string()) == name) ++found;
        }
        return found;
    }
    // Waits out the catch-up's throttle window (3 s), so that the next connection catches up.
    void pastTheCatchUpThrottle() { until([] { return false; }, 3500); }
    // A moment `seconds` from now as the probe's JSON texts carry it.
    static std::string isoIn(int seconds) {
        return QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODateWithMs).toStdString();
    }

    // The desktop's notification server on the bus the windows and helpers use.
    std::unique_ptr<quillane::testing::NotificationDesktop> desktop_;
};

// The position of the first entry equal to `entry` at or after `from`, or -1.
long indexOf(const std::vector<std::string>& entries, const std::string& entry, long from = 0) {
    for (long i = from; i < long(entries.size()); ++i)
        if (entries[size_t(i)] == entry) return i;
    return -1;
}

// The entries among `wanted`, in the log's order, each once (its first time).
std::vector<std::string> firstOf(const std::vector<std::string>& entries, const std::vector<std::string>& wanted) {
    std::vector<std::string> seen;
    for (const auto& e : entries)
        if (std::find(wanted.begin(), wanted.end(), e) != wanted.end() && std::find(seen.begin(), seen.end(), e) == seen.end()) seen.push_back(e);
    return seen;
}

const std::vector<std::string> kJoins = {"join monitor",  "join account", "join attachments",   "join boxes",        "join lists",
                                         "join sidebar",  "join tasks",   "join teams",         "join updates",      "join collaborators",
                                         "join integrations", "join delta-documents"};
const std::vector<std::string> kRequests = {"push account RequestAccountEvents", "push attachments RequestAttachmentsEvents",
                                            "push boxes RequestBoxesEvents",     "push lists RequestListsEvents",
                                            "push sidebar RequestSidebarEvents", "push tasks RequestTasksEvents",
                                            "push teams RequestTeamsEvents",     "push updates RequestUpdatesEvents",
                                            "push collaborators RequestUpdates"};

TEST_F(SessionAcrossProcesses, ANewUserSignsInAndTheHelperCatchesUpInOrder) {
    // The remote configuration switches on every other flag.
    json entries = json::object();
    for (int i = 0; i < kFlagKeys.size(); ++i) entries[kFlagKeys[i].toStdString()] = i % 2 == 0;
    ASSERT_EQ(server_.control("remote-config", {{"entries", entries}}).status, 200);
    ASSERT_EQ(server_.control("socket-log", {{"clear", true}}).status, 200);

    Device& device = firstDevice("new", "new@example.com");
    const std::string userId = userIdOf("new@example.com");
    ASSERT_TRUE(loggedAtLeast(device, "Synced with server", 1)) << wholeLog(device).right(4000).toStdString();
    const auto steps = positions(device, {"Joining channels...", "Join channels completed.", "Syncing with server", "Synced with server"});
    EXPECT_TRUE(std::all_of(steps.begin(), steps.end(), [](qsizetype p) { return p >= 0; }));
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end())) << steps[0] << " " << steps[1] << " " << steps[2] << " " << steps[3];

    // The monitor first, then the domains' channels and their missing events in the catch-up's
    // orders, the requests after the last join.
    const auto log = socketLog(userId);
    EXPECT_EQ(firstOf(log, kJoins), kJoins);
    EXPECT_EQ(firstOf(log, kRequests), kRequests);
    EXPECT_LT(indexOf(log, kJoins.back()), indexOf(log, kRequests.front()));

    // Eight flags with the remote values, none set by hand; the inbox row.
    json expected = json::array();
    QStringList sorted = kFlagKeys;
    sorted.sort();
    for (const QString& key : sorted) expected.push_back(json::array({key.toStdString(), entries[key.toStdString()].get<bool>() ? 1 : 0, 0}));
    EXPECT_EQ(flags(device), expected);
    EXPECT_EQ(databaseValue(device.databaseFile(), "SELECT count(*) FROM boxes WHERE id = 'inbox'"), json(1));
    // The user's own row: the name given at sign-up and the address signed in with.
    EXPECT_EQ(databaseRows(device.databaseFile(), "SELECT email, first_name FROM users WHERE id = ?1", QString::fromStdString(userId)),
              json::array({json::array({"new@example.com", "E2E"})}));
    // The integrations channel's join refreshed the catalogue: the stand-in offers each user one.
    EXPECT_TRUE(until([&] { return databaseValue(device.databaseFile(), "SELECT count(*) FROM integrations") == json(1); }));
    // The user's set-up verified the messenger identity, which fetched and kept the hash.
    EXPECT_TRUE(until([&] { return storedFile(device, "preferences.json").contains("intercomUserHash"); }))
        << storedFile(device, "preferences.json").dump();

    // The user turns a remotely-off flag on by hand. The socket drops and the stand-in refuses
    // to reconnect for a while; a task made meanwhile waits in the job queue.
    ok(device, {{"method", "setFeatureFlag"}, {"key", "openTasksOnTap"}, {"value", true}});
    pastTheCatchUpThrottle();
    ASSERT_EQ(server_.control("refuse-connects", {{"count", 1000000}}).status, 200);
    ASSERT_EQ(server_.control("drop", {{"userId", userId}}).status, 200);
    const json created = ok(device, {{"method", "createTask"}, {"title", "Queued while away"}});
    const std::string taskId = created.value("taskId", std::string());
    ASSERT_TRUE(until([&] { return databaseValue(device.databaseFile(), "SELECT count(*) FROM jobs").get<int>() > 0; }));
    ASSERT_EQ(server_.control("socket-log", {{"clear", true}}).status, 200);
    ASSERT_EQ(server_.control("reset").status, 200);

    // The next connection refreshes the flags, catches up, and only then sends the task.
    ASSERT_TRUE(loggedAtLeast(device, "Synced with server", 2, 90000)) << wholeLog(device).right(4000).toStdString();
    ASSERT_TRUE(until([&] { return indexOf(socketLog(userId), "push tasks TaskEvent") >= 0; }));
    const auto again = socketLog(userId);
    const long sent = indexOf(again, "push tasks TaskEvent");
    EXPECT_GT(sent, indexOf(again, kRequests.back())) << ::testing::PrintToString(again);
    EXPECT_GT(sent, indexOf(again, kRequests.front())) << ::testing::PrintToString(again);
    EXPECT_EQ(std::count(again.begin(), again.end(), "push tasks TaskEvent"), 1);
    EXPECT_EQ(databaseValue(device.databaseFile(), "SELECT count(*) FROM tasks WHERE id = ?1", QString::fromStdString(taskId)), json(1));

    // The hand-set flag kept its value through the refresh; the others still read remotely.
    for (auto& row : expected)
        if (row[0] == "openTasksOnTap") row = json::array({"openTasksOnTap", 1, 1});
    EXPECT_EQ(flags(device), expected);
}

TEST_F(SessionAcrossProcesses, SigningOutWipesTheLocalDataButTheFlags) {
    Device& device = firstDevice("out", "out@example.com");
    ASSERT_TRUE(loggedAtLeast(device, "Synced with server", 1));
    // Something in each store the sign-out must wipe: the sidebar, the small app stores, a pending
    // link, a reminder.
    ok(device, {{"method", "createSidebarGroup"}, {"groupId", "d6f1f9a4-5a57-4ad0-8d43-5a0c8b1c7e11"}, {"title", "Work"}});
    ok(device, {{"method", "createTask"}, {"title", "Kept until the sign-out"}});
    ok(device, {{"method", "setLoginLink"}, {"link", "http://127.0.0.1/__/auth/action?code=unused"}});
    // The reminder is a task's: the window keeps the pending notifications in step with the tasks'
    // reminders, so a bare one would rightly be replaced before the sign-out.
    const json later = ok(device, {{"method", "createTask"}, {"title", "Later"},
                                   {"due", {{"dateWithTime", isoIn(3600)}, {"runtimeType", "dateWithTime"}}}});
    ok(device, {{"method", "scheduleReminder"}, {"taskId", later.value("taskId", std::string())}});
    ok(device, {{"method", "fillAppPreferences"}, {"messengerHash", "hash-of-out"}});
    // The review's and the messenger's keys, the sidebar's, the cover-image setting and the dialogs
    // not to show again go with the sign-out; the views' orderings are set back to their defaults,
    // which the settings write anew.
    const std::vector<const char*> keys{"sidebar", "inAppReview.lastReviewRequestedTime", "intercomUserHash", "show_cover_image",
                                        "do_not_show_again_dialogs"};
    const std::map<std::string, std::string> chosen{{"today_ordering_option", "\"groupByLabel\""},
                                                    {"inbox_ordering_option", "\"sortByAlphabetical\""},
                                                    {"all_tasks_ordering_option", "\"groupByList\""}};
    ASSERT_TRUE(until([&] {
        const json stored = storedFile(device, "preferences.json");
        if (!stored.is_object()) return false;
        for (const auto& [key, value] : chosen)
            if (stored.value(key, json()) != value) return false;
        return std::all_of(keys.begin(), keys.end(), [&](const char* key) { return stored.contains(key); });
    })) << storedFile(device, "preferences.json").dump();
    ASSERT_NE(storedFile(device, "secrets.json").dump().find("unused"), std::string::npos);
    // The window schedules the reminder after a quiet half second, through the helper.
    ASSERT_TRUE(until([&] { return storedFile(device, "notifications.json").dump().find("Later") != std::string::npos; }))
        << storedFile(device, "notifications.json").dump();
    ASSERT_EQ(server_.control("requests", {{"clear", true}}).status, 200);

    ok(device, {{"method", "logout"}});
    ASSERT_TRUE(saw(device, "SIGN-IN app-state unauthenticated"));
    EXPECT_TRUE(until([&] { return tracked("Logout") == 1; }));

    // Every table empty but the flags; the stores' keys gone. The sign-out's steps write their stores
    // one after another, so the wait is for all of them before each is checked on its own.
    const std::map<std::string, std::string> defaults{{"today_ordering_option", "\"groupByDueDate\""},
                                                      {"inbox_ordering_option", "\"none\""},
                                                      {"all_tasks_ordering_option", "\"none\""}};
    const auto filledTables = [&] {
        json filled = json::array();
        for (const auto& table : databaseRows(device.databaseFile(), "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")) {
            const QString name = QString::fromStdString(table[0].get<std::string>());
            if (databaseValue(device.databaseFile(), QStringLiteral("SELECT count(*) FROM \"%1\"").arg(name)) != json(0)) filled.push_back(name.toStdString());
        }
        return filled;
    };
    const auto wiped = [&] {
        const json stored = storedFile(device, "preferences.json");
        if (!stored.is_object()) return false;
        for (const char* key : keys)
            if (stored.contains(key)) return false;
        for (const auto& [key, value] : defaults)
            if (stored.value(key, json()) != value) return false;
        return storedFile(device, "secrets.json").dump().find("unused") == std::string::npos &&
               storedFile(device, "notifications.json").dump().find("Later") == std::string::npos &&
               filledTables() == json::array({"feature_flags"});
    };
    EXPECT_TRUE(until(wiped)) << logsOfEveryDevice();
    EXPECT_EQ(filledTables(), json::array({"feature_flags"}));
    EXPECT_EQ(databaseValue(device.databaseFile(), "SELECT count(*) FROM feature_flags"), json(8));
    const json preferences = storedFile(device, "preferences.json");
    for (const char* key : keys) EXPECT_FALSE(preferences.is_object() && preferences.contains(key)) << key << " in " << preferences.dump();
    for (const auto& [key, value] : defaults) EXPECT_EQ(preferences.value(key, json()), value) << key << " in " << preferences.dump();
    EXPECT_EQ(storedFile(device, "secrets.json").dump().find("unused"), std::string::npos);
    EXPECT_EQ(storedFile(device, "notifications.json").dump().find("Later"), std::string::npos);
    // What the sign-out leaves in the preferences, and nothing else: it clears the whole store, and
    // then the settings' own clearing writes its reset values: the three orderings at their
    // defaults (not the user's choices), the country and the platform empty. The cover-image
    // setting and the dialog list are not among them, so they read their defaults again.
    const json left = json::object({{"country", ""},
                                    {"platform", ""},
                                    {"inbox_ordering_option", "\"none\""},
                                    {"today_ordering_option", "\"groupByDueDate\""},
                                    {"all_tasks_ordering_option", "\"none\""}});
    const auto byKey = [](const json& object) {
        std::map<std::string, json> entries;
        if (object.is_object())
            for (const auto& [key, value] : object.items()) entries[key] = value;
        return entries;
    };
    EXPECT_EQ(byKey(preferences), byKey(left)) << preferences.dump();
    // The window's own copy follows: its views read the defaults.
    json read = ok(device, {{"method", "orderingOptions"}});
    read.erase("id");
    read.erase("ok");
    EXPECT_EQ(read, json({{"inbox", "none"}, {"today", "groupByDueDate"}, {"allTasks", "none"}}));
    // Still exactly one "Logout" a while later.
    until([] { return false; }, 2000);
    EXPECT_EQ(tracked("Logout"), 1);
}

// The same session with a Secret Service on the bus: gnome-keyring's, unlocked, running before
// the helper starts.
class SessionWithAKeyring : public SessionAcrossProcesses {
protected:
    void SetUp() override {
        SessionAcrossProcesses::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        keyring_ = std::make_unique<quillane::testing::KeyringDaemon>(desktop_->bus.address());
        ASSERT_TRUE(keyring_->started()) << "gnome-keyring-daemon must be installed (scripts/install-deps)";
        reader_ = desktop_->bus.connect(QStringLiteral("keyring-reader"));
        ASSERT_TRUE(until([&] { return quillane::testing::KeyringDaemon::ready(reader_); }, 10000)) << "the keyring never got ready: " << keyring_->output().toStdString();
    }
    void TearDown() override {
        SessionAcrossProcesses::TearDown();
        keyring_.reset();
    }
    // The stored sign-in as the keyring holds it, and how many items hold it.
    std::optional<QString> storedSignIn() { return quillane::testing::KeyringDaemon::secretOf(reader_, kSignInKey); }
    int signInItems() { return quillane::testing::KeyringDaemon::itemsFor(reader_, kSignInKey); }
    // The helper's fallback file of secrets, empty when it has none.
    static QByteArray fallbackFile(const Device& device) {
        QFile file(device.dataFile(QStringLiteral("secrets.json")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static inline const QString kSignInKey = QStringLiteral("identity.session");
    std::unique_ptr<quillane::testing::KeyringDaemon> keyring_;
    QDBusConnection reader_{QString()};
};

TEST_F(SessionWithAKeyring, TheSignInLivesInTheKeyringThroughAHelperRestartAndGoesAtTheSignOut) {
    Device& device = firstDevice("keyring", "keyring@example.com");
    ASSERT_TRUE(loggedAtLeast(device, "Synced with server", 1)) << wholeLog(device).right(4000).toStdString();
    const std::string userId = userIdOf("keyring@example.com");

    // One item in the keyring holds the ID token the stand-in issued, for this user; the fallback
    // file has neither the key nor the token, and the keyring's files on disk not the token.
    const std::optional<QString> stored = storedSignIn();
    ASSERT_TRUE(stored) << "no sign-in in the keyring";
    const json session = kit::parseJsonOrDiscarded(stored->toStdString());
    ASSERT_TRUE(session.is_object()) << stored->toStdString();
    EXPECT_EQ(session.value("userId", std::string()), userId);
    const std::string token = session.value("token", std::string());
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(signInItems(), 1);
    EXPECT_FALSE(fallbackFile(device).contains(kSignInKey.toUtf8())) << fallbackFile(device).toStdString();
    EXPECT_FALSE(fallbackFile(device).contains(token.c_str()));
    EXPECT_FALSE(keyring_->storedBytes().contains(token.c_str())) << "the keyring on disk holds the token in clear";

    // A new start of the window and its helper, without a sign-in link: signed in again from the
    // keyring, which still holds the one item.
    ASSERT_TRUE(restartDevice(device));
    EXPECT_TRUE(signedIn(device));
    EXPECT_EQ(storedSignIn(), stored);
    EXPECT_EQ(signInItems(), 1);
    EXPECT_FALSE(fallbackFile(device).contains(kSignInKey.toUtf8()));

    // The sign-out removes it from the keyring, and nothing comes back in the file.
    ok(device, {{"method", "logout"}});
    ASSERT_TRUE(saw(device, "SIGN-IN app-state unauthenticated"));
    EXPECT_TRUE(until([&] { return signInItems() == 0; })) << "the sign-in stayed in the keyring";
    EXPECT_EQ(storedSignIn(), std::nullopt);
    EXPECT_FALSE(fallbackFile(device).contains(kSignInKey.toUtf8()));
    EXPECT_FALSE(fallbackFile(device).contains(token.c_str()));
}

TEST_F(SessionAcrossProcesses, RefusalsAreReportedAndTheConnectionGoesOn) {
    // The source apps fail with 500 through the first catch-up.
    ASSERT_EQ(server_.control("rest-fault", {{"path", "/source_apps"}, {"status", 500}, {"message", "down"}, {"count", 1000}}).status, 200);
    Device& device = firstDevice("refused", "member@example.com");
    const std::string userId = userIdOf("member@example.com");
    const json sourceApps = json::array({"sync with server", "SyncAllSourceAppsUseCase"});
    ASSERT_TRUE(loggedAtLeast(device, "Synced with server", 1)) << wholeLog(device).right(4000).toStdString();
    EXPECT_TRUE(until([&] { return reports(device, sourceApps) >= 1; })) << wholeLog(device).right(4000).toStdString();
    ASSERT_EQ(server_.control("reset").status, 200);

    // The allow-list: an address outside it is refused as such, one on it gets its link.
    ASSERT_EQ(server_.control("allow-list", {{"emails", {"member@example.com", "friend@example.com"}}}).status, 200);
    EXPECT_EQ(ok(device, {{"method", "sendSignInLink"}, {"email", "outsider@example.com"}})["failure"], "UserNotOnAllowedListException");
    EXPECT_EQ(ok(device, {{"method", "sendSignInLink"}, {"email", "friend@example.com"}})["failure"], json());

    // An empty required version is no announcement: nothing reported, on the update nor on the
    // next connection's join.
    const json requiredVersion = json::array({"monitor", "required version"});
    ASSERT_EQ(server_.control("monitor", {{"app_required_version", ""}, {"maintenance_mode", false}}).status, 200);
    pastTheCatchUpThrottle();
    ASSERT_EQ(server_.control("drop", {{"userId", userId}}).status, 200);
    ASSERT_TRUE(loggedAtLeast(device, "Synced with server", 2, 90000));
    EXPECT_EQ(reports(device, requiredVersion), 0);

    // "garbage" is reported on the update, and again read on the next connection, which goes on.
    ASSERT_EQ(server_.control("monitor", {{"app_required_version", "garbage"}, {"maintenance_mode", false}}).status, 200);
    EXPECT_TRUE(until([&] { return reports(device, requiredVersion) >= 1; })) << wholeLog(device).right(4000).toStdString();
    // A new start of the helper reads it as its connection starts, reports it and goes on.
    ASSERT_TRUE(restartDevice(device));
    EXPECT_TRUE(loggedAtLeast(device, "Synced with server", 1, 90000)) << wholeLog(device).right(4000).toStdString();
    EXPECT_TRUE(saw(device, "SIGN-IN authenticated-state 1"));
    EXPECT_TRUE(until([&] { return reports(device, requiredVersion) >= 2; })) << wholeLog(device).right(4000).toStdString();
    ASSERT_EQ(server_.control("socket-log", {{"clear", true}}).status, 200);
    ok(device, {{"method", "createTask"}, {"title", "After the garbage"}});
    EXPECT_TRUE(until([&] { return indexOf(socketLog(userId), "push tasks TaskEvent") >= 0; }));
}

TEST_F(SessionAcrossProcesses, AReminderNotifiesAtTheDueAndOpensItsTask) {
    Device& device = firstDevice("reminders", "reminded@example.com");
    ASSERT_TRUE(loggedAtLeast(device, "Synced with server", 1));
    ok(device, {{"method", "watchNotificationLinks"}});

    // A timed due some seconds ahead: the window schedules the task's reminder at the due,
    // through the helper, which keeps it pending until then.
    const std::string due = isoIn(12);
    const json created = ok(device, {{"method", "createTask"}, {"title", "Water the plants"}, {"due", {{"dateWithTime", due}, {"runtimeType", "dateWithTime"}}}});
    const std::string taskId = created.value("taskId", std::string());
    json pending;
    ASSERT_TRUE(until([&] {
        const json stored = storedFile(device, "notifications.json");
        if (!stored.is_object() || !stored.value("notifications.pending", json()).is_string()) return false;
        pending = json::parse(stored["notifications.pending"].get<std::string>(), nullptr, false);
        return pending.is_array() && !pending.empty();
    })) << storedFile(device, "notifications.json").dump();
    ASSERT_EQ(pending.size(), 1u) << pending.dump();
    EXPECT_EQ(pending[0].value("title", std::string()), "Water the plants");
    const QDateTime notifyAt = QDateTime::fromMSecsSinceEpoch(pending[0].value("notifyAt", std::int64_t(0)) / 1000, Qt::UTC);
    EXPECT_EQ(notifyAt, QDateTime::fromString(QString::fromStdString(due), Qt::ISODateWithMs)) << pending.dump();
    EXPECT_TRUE(desktop_->server.notified.empty());

    ASSERT_TRUE(until([&] { return !desktop_->server.notified.empty(); }, 30000)) << wholeLog(device).right(4000).toStdString();
    const QDateTime shownAt = QDateTime::currentDateTimeUtc();
    EXPECT_GE(shownAt.addMSecs(300), notifyAt);
    ASSERT_EQ(desktop_->server.notified.size(), 1u);
    const auto shown = desktop_->server.notified.front();
    EXPECT_EQ(shown.summary, QStringLiteral("Water the plants"));
    EXPECT_TRUE(shown.actions.contains(QStringLiteral("default")));

    // Opened: the window hears the task's path.
    desktop_->server.invokeAction(shown.id, QStringLiteral("default"));
    const auto opened = waitLine(device, [&](const QString& line) {
        return probeJson(line).is_object() && probeJson(line).value("notificationLink", std::string()) == "/tasks/" + taskId;
    });
    EXPECT_TRUE(opened.has_value());

    // A moment already past is refused.
    const json past = command(device, {{"method", "scheduleNotification"}, {"data", {{"title", "Too late"}, {"body", ""}, {"notifyAt", isoIn(-60)}}}});
    EXPECT_NE(past.value("error", std::string()).find("Cannot schedule a notification in the past."), std::string::npos) << past.dump();
    EXPECT_EQ(desktop_->server.notified.size(), 1u);
}

}  // namespace
}  // namespace quillane::host
