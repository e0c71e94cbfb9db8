// The smart fields in the running application: Alice's staged quillane window (with its
// zynhelper, against the stand-in) opens the probe's smart field windows, and real keys (xdotool
// on the test's display) go into them: a mention, labels, a due date accepted and one declined,
// the chat input's kept mention, and an auto-styled message whose links are clicked.
#include "tests/e2e/device_rig.h"

#include <gtest/gtest.h>

#include <QDate>

#include <algorithm>
#include <QDir>
#include <QImage>
#include <QStandardPaths>

namespace quillane::host {
namespace {

using namespace e2e;

class SmartFieldsAcrossProcesses : public StandInDevices {
protected:
    // The window of that exact title on the display.
    QString windowNamed(const QString& title) {
        QString found;
        if (runOnDisplay(xvfb_.display(), "xdotool", {"search", "--sync", "--onlyvisible", "--name", "^" + title + "$"}, &found) != 0)
            return {};
        return found.section('\n', 0, 0).trimmed();
    }
    void focusAndClick(const QString& window, int x, int y) {
        ASSERT_EQ(runOnDisplay(xvfb_.display(), "xdotool", {"windowfocus", "--sync", window}), 0);
        ASSERT_EQ(runOnDisplay(xvfb_.display(), "xdotool",
                               {"mousemove", "--window", window, QString::number(x), QString::number(y), "click", "1"}),
                  0);
    }
    // Clicks into the smart field of `window` until it has the keyboard: a character typed
    // shows in the field and goes again with backspaces. Under load the window can be mapped
    // before the click reaches the field, and keys typed then go nowhere, or into the field
    // later than the attempt waited: each attempt types a letter of its own, and once its own
    // letter shows every earlier one has been read too (keys arrive in order), so the field's
    // text then is all there is to erase.
    void focusField(Device& device, const QString& window, int x, int y) {
        const std::string letters = "xyzuv";
        for (std::size_t attempt = 0; attempt < letters.size(); ++attempt) {
            focusAndClick(window, x, y);
            const int from = mark(device);
            type(QString(QChar(letters[attempt])));
            std::string typed;
            if (!until([&] {
                    typed = lastFieldText(device, from);
                    return !typed.empty() && typed.back() == letters[attempt];
                }, 5000))
                continue;
            const int erased = mark(device);
            for (std::size_t i = 0; i < typed.size(); ++i) key(QStringLiteral("BackSpace"));
            ASSERT_TRUE(until([&] { return contains(since(device, erased), field("")); })) << typed << "\n" << device.log().toStdString();
            return;
        }
        FAIL() << "the field never took the keyboard: " << device.log().toStdString();
    }
    // The field's text as it last printed it after `from` (empty when it printed none).
    static std::string lastFieldText(Device& device, int from) {
        std::string text;
        for (const json& line : since(device, from))
            if (line.contains("field")) text = line["field"].value("text", std::string());
        return text;
    }
    static bool contains(const std::vector<json>& lines, const json& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    void type(const QString& text) { ASSERT_EQ(runOnDisplay(xvfb_.display(), "xdotool", {"type", "--delay", "60", text}), 0); }
    void key(const QString& name) { ASSERT_EQ(runOnDisplay(xvfb_.display(), "xdotool", {"key", "--delay", "60", name}), 0); }
    // The number of lines the device has printed so far (the reader keeps them all).
    static int mark(Device& device) {
        device.lines->poll();
        return int(device.lines->transcript().split('\n').size());
    }
    // The probe lines printed after `from`.
    static std::vector<json> since(Device& device, int from) {
        device.lines->poll();
        std::vector<json> lines;
        const QStringList all = device.lines->transcript().split('\n');
        for (int i = std::max(0, from - 1); i < all.size(); ++i) {
            const json j = probeJson(all[i]);
            if (!j.is_null()) lines.push_back(j);
        }
        return lines;
    }
    // Waits until every one of `expected` has been printed after `from`, in any order.
    bool printedAll(Device& device, int from, std::vector<json> expected) {
        return until([&] {
            const std::vector<json> lines = since(device, from);
            return std::all_of(expected.begin(), expected.end(),
                               [&](const json& e) { return std::find(lines.begin(), lines.end(), e) != lines.end(); });
        });
    }
    // Waits until the token popover lists `id` (or, for an empty id, offers the new label
    // `term`) with a row chosen: Enter or Tab before the search's answer chooses nothing, as for
    // a user who pressed it before the rows showed.
    bool popoverLists(Device& device, const std::string& id, const std::string& term = {}) {
        return until([&] {
            const json state = ok(device, {{"method", "smartFieldPopover"}});
            const json items = state.value("items", json::array());
            if (state.value("selected", -1) < 0) return false;
            return id.empty() ? state.value("term", std::string()) == term : std::find(items.begin(), items.end(), json(id)) != items.end();
        });
    }
    static json field(const std::string& text) {
        return {{"field", {{"text", text}, {"caret", int(QString::fromStdString(text).size())}}}};
    }
    void grab(Device& device, const char* method, const QString& name) {
        const QString keep = qEnvironmentVariable("QUILLANE_SMART_FIELDS_E2E_KEEP", device.runtime.home.path());
        QDir().mkpath(keep);
        for (const char* theme : {"light", "dark"}) {
            const QString path = keep + QStringLiteral("/%1-%2.png").arg(name, QString::fromLatin1(theme));
            ok(device, {{"method", method}, {"path", path.toStdString()}, {"theme", theme}});
            EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
        }
    }
};

TEST_F(SmartFieldsAcrossProcesses, MentionsLabelsAndDueDatesTypedIntoTheRealWindows) {
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is needed";
    // Bob's account, registered with his name.
    const std::string bob = registeredAccount(QStringLiteral("bob@example.com"), "Bob", "Builder");
    ASSERT_FALSE(bob.empty());
    Device& a = firstDeviceOfAlice("A");
    const std::string list = newId(), task = newId();
    ok(a, {{"method", "createDocument"}, {"documentId", list}, {"title", "Shared"}});
    const QString db = a.databaseFile();
    // The list is on the server before it is shared.
    ASSERT_TRUE(until([&] { return databaseValue(db, "SELECT count(*) FROM jobs") == json(0); }, 60000)) << a.log().toStdString();
    ok(a, {{"method", "shareDocument"}, {"documentId", list}, {"userId", bob}, {"email", "bob@example.com"}});
    ok(a, {{"method", "createTask"}, {"title", "Labelled"}, {"taskId", task}});
    ok(a, {{"method", "repository"}, {"call", "addLabels"},
           {"arguments", {{"taskId", task}, {"labels", {"Work"}}, {"updatedAt", "2026-12-01T10:00:00.000Z"}}}});
    // The share records Bob among her users (by his address; the stand-in's collaborators carry
    // no names, so his row gets the name his account has).
    ASSERT_TRUE(until([&] { return databaseValue(db, "SELECT count(*) FROM users WHERE id = ?", QString::fromStdString(bob)) == json(1); }))
        << a.log().toStdString();
    ASSERT_EQ(databaseWrite(db, "UPDATE users SET first_name = ?, last_name = ? WHERE id = ?", {"Bob", "Builder", QString::fromStdString(bob)}),
              QString());
    const json bobName = databaseRows(db, "SELECT first_name, last_name FROM users WHERE id = ?", QString::fromStdString(bob));
    ASSERT_EQ(bobName.size(), 1u) << bobName.dump();
    const std::string bobDisplay = QString::fromStdString(bobName[0][0].get<std::string>() + " " + bobName[0][1].get<std::string>())
                                       .trimmed()
                                       .toStdString();
    ASSERT_EQ(bobDisplay, "Bob Builder") << bobName.dump();

    // The task-row title field.
    ok(a, {{"method", "smartField"}, {"host", "title"}});
    const QString title = windowNamed(QStringLiteral("Task title"));
    ASSERT_FALSE(title.isEmpty());
    focusField(a, title, 200, 125);
    // Each choice key goes once the field holds every typed key: xdotool can end before the
    // window has read the last of them.
    int from = mark(a);
    type(QStringLiteral("@bo"));
    ASSERT_TRUE(printedAll(a, from, {field("@bo")})) << a.log().toStdString();
    ASSERT_TRUE(popoverLists(a, bob)) << ok(a, {{"method", "smartFieldPopover"}}).dump();
    from = mark(a);
    key(QStringLiteral("Return"));
    EXPECT_TRUE(printedAll(a, from, {{{"userSubmitted", bob}}, field("")})) << a.log().toStdString();
    from = mark(a);
    type(QStringLiteral("#wor"));
    ASSERT_TRUE(printedAll(a, from, {field("#wor")}));
    ASSERT_TRUE(popoverLists(a, "Work")) << ok(a, {{"method", "smartFieldPopover"}}).dump();
    grab(a, "grabSmartField", QStringLiteral("title-label-popover"));
    from = mark(a);
    key(QStringLiteral("Tab"));
    EXPECT_TRUE(printedAll(a, from, {{{"labelSubmitted", "Work"}}, field("")}));
    from = mark(a);
    type(QStringLiteral("#brandnew"));
    ASSERT_TRUE(printedAll(a, from, {field("#brandnew")}));
    ASSERT_TRUE(popoverLists(a, {}, "brandnew")) << ok(a, {{"method", "smartFieldPopover"}}).dump();
    from = mark(a);
    key(QStringLiteral("Return"));
    EXPECT_TRUE(printedAll(a, from, {{{"labelSubmitted", "brandnew"}}, field("")}));

    from = mark(a);
    type(QStringLiteral("Call mom tomorrow"));
    ASSERT_TRUE(printedAll(a, from, {field("Call mom tomorrow")}));
    grab(a, "grabSmartField", QStringLiteral("title-due-date"));
    from = mark(a);
    key(QStringLiteral("Tab"));
    const std::string tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate).toStdString();
    EXPECT_TRUE(printedAll(a, from, {{{"dueDate", {{"due", {{"date", tomorrow}, {"runtimeType", "date"}}}, {"repetition", nullptr}}}},
                                     field("Call mom ")}));

    // Declined: typing on does not offer it again, and Tab then is no acceptance.
    from = mark(a);
    type(QStringLiteral("tomorrow"));
    ASSERT_TRUE(printedAll(a, from, {field("Call mom tomorrow")}));
    from = mark(a);
    key(QStringLiteral("Escape"));
    type(QStringLiteral(" please"));
    key(QStringLiteral("Tab"));
    type(QStringLiteral("!"));
    ASSERT_TRUE(printedAll(a, from, {field("Call mom tomorrow please!")}));
    const std::vector<json> afterDecline = since(a, from);
    for (const json& line : afterDecline) EXPECT_FALSE(line.contains("dueDate")) << line.dump() << "\nafter the decline: " << json(afterDecline).dump();
    grab(a, "grabSmartField", QStringLiteral("title-declined"));

    // The chat input keeps the chosen person.
    ok(a, {{"method", "smartField"}, {"host", "chat"}});
    const QString chat = windowNamed(QStringLiteral("Chat message"));
    ASSERT_FALSE(chat.isEmpty());
    focusField(a, chat, 200, 125);
    from = mark(a);
    type(QStringLiteral("@bo"));
    ASSERT_TRUE(printedAll(a, from, {field("@bo")}));
    ASSERT_TRUE(popoverLists(a, bob)) << ok(a, {{"method", "smartFieldPopover"}}).dump();
    grab(a, "grabSmartField", QStringLiteral("chat-mention-popover"));
    from = mark(a);
    key(QStringLiteral("Return"));
    EXPECT_TRUE(printedAll(a, from, {{{"userSubmitted", bob}}, field("@" + bobDisplay + " ")}));
    grab(a, "grabSmartField", QStringLiteral("chat-stable-token"));

    // An auto-styled message: the web link opens, the file link does not.
    const json shown = ok(a, {{"method", "autoStyleText"},
                              {"text", "@[user:" + bob + "] see https://example.com/plan and file:///etc/passwd"},
                              {"selectable", true}});
    ASSERT_EQ(shown["links"].size(), 2u) << shown.dump();
    const QString message = windowNamed(QStringLiteral("Message"));
    ASSERT_FALSE(message.isEmpty());
    grab(a, "grabAutoStyleText", QStringLiteral("auto-styled"));
    const json file = shown["links"][1];
    const json web = shown["links"][0];
    EXPECT_EQ(web["text"], "https://example.com/plan");
    from = mark(a);
    focusAndClick(message, file["x"].get<int>(), file["y"].get<int>());
    focusAndClick(message, web["x"].get<int>(), web["y"].get<int>());
    ASSERT_TRUE(printedAll(a, from, {{{"opened", "https://example.com/plan"}}}));
    for (const json& line : since(a, from)) EXPECT_FALSE(line.contains("opened") && line["opened"] != "https://example.com/plan") << line.dump();
}

}  // namespace
}  // namespace quillane::host
