// A task's conversation across the real processes: each user's staged quillane window signs in
// through its own staged zynhelper against the stand-in, and the probe's chat commands drive the
// window's message use cases and watches.
#include "kit/json/json_parse.h"
#include "tests/e2e/device_rig.h"

#include <gtest/gtest.h>

#include <QFile>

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

    // The recording: a short WAV file, uploaded from the window.
    QFile wav(a.runtime.home.filePath("note.wav"));
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    QByteArray samples(800, '\0');
    QByteArray header("RIFF");
    const auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    const auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    header += le32(36 + samples.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16) +
              "data" + le32(samples.size());
    wav.write(header + samples);
    wav.close();
    // An upload made while the device's connection still starts fails with cannotReachServer and
    // leaves nothing behind: tried again until taken.
    json uploaded;
    ASSERT_TRUE(until([&] {
        uploaded = ok(a, {{"method", "uploadFile"}, {"path", wav.fileName().toStdString()}});
        return uploaded.is_object() && uploaded["attachmentId"].is_string();
    })) << uploaded.dump();
    const std::string recording = uploaded["attachmentId"];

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
    const auto bobToken = server_.mintToken("bob@example.com");
    ASSERT_TRUE(bobToken);
    const std::string bob = bobToken->userId.toStdString();
    Device& a = firstDeviceOfAlice("A");
    Device& b = nextDevice("Bob", "bob@example.com");
    const std::string t = newId();
    ASSERT_EQ(ok(a, {{"method", "createTask"}, {"title", "Talk it over"}, {"taskId", t}}).value("taskId", std::string()), t);
    ok(a, {{"method", "sendEvent"}, {"event", {{"id", t}, {"userUuid", bob}, {"runtimeType", "individualAccessGranted"}}}});
    ASSERT_TRUE(until([&] { return databaseValue(b.databaseFile(), "SELECT count(*) FROM tasks WHERE id = ?", QString::fromStdString(t)) == json(1); }))
        << b.log().toStdString();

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

}  // namespace
}  // namespace quillane::host
