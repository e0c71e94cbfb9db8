// A task's conversation across the real processes: each user's staged quillane window signs in
// through its own staged zynhelper against the stand-in, and the probe's chat commands drive the
// window's message use cases and watches.
#include "kit/json/json_parse.h"
#include "tests/e2e/device_rig.h"
#include "tests/support/pulse_daemon.h"
#include "ui/quillane/business_logic/messages/wave_file.h"
#include "ui/quillane/utils/ulid.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QPoint>
#include <QThread>

#include <optional>

namespace quillane::host {
namespace {

using namespace e2e;

class ChatAcrossProcesses : public StandInDevices {
protected:

    // Waits for a conversation line of `taskId` whose message list satisfies `holds`.
    std::optional<json> chat(Device& device, const std::string& taskId, const std::function<bool(const json&)>& holds) {
        const auto line = waitLine(device, [&](const QString& l) {
            const json w = probeJson(l);
            return w.is_object() && w.value("chat", json()) == json(taskId) && w.contains("messages") && holds(w["messages"]);
        });
        if (!line) return std::nullopt;
        return probeJson(*line)["messages"];
    }
    // Waits for an unread-count line in which `taskId` has `count`.
    bool unread(Device& device, const std::string& taskId, int count) {
        return waitLine(device, [&](const QString& l) {
                   const json w = probeJson(l);
                   return w.is_object() && w.contains("unread") && w["unread"].is_object() && w["unread"].value(taskId, -1) == count;
               })
            .has_value();
    }
    // The message of that id in a list, or an empty object.
    static json messageOf(const json& messages, const std::string& id) {
        for (const auto& m : messages) {
            if (m.value("id", std::string()) == id) return m;
        }
        return json::object();
    }
    // Alice's device "A", Bob's device, and Alice's task "Talk it over" shared with Bob, once it is
    // on his device; none (and a failure) when it does not arrive.
    struct SharedTask {
        Device& alice;
        Device& bob;
        std::string taskId;
    };
    std::optional<SharedTask> taskSharedWithBob() {
        const auto bobToken = server_.mintToken("bob@example.com");
        if (!bobToken) {
            ADD_FAILURE() << "no token for Bob";
            return std::nullopt;
        }
        const std::string bob = bobToken->userId.toStdString();
        Device& a = firstDeviceOfAlice("A");
        Device& b = nextDevice("Bob", "bob@example.com");
        const std::string t = newId();
        if (ok(a, {{"method", "createTask"}, {"title", "Talk it over"}, {"taskId", t}}).value("taskId", std::string()) != t) {
            ADD_FAILURE() << "the task was not made";
            return std::nullopt;
        }
        ok(a, {{"method", "sendEvent"}, {"event", {{"id", t}, {"userUuid", bob}, {"runtimeType", "individualAccessGranted"}}}});
        if (!until([&] { return databaseValue(b.databaseFile(), "SELECT count(*) FROM tasks WHERE id = ?", QString::fromStdString(t)) == json(1); })) {
            ADD_FAILURE() << "the task never reached Bob's device: " << b.log().toStdString();
            return std::nullopt;
        }
        return SharedTask{a, b, t};
    }
    json control(Device& device, const std::string& name) { return ok(device, {{"method", "controlRect"}, {"name", name}}); }
    // The conversation's rows of a device's open details.
    json rows(Device& device) { return control(device, "taskDetailsMessages").value("rows", json::array()); }
    bool hasRow(Device& device, const std::string& prefix) {
        for (const auto& row : rows(device))
            if (row.get<std::string>().rfind(prefix, 0) == 0) return true;
        return false;
    }
    void key(const QString& name) { xdotool(xvfb_.display(), {"key", name}); }
    // The window's open menus once `count` show (the probe's screen answer).
    json openMenus(Device& device, std::size_t count) {
        json menus;
        until([&] {
            menus = ok(device, {{"method", "screen"}})["menus"];
            return menus.size() == count;
        }, 5000);
        return menus;
    }
    // Both themes' pictures of a window, raised first.
    void shots(Device& device, const QString& window, const std::string& name) {
        xdotool(xvfb_.display(), {"windowraise", window});
        grab(device, QString::fromStdString(name + "-light"));
        if (qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) return;
        ok(device, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        QThread::msleep(800);
        grab(device, QString::fromStdString(name + "-dark"));
        ok(device, json{{"method", "changeAccountSettings"}, {"appearance", "light"}});
        QThread::msleep(800);
    }
    // The stand-in's pushes on every topic, in the order it received them: each as
    // {topic, event, the payload's members other than the common ones}.
    std::vector<json> everyPush() {
        std::vector<json> list;
        const json received = server_.control("pushes", json::object()).json()["pushes"];
        for (const auto& p : received) {
            const json payload = kit::parseJsonOrDiscarded(p["payload"].get<std::string>());
            list.push_back({{"topic", p["topic"]}, {"event", p["event"]}, {"payload", payload}});
        }
        return list;
    }
};

TEST_F(ChatAcrossProcesses, AMessageSentInAWindowReachesTheOtherUsersWindowUnread) {
    const auto bobToken = server_.mintToken("bob@example.com");
    ASSERT_TRUE(bobToken);
    const std::string bob = bobToken->userId.toStdString();
    Device& a = firstDeviceOfAlice("A");
    Device& b = nextDevice("Bob", "bob@example.com");

    const std::string t = newId();
    const json created = ok(a, {{"method", "createTask"}, {"title", "Talk it over"}, {"taskId", t}});
    ASSERT_TRUE(created.is_object()) << a.log().toStdString() << "\n---\n" << b.log().toStdString();
    ASSERT_EQ(created.value("taskId", std::string()), t);
    ok(a, {{"method", "sendEvent"}, {"event", {{"id", t}, {"userUuid", bob}, {"runtimeType", "individualAccessGranted"}}}});
    const QString bobDb = b.databaseFile();
    ASSERT_TRUE(until([&] { return databaseValue(b.databaseFile(), "SELECT count(*) FROM tasks WHERE id = ?", QString::fromStdString(t)) == json(1); }))
        << b.log().toStdString();

    ok(a, {{"method", "watchMessages"}, {"taskId", t}});
    ok(b, {{"method", "watchMessages"}, {"taskId", t}});
    ok(b, {{"method", "watchUnreadCounts"}, {"taskIds", {t}}});
    ASSERT_TRUE(unread(b, t, 0));

    // Alice's window sends; her window shows it hers and read at once.
    const std::string m = newId();
    ok(a, {{"method", "sendMessage"}, {"taskId", t}, {"text", "Shall we ship?"}, {"messageId", m}});
    const auto onA = chat(a, t, [&](const json& messages) { return !messageOf(messages, m).empty(); });
    ASSERT_TRUE(onA) << a.log().toStdString();
    const json mine = messageOf(*onA, m);
    EXPECT_EQ(mine["message"], "Shall we ship?");
    EXPECT_EQ(mine["authorId"], userId_);
    EXPECT_EQ(mine["isAuthorCurrentUser"], true);
    EXPECT_EQ(mine["read"], true);

    // Bob's device stores it unread; his window shows it, not his, and counts it.
    const auto onB = chat(b, t, [&](const json& messages) { return !messageOf(messages, m).empty(); });
    ASSERT_TRUE(onB) << b.log().toStdString();
    const json his = messageOf(*onB, m);
    EXPECT_EQ(his["message"], "Shall we ship?");
    EXPECT_EQ(his["authorId"], userId_);
    EXPECT_EQ(his["isAuthorCurrentUser"], false);
    EXPECT_EQ(his["read"], false);
    EXPECT_TRUE(unread(b, t, 1));
    EXPECT_EQ(databaseValue(bobDb, "SELECT read FROM messages WHERE uuid = ?", QString::fromStdString(m)), json(0));

    // Read in Bob's window: his count goes back to 0.
    ok(b, {{"method", "markAllMessagesRead"}, {"taskId", t}});
    EXPECT_TRUE(unread(b, t, 0));
    EXPECT_TRUE(chat(b, t, [&](const json& messages) { return messageOf(messages, m).value("read", false); }));
}

TEST_F(ChatAcrossProcesses, DeletingAnAudioMessageSendsItsDeletionThenTheRecordingsRemovalAndDeletion) {
    Device& a = firstDeviceOfAlice("A");
    const std::string t = newId();
    ok(a, {{"method", "createTask"}, {"title", "Listen"}, {"taskId", t}});

    // The recording: a short WAV file of silence, uploaded from the window.
    const std::string recording = uploadedFile(a, writeFile(a, "note.wav", pcm16MonoWav(QByteArray(800, '\0'), 8000)));
    ASSERT_FALSE(recording.empty());

    const std::string m = newId();
    ok(a, {{"method", "sendEvent"},
           {"event", {{"id", t}, {"messageId", m}, {"attachmentId", recording}, {"runtimeType", "messageCreated"}}}});
    const auto jobs = [&] { return databaseValue(a.databaseFile(), "SELECT count(*) FROM jobs"); };
    ASSERT_TRUE(until([&] { return jobs() == json(0); })) << a.log().toStdString();
    const std::size_t before = everyPush().size();

    const json deleted = ok(a, {{"method", "deleteMessage"}, {"taskId", t}, {"messageId", m}});
    ASSERT_TRUE(until([&] { return jobs() == json(0) && everyPush().size() >= before + 3; }))
        << deleted.dump() << "\njobs " << jobs().dump() << "\npushes " << json(everyPush()).dump() << "\n" << a.log().toStdString();
    const std::vector<json> all = everyPush();
    std::vector<std::string> order;
    for (std::size_t i = before; i < all.size(); ++i) {
        const json& payload = all[i]["payload"];
        const std::string topic = all[i]["topic"];
        if (payload.contains("messageDeleted")) {
            EXPECT_NE(payload["messageDeleted"].dump().find(m), std::string::npos) << payload.dump();
            order.push_back("messageDeleted");
        } else if (payload.contains("attachmentRemoved")) {
            EXPECT_EQ(payload.value("uuid", std::string()), t) << payload.dump();
            EXPECT_NE(payload["attachmentRemoved"].dump().find(recording), std::string::npos) << payload.dump();
            order.push_back("attachmentRemoved");
        } else if (payload.contains("deleted") && topic.rfind("attachments:", 0) == 0) {
            EXPECT_EQ(payload.value("uuid", std::string()), recording) << payload.dump();
            order.push_back("attachment deleted");
        } else {
            order.push_back(payload.dump());
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"messageDeleted", "attachmentRemoved", "attachment deleted"}));
    // The message's row is gone from the device.
    EXPECT_EQ(databaseValue(a.databaseFile(), "SELECT count(*) FROM messages WHERE uuid = ?", QString::fromStdString(m)), json(0));
}

// The task's details in both users' windows: Alice's, opened for a message, put the keyboard in
// the box under the conversation once it scrolled there; what she types and sends with Enter
// reaches the stand-in, shows hers on the right in her details and his on the left in Bob's open
// details, and the box is empty again.
TEST_F(ChatAcrossProcesses, AMessageTypedInTheDetailsBoxShowsInTheOtherUsersOpenDetails) {
    const auto shared = taskSharedWithBob();
    ASSERT_TRUE(shared);
    Device& a = shared->alice;
    Device& b = shared->bob;
    const std::string t = shared->taskId;

    ok(a, {{"method", "navigate"}, {"path", "/tasks/" + t + "?autofocus=message"}});
    ok(b, {{"method", "navigate"}, {"path", "/tasks/" + t}});
    const auto control = [&](Device& device, const char* name) { return ok(device, {{"method", "controlRect"}, {"name", name}}); };
    // Each window answers for its keyboard while it is the active one.
    const QString bobsWindow = windowOf(b);
    xdotool(xvfb_.display(), {"windowfocus", "--sync", bobsWindow});
    EXPECT_TRUE(until([&] { return control(b, "taskDetailsPage").value("focused", false); }, 30000)) << "Bob's page takes the keyboard" << inputTrace(b);
    const QString window = windowOf(a);
    xdotool(xvfb_.display(), {"windowfocus", "--sync", window});
    ASSERT_TRUE(until([&] { return control(a, "taskDetailsMessageInputField").value("focused", false); }, 30000))
        << "the box took no keyboard" << inputTrace(a);
    type(window, "Shall we ship?");
    ASSERT_TRUE(until([&] { return control(a, "taskDetailsMessageInputField").value("text", std::string()) == "Shall we ship?"; }))
        << control(a, "taskDetailsMessageInputField").dump();
    keys(window, "Return");

    json stored;
    ASSERT_TRUE(until([&] {
        stored = databaseRows(a.databaseFile(), "SELECT uuid, content FROM messages WHERE task_id = ?", QString::fromStdString(t));
        return stored.size() == 1;
    }, 30000)) << stored.dump() << a.log().toStdString();
    EXPECT_EQ(stored[0][1], "Shall we ship?");
    const std::string m = stored[0][0];
    const auto rowOf = [&](Device& device, const std::string& side) {
        return until([&] {
            const json rows = control(device, "taskDetailsMessages").value("rows", json::array());
            for (const auto& row : rows)
                if (row.get<std::string>().rfind(m + " " + side, 0) == 0) return true;
            return false;
        }, 30000);
    };
    EXPECT_TRUE(rowOf(a, "mine")) << control(a, "taskDetailsMessages").dump();
    EXPECT_TRUE(rowOf(b, "theirs")) << control(b, "taskDetailsMessages").dump() << b.log().toStdString();
    EXPECT_EQ(control(a, "taskDetailsMessageInputField").value("text", std::string("?")), "");
    // Each window on top for its picture.
    const auto shot = [&](Device& device, const QString& of, const char* name) {
        xdotool(xvfb_.display(), {"windowraise", of});
        grab(device, name);
    };
    shot(a, window, "task-details-chat-light");
    shot(b, bobsWindow, "task-details-chat-theirs-light");
    if (!qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) {
        ok(a, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        EXPECT_TRUE(rowOf(a, "mine"));
        ok(b, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        EXPECT_TRUE(rowOf(b, "theirs"));
        shot(a, window, "task-details-chat-dark");
        shot(b, bobsWindow, "task-details-chat-theirs-dark");
    }
}

// Two users on one task in their windows: "@" in Alice's box lists Alice first, then Bob; "@Bob Lee
// see this" sent with Enter is pushed as "@[user:<bob>] see this" with Bob's id; Bob's window shows
// "@Bob Lee" as a mention. Only Alice's own message has a menu, whose "Delete message" asks first:
// Escape keeps it (also from the touch menu a finger held on it opens), Enter deletes it in both
// windows.
TEST_F(ChatAcrossProcesses, AMentionReachesBobStyledAndADeletedMessageGoesForBoth) {
    const std::string bob = registeredAccount(QStringLiteral("bob@example.com"), "Bob", "Lee");
    ASSERT_FALSE(bob.empty());
    Device& a = firstDeviceOfAlice("A");
    Device& b = nextDevice("Bob", "bob@example.com");
    const QString db = a.databaseFile();
    // A shared list records Bob among Alice's people.
    const std::string list = newId();
    ok(a, {{"method", "createDocument"}, {"documentId", list}, {"title", "Shared"}});
    ASSERT_TRUE(until([&] { return databaseValue(db, "SELECT count(*) FROM jobs") == json(0); }, 60000)) << a.log().toStdString();
    ok(a, {{"method", "shareDocument"}, {"documentId", list}, {"userId", bob}, {"email", "bob@example.com"}});
    const std::string t = newId();
    ASSERT_EQ(ok(a, {{"method", "createTask"}, {"title", "Talk it over"}, {"taskId", t}}).value("taskId", std::string()), t);
    ok(a, {{"method", "sendEvent"}, {"event", {{"id", t}, {"userUuid", bob}, {"runtimeType", "individualAccessGranted"}}}});
    ASSERT_TRUE(until([&] { return databaseValue(db, "SELECT count(*) FROM users WHERE id = ?", QString::fromStdString(bob)) == json(1); }))
        << a.log().toStdString();
    // The stand-in's collaborators carry no names: Bob's row takes his account's.
    ASSERT_EQ(databaseWrite(db, "UPDATE users SET first_name = ?, last_name = ? WHERE id = ?", {"Bob", "Lee", QString::fromStdString(bob)}), QString());
    ASSERT_TRUE(until([&] { return databaseValue(b.databaseFile(), "SELECT count(*) FROM tasks WHERE id = ?", QString::fromStdString(t)) == json(1); }))
        << b.log().toStdString();
    const json bobOnB = databaseRows(b.databaseFile(), "SELECT first_name, last_name FROM users WHERE id = ?", QString::fromStdString(bob));
    if (bobOnB.size() != 1 || bobOnB[0][0] != "Bob" || bobOnB[0][1] != "Lee") {
        ASSERT_EQ(databaseWrite(b.databaseFile(), "UPDATE users SET first_name = ?, last_name = ? WHERE id = ?", {"Bob", "Lee", QString::fromStdString(bob)}),
                  QString()) << bobOnB.dump();
    }

    ok(a, {{"method", "navigate"}, {"path", "/tasks/" + t + "?autofocus=message"}});
    ok(b, {{"method", "navigate"}, {"path", "/tasks/" + t}});
    const QString bobsWindow = windowOf(b);
    const QString window = windowOf(a);
    xdotool(xvfb_.display(), {"windowfocus", "--sync", window});
    ASSERT_TRUE(until([&] { return control(a, "taskDetailsMessageInputField").value("focused", false); }, 30000))
        << "the box took no keyboard" << inputTrace(a);
    const auto mentions = [&] { return ok(a, {{"method", "chatMentions"}}); };
    type(window, "@");
    ASSERT_TRUE(until([&] { return mentions().value("items", json::array()).size() == 2; })) << mentions().dump();
    EXPECT_EQ(mentions()["items"], json::array({userId_, bob})) << "Alice first, then Bob: " << mentions().dump();
    EXPECT_EQ(mentions()["selected"], 0);
    shots(a, window, "chat-mentions");
    type(window, "Bob");
    ASSERT_TRUE(until([&] { return mentions()["items"] == json::array({bob}); })) << mentions().dump();
    key("Return");
    ASSERT_TRUE(until([&] { return control(a, "taskDetailsMessageInputField").value("text", std::string()) == "@Bob Lee "; }))
        << control(a, "taskDetailsMessageInputField").dump();
    EXPECT_FALSE(mentions().value("searching", true));
    type(window, "see this");
    ASSERT_TRUE(until([&] { return control(a, "taskDetailsMessageInputField").value("text", std::string()) == "@Bob Lee see this"; }))
        << control(a, "taskDetailsMessageInputField").dump();
    const std::size_t before = everyPush().size();
    key("Return");

    json stored;
    ASSERT_TRUE(until([&] {
        stored = databaseRows(db, "SELECT uuid, content FROM messages WHERE task_id = ?", QString::fromStdString(t));
        return stored.size() == 1;
    }, 30000)) << stored.dump() << a.log().toStdString();
    EXPECT_EQ(stored[0][1], "@[user:" + bob + "] see this");
    const std::string m = stored[0][0];
    json created;
    ASSERT_TRUE(until([&] {
        const std::vector<json> all = everyPush();
        for (std::size_t i = before; i < all.size(); ++i)
            if (all[i]["payload"].contains("messageCreated")) created = all[i]["payload"]["messageCreated"];
        return !created.is_null();
    })) << json(everyPush()).dump();
    EXPECT_EQ(created.value("mentionedUuids", json()), json::array({bob})) << created.dump();
    EXPECT_EQ(control(a, "taskDetailsMessageInputField").value("text", std::string("?")), "");

    // Bob's window: Alice's message on the left, his name as a mention.
    ASSERT_TRUE(until([&] { return hasRow(b, m + " theirs"); }, 30000)) << rows(b).dump() << b.log().toStdString();
    ASSERT_TRUE(until([&] { return control(b, "taskDetailsMessages")["texts"].value(m, json()).value("mentions", json()) == json::array({"@Bob Lee"}); }))
        << control(b, "taskDetailsMessages").dump();
    EXPECT_EQ(control(b, "taskDetailsMessages")["texts"][m]["text"], "@Bob Lee see this");
    ASSERT_TRUE(hasRow(a, m + " mine")) << rows(a).dump();
    shots(b, bobsWindow, "chat-mention-theirs");
    shots(a, window, "chat-mention-mine");

    // Another person's message has no menu.
    xdotool(xvfb_.display(), {"windowfocus", "--sync", bobsWindow});
    click(control(b, "taskDetailsMessage:" + m), 3);
    QThread::msleep(1000);
    EXPECT_EQ(openMenus(b, 0).size(), 0u);

    // Alice's own: "Delete message" only; the dialog's Escape keeps the message.
    xdotool(xvfb_.display(), {"windowfocus", "--sync", window});
    QThread::msleep(300);
    click(control(a, "taskDetailsMessage:" + m), 3);
    json menus = openMenus(a, 1);
    ASSERT_EQ(menus.size(), 1u) << inputTrace(a);
    std::vector<std::string> titles;
    for (const json& item : menus[0]["items"]) titles.push_back(item.value("title", std::string("-")));
    EXPECT_EQ(titles, std::vector<std::string>{"Delete message"}) << menus.dump();
    shots(a, window, "chat-message-menu");
    key("Down");
    key("Return");
    ASSERT_TRUE(until([&] { return control(a, "deleteMessageDialog").value("shown", false); }, 10000)) << inputTrace(a);
    shots(a, window, "chat-delete-dialog");
    key("Escape");
    ASSERT_TRUE(until([&] { return !control(a, "deleteMessageDialog").value("shown", true); }, 10000));
    QThread::msleep(500);
    EXPECT_TRUE(hasRow(a, m + " mine")) << "Escape deletes nothing";
    EXPECT_EQ(databaseValue(db, "SELECT count(*) FROM messages WHERE uuid = ?", QString::fromStdString(m)), json(1));

    // Held by a finger, her message opens the same menu as a touch menu, whose entry asks first
    // (in the dark look too, for the developers' grab: a menu keeps the look it opened in).
    const json bubble = control(a, "taskDetailsMessage:" + m);
    const QPoint holdAt(bubble.value("x", 0) + bubble.value("width", 0) / 2, bubble.value("y", 0) + bubble.value("height", 0) / 2);
    // The menu's rectangles are the window's; the probe's fingers go to points of the screen.
    const auto tapOnScreen = [&](const json& menu, const json& rect, int finger) {
        const json origin = menu.value("origin", json::object());
        const QPoint at(origin.value("x", 0) + rect.value("x", 0) + rect.value("width", 0) / 2, origin.value("y", 0) + rect.value("y", 0) + rect.value("height", 0) / 2);
        ok(a, {{"method", "touch"}, {"steps", json::array({{{"id", finger}, {"down", {at.x(), at.y()}}}, {{"id", finger}, {"up", {at.x(), at.y()}}, {"after", 60}}})}});
    };
    const auto holdTheMessage = [&] {
        ok(a, {{"method", "touch"},
               {"steps", json::array({{{"id", 1}, {"down", {holdAt.x(), holdAt.y()}}}, {{"id", 1}, {"up", {holdAt.x(), holdAt.y()}}, {"after", 1100}}})}});
        EXPECT_TRUE(until([&] {
            menus = ok(a, {{"method", "screen"}})["menus"];
            return menus.size() == 1;
        }, 20000)) << menus.dump() << inputTrace(a);
    };
    if (!qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) {
        ok(a, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        QThread::msleep(800);
        holdTheMessage();
        ASSERT_EQ(menus.size(), 1u);
        grab(a, "chat-message-touch-menu-dark");
        // A tap beside the menu closes it.
        tapOnScreen(menus[0], json{{"x", 10}, {"y", 10}, {"width", 0}, {"height", 0}}, 3);
        ASSERT_TRUE(until([&] { return ok(a, {{"method", "screen"}})["menus"].empty() && !ok(a, {{"method", "screen"}}).value("touchInteraction", true); }, 10000));
        ok(a, json{{"method", "changeAccountSettings"}, {"appearance", "light"}});
        QThread::msleep(800);
    }
    holdTheMessage();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0]["kind"], "touch");
    ASSERT_EQ(menus[0]["items"].size(), 1u) << menus.dump();
    EXPECT_EQ(menus[0]["items"][0].value("title", std::string()), "Delete message") << menus.dump();
    grab(a, "chat-message-touch-menu-light");
    tapOnScreen(menus[0], menus[0]["items"][0]["rect"], 2);
    ASSERT_TRUE(until([&] { return control(a, "deleteMessageDialog").value("shown", false); }, 10000)) << inputTrace(a);
    key("Escape");
    ASSERT_TRUE(until([&] { return !control(a, "deleteMessageDialog").value("shown", true); }, 10000));
    QThread::msleep(500);
    EXPECT_TRUE(hasRow(a, m + " mine"));

    // Enter deletes it, for both.
    QThread::msleep(600);
    click(control(a, "taskDetailsMessage:" + m), 3);
    ASSERT_EQ(openMenus(a, 1).size(), 1u) << inputTrace(a);
    key("Down");
    key("Return");
    ASSERT_TRUE(until([&] { return control(a, "deleteMessageDialog").value("shown", false); }, 10000)) << inputTrace(a);
    key("Return");
    EXPECT_TRUE(until([&] { return !hasRow(a, m); }, 30000)) << rows(a).dump();
    EXPECT_TRUE(until([&] { return !hasRow(b, m); }, 30000)) << rows(b).dump() << b.log().toStdString();
    EXPECT_EQ(databaseValue(db, "SELECT count(*) FROM messages WHERE uuid = ?", QString::fromStdString(m)), json(0));
}

// Bob reads up in a long conversation on his screen: the wheel leaves one of his own messages in
// the upper half of his page, and his right click opens its menu. A message Alice
// sends then shows in his window without moving what he reads and without closing his menu;
// Escape gives the keyboard back to his page. Scrolled down to the end by the wheel, his page
// follows Alice's next message into sight above the box.
TEST_F(ChatAcrossProcesses, ReadUpAConversationStaysWhereItIsAsMessagesArriveAndAtItsEndFollowsThem) {
    const auto shared = taskSharedWithBob();
    ASSERT_TRUE(shared);
    Device& a = shared->alice;
    Device& b = shared->bob;
    const std::string t = shared->taskId;
    // 30 messages, every third Bob's own.
    std::vector<std::string> ids;
    for (int i = 0; i < 30; ++i) {
        ids.push_back(newId());
        Device& from = i % 3 == 2 ? b : a;
        ok(from, {{"method", "sendMessage"}, {"taskId", t}, {"text", "Message " + std::to_string(i) + " about the trip"}, {"messageId", ids.back()}});
    }
    ok(b, {{"method", "navigate"}, {"path", "/tasks/" + t}});
    ASSERT_TRUE(until([&] {
        for (const std::string& id : ids)
            if (!hasRow(b, id)) return false;
        return true;
    }, 60000)) << rows(b).dump() << b.log().toStdString();
    const QString window = windowOf(b);
    xdotool(xvfb_.display(), {"windowfocus", "--sync", window});
    ASSERT_TRUE(until([&] { return control(b, "taskDetailsPage").value("focused", false); }, 30000)) << inputTrace(b);
    const json page = restingControl(b, "taskDetailsPage");
    const auto rect = [&](const std::string& id) { return control(b, "taskDetailsMessage:" + id); };
    xdotool(xvfb_.display(), {"mousemove", QString::number(page["x"].get<int>() + page["width"].get<int>() / 2),
                              QString::number(page["y"].get<int>() + page["height"].get<int>() / 2)});
    // The wheel down from the page's header into the conversation, not to its end.
    const json box = restingControl(b, "taskDetailsMessageInputField");
    const int half = page["y"].get<int>() + page["height"].get<int>() / 2;
    const auto shownIds = [&](const char* side) {
        std::vector<std::string> out;
        for (const auto& row : rows(b)) {
            const QStringList words = QString::fromStdString(row.get<std::string>()).split(u' ');
            if (words.size() >= 3 && words[1] == QLatin1String(side)) out.push_back(words[0].toStdString());
        }
        return out;
    };
    ASSERT_FALSE(shownIds("theirs").empty()) << rows(b).dump();
    const std::string newestBefore = shownIds("theirs").back();
    const auto inView = [&](const std::string& id, int from, int to) {
        const json r = rect(id);
        return r.value("shown", false) && r.value("y", -1) >= from && r.value("y", 0) + r.value("height", 0) <= to;
    };
    // One of Bob's own messages in the page's upper half, the conversation's end below the box.
    std::string own;
    const std::vector<std::string> his = shownIds("mine");
    for (int notch = 0; notch < 60 && own.empty(); ++notch) {
        xdotool(xvfb_.display(), {"click", "5"});
        QThread::msleep(80);
        for (const std::string& id : his)
            if (inView(id, page["y"].get<int>() + 40, half)) {
                own = id;
                break;
            }
    }
    ASSERT_FALSE(own.empty()) << rows(b).dump();
    ASSERT_FALSE(inView(newestBefore, page["y"].get<int>(), box["y"].get<int>())) << "read up, the end is below";
    // His right click on it opens its menu.
    const json mine = restingControl(b, "taskDetailsMessage:" + own);
    xdotool(xvfb_.display(), {"mousemove", QString::number(mine["x"].get<int>() + mine["width"].get<int>() / 2),
                              QString::number(mine["y"].get<int>() + mine["height"].get<int>() / 2)});
    xdotool(xvfb_.display(), {"click", "3"});
    ASSERT_EQ(openMenus(b, 1).size(), 1u) << mine.dump() << page.dump() << inputTrace(b);

    // Alice's new message shows in Bob's window; what he reads stays, his menu stays open.
    const std::string next = newId();
    ok(a, {{"method", "sendMessage"}, {"taskId", t}, {"text", "One more thing"}, {"messageId", next}});
    ASSERT_TRUE(until([&] { return hasRow(b, next); }, 30000)) << rows(b).dump();
    EXPECT_EQ(rect(own).value("y", -1), mine["y"].get<int>()) << "what Bob reads has not moved";
    EXPECT_EQ(openMenus(b, 1).size(), 1u) << "his menu is still open";
    key("Escape");
    EXPECT_EQ(openMenus(b, 0).size(), 0u);
    EXPECT_TRUE(until([&] { return control(b, "taskDetailsPage").value("focused", false); }, 5000)) << "the page has the keyboard again" << inputTrace(b);

    // The wheel down to the end; Alice's next message comes into sight above the box.
    xdotool(xvfb_.display(), {"mousemove", QString::number(page["x"].get<int>() + page["width"].get<int>() / 2),
                              QString::number(page["y"].get<int>() + page["height"].get<int>() / 3)});
    for (int notch = 0; notch < 60; ++notch) xdotool(xvfb_.display(), {"click", "5"});
    ASSERT_TRUE(until([&] {
        const json last = rect(next);
        return last.value("y", 1 << 20) + last.value("height", 0) <= box["y"].get<int>();
    }, 10000)) << "scrolled to the end: " << rect(next).dump() << box.dump();
    const std::string last = newId();
    ok(a, {{"method", "sendMessage"}, {"taskId", t}, {"text", "And the last"}, {"messageId", last}});
    ASSERT_TRUE(until([&] { return hasRow(b, last); }, 30000)) << rows(b).dump();
    EXPECT_TRUE(until([&] {
        const json newest = rect(last);
        return newest.value("shown", false) && newest.value("y", 1 << 20) + newest.value("height", 0) <= box["y"].get<int>() &&
               newest.value("y", 0) >= page["y"].get<int>();
    }, 5000)) << "the newest in sight above the box: " << rect(last).dump() << box.dump();
    EXPECT_TRUE(control(b, "taskDetailsPage").value("focused", false)) << "the keyboard stays the page's";
}

// The server's due-date suggestion on an overdue task (a broadcast of 259200 seconds): Alice's
// card asks "… 3 days from today?"; "Change due date" sets today plus two days and the card
// turns into its answered line. An audio message of 3 minutes 5 seconds shows "03:05" and counts
// down once its play button is pressed.
TEST_F(ChatAcrossProcesses, ASuggestionsChangeSetsTodayPlusTwoAndAnAudioMessageCountsDown) {
    // "Today" of one known zone, the same for the window and this test, away from its turn.
    inBerlinAwayFromMidnight();
    // The window plays into a sound server of the test's own.
    quillane::testing::PulseDaemon pulse{quillane::testing::PulseDaemon::Sinks::steady};
    std::string log;
    ASSERT_TRUE(pulse.start(&log)) << log;
    qputenv("PULSE_SERVER", QByteArray::fromStdString(pulse.serverAddress()));
    struct Unset {
        ~Unset() { qunsetenv("PULSE_SERVER"); }
    } unset;
    Device& a = firstDeviceOfAlice("A");
    const QString db = a.databaseFile();
    const std::string t = newId();
    ASSERT_EQ(ok(a, {{"method", "createTask"}, {"title", "Overdue"}, {"taskId", t}}).value("taskId", std::string()), t);
    ASSERT_EQ(databaseWrite(db, "UPDATE tasks SET due_date = ? WHERE id = ?", {"2026-12-01", QString::fromStdString(t)}), QString());

    // The recording: 185 seconds of a quiet tone, uploaded from the window, its waveform in its metadata.
    const int rate = 8000, seconds = 185;
    QByteArray samples(rate * seconds * 2, '\0');
    for (int i = 0; i < rate * seconds; ++i) {
        const qint16 v = qint16(((i / 20) % 2 ? 1 : -1) * 2000);
        samples[2 * i] = char(v & 0xff);
        samples[2 * i + 1] = char((v >> 8) & 0xff);
    }
    const std::string recording = uploadedFile(a, writeFile(a, "note.wav", pcm16MonoWav(samples, rate)));
    ASSERT_FALSE(recording.empty());
    json levels = json::array();
    for (int i = 0; i < 120; ++i) levels.push_back(-30 + (i * 7) % 25);
    const json metadata{{"waveformResponse", {{"format", "json"}, {"sample_rate", 100}, {"duration", 185000000}, {"data", levels}}}, {"duration", 185000000}};
    const std::string audio = newId();
    ok(a, {{"method", "sendEvent"}, {"event", {{"id", t}, {"attachmentId", recording}, {"runtimeType", "attachmentAdded"}}}});
    ok(a, {{"method", "sendEvent"}, {"event", {{"id", t}, {"messageId", audio}, {"attachmentId", recording}, {"runtimeType", "messageCreated"}}}});

    // The suggestion, as the server sends it: the task's next event.
    json sequence;
    ASSERT_TRUE(until([&] {
        sequence = databaseValue(db, "SELECT sequence_id FROM tasks WHERE id = ?", QString::fromStdString(t));
        return databaseValue(db, "SELECT count(*) FROM jobs") == json(0) && sequence.is_number_integer() &&
               databaseValue(db, "SELECT count(*) FROM messages WHERE uuid = ?", QString::fromStdString(audio)) == json(1);
    }, 60000)) << sequence.dump() << a.log().toStdString();
    const std::string card = newId();
    const int reached = server_.control("broadcast", {{"topic", "tasks:" + userId_},
                                                      {"event", "TaskEvent"},
                                                      {"payload", {{"uuid", t},
                                                                   {"ulid", UlidGenerator::create(zyn::UtcDateTime::now()).toStdString()},
                                                                   {"sequenceId", sequence.get<int>() + 1},
                                                                   {"actorUuid", userId_},
                                                                   {"processedAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()},
                                                                   {"interactiveMessageCreated",
                                                                    {{"uuid", card}, {"recipientUserUuid", userId_}, {"dueDateChangedSuggested", {{"dueDateOffset", 259200}}}}}}}})
                            .json()
                            .value("reached", 0);
    ASSERT_GE(reached, 1);
    ASSERT_TRUE(until([&] { return databaseValue(db, "SELECT count(*) FROM messages WHERE uuid = ?", QString::fromStdString(card)) == json(1); }))
        << a.log().toStdString();

    // The recording's waveform, once its row has settled (the stand-in's upload keeps none).
    ASSERT_TRUE(until([&] { return databaseValue(db, "SELECT count(*) FROM jobs") == json(0); }, 60000)) << a.log().toStdString();
    ASSERT_EQ(databaseWrite(db, "UPDATE attachments SET metadata = ? WHERE id = ?", {QString::fromStdString(metadata.dump()), QString::fromStdString(recording)}),
              QString());
    ok(a, {{"method", "navigate"}, {"path", "/tasks/" + t + "?autofocus=message"}});
    const QString window = windowOf(a);
    xdotool(xvfb_.display(), {"windowfocus", "--sync", window});
    const std::string question = "Looks like this task is overdue.\nHow about we set a new due date for 3 days from today?";
    ASSERT_TRUE(until([&] { return hasRow(a, card + " card " + question); }, 30000)) << rows(a).dump();
    // The stand-in keeps no metadata: its broadcast of the upload can still arrive after the write
    // above (on a busy machine) and put an empty one back. Then the metadata is written again and
    // the task opened anew, since the open page read the row before.
    ASSERT_TRUE(until([&] {
        const json stored = databaseValue(db, "SELECT metadata FROM attachments WHERE id = ?", QString::fromStdString(recording));
        if (!stored.is_string() || stored.get<std::string>().find("waveformResponse") == std::string::npos) {
            if (!databaseWrite(db, "UPDATE attachments SET metadata = ? WHERE id = ?", {QString::fromStdString(metadata.dump()), QString::fromStdString(recording)})
                     .isEmpty())
                return false;
            ok(a, {{"method", "navigate"}, {"path", "/inbox"}});
            ok(a, {{"method", "navigate"}, {"path", "/tasks/" + t + "?autofocus=message"}});
        }
        // The card too: on the task opened anew it can come after the recording, and moves the
        // recording up when it does.
        return hasRow(a, audio + " mine") && rows(a).dump().find(" audio 03:05") != std::string::npos && hasRow(a, card + " card " + question);
    }, 30000))
        << rows(a).dump() << databaseRows(db, "SELECT id, url, metadata FROM attachments WHERE id = ?", QString::fromStdString(recording)).dump()
        << databaseRows(db, "SELECT * FROM tasks_attachments WHERE task_id = ?", QString::fromStdString(t)).dump();
    shots(a, window, "chat-suggestion-and-audio");

    // Played (through the test's sound server): the label counts down from 03:05; paused again.
    // The button is clicked where it stands once two readings 100 ms apart agree.
    json play, standing;
    ASSERT_TRUE(until([&] {
        play = control(a, "audioMessagePlay");
        const bool still = play.value("shown", false) && rectOf(play) == rectOf(standing);
        standing = play;
        if (!still) QThread::msleep(100);
        return still;
    })) << play.dump();
    click(play);
    EXPECT_TRUE(until([&] {
        const std::string all = rows(a).dump();
        return all.find(" audio 03:0") != std::string::npos && all.find(" audio 03:05") == std::string::npos;
    }, 20000)) << rows(a).dump() << a.log().toStdString() << inputTrace(a);
    shots(a, window, "chat-audio-playing");
    click(control(a, "audioMessagePlay"));

    // "Change due date": today plus two days, whatever the card offered; then the answered line.
    click(control(a, "suggestionChangeDueDate"));
    const QString expected = QDate::currentDate().addDays(2).toString(Qt::ISODate);
    json due;
    EXPECT_TRUE(until([&] {
        due = databaseValue(db, "SELECT due_date FROM tasks WHERE id = ?", QString::fromStdString(t));
        return due.is_string() && QString::fromStdString(due.get<std::string>()).startsWith(expected);
    }, 30000)) << due.dump() << " expected " << expected.toStdString();
    EXPECT_TRUE(until([&] { return hasRow(a, card + " card This due date change suggestion was dismissed"); }, 30000)) << rows(a).dump();
    EXPECT_EQ(databaseValue(db, "SELECT dismiss_choice FROM messages WHERE uuid = ?", QString::fromStdString(card)), json("setNewDueDate"));
    shots(a, window, "chat-suggestion-answered");
}

}  // namespace
}  // namespace quillane::host
