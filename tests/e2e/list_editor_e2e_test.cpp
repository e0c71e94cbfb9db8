// A list's body typed into Alice's real window with the keys (xdotool): the typed shortcuts, the
// task keys, the tags and the block-type menu, read back from the stand-in's copy of the body, its
// requests and the device's tasks table.

#include "tests/e2e/device_rig.h"
#include "tests/e2e/e2e_support.h"

#include "kit/json/json_parse.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <signal.h>

#include <gtest/gtest.h>

namespace quillane::host::e2e {
namespace {

class ListEditorAcrossProcesses : public StandInDevices {
protected:
    // Alice's first window on a new list "Trip", the keyboard in its body.
    struct AliceOnANewList {
        Device& alice;
        std::string list;
        QString window;
    };
    // Where the device's keyboard is (the window's focus probe), and whether it is in the list's body.
    json keyboardOf(Device& device) { return ok(device, {{"method", "focus"}}); }
    bool inEditorOf(Device& device) {
        return keyboardOf(device).value("path", json::array()).dump().find("ZynDocumentEditorView") != std::string::npos;
    }
    AliceOnANewList aliceOnANewList() {
        Device& alice = firstDeviceOfAlice("alice");
        std::string list = newId();
        if (HasFailure()) return {alice, list, QString()};
        QString window = openNewList(alice, list);
        EXPECT_FALSE(window.isEmpty());
        return {alice, std::move(list), std::move(window)};
    }
    void click(const json& rect, int dx, int dy) {
        xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(rect.value("x", 0) + dx), QString::number(rect.value("y", 0) + dy)});
        xdotool(xvfb_.display(), {"click", "1"});
    }
    // The stand-in's copy of the list's body, as its lines: each line's text and the keys on its
    // newline ("heading", "list_item", "task_id", ...), plus any link on its text.
    struct Line {
        std::string text;
        json keys;
        std::vector<std::string> links;
    };
    // (`type` 1: a task's notes.)
    // The operations of the stand-in's copy of a body.
    json serverOps(const std::string& listId, int type = 0) {
        const json state = server_.control("delta-state", {{"uuid", listId}, {"type", type}}).json();
        json contents = state.value("contents", json::array());
        if (contents.is_string()) contents = kit::parseJsonOrDiscarded(contents.get<std::string>());
        return contents.is_array() ? contents : contents.value("ops", json::array());
    }
    // The text of the list's body that carries the inline `attribute` ("bold", "italic", ...).
    std::string textWith(const std::string& listId, const std::string& attribute) {
        std::string out;
        for (const auto& op : serverOps(listId))
            if (op.value("insert", json()).is_string() && op.value("attributes", json::object()).value(attribute, false))
                out += op["insert"].get<std::string>();
        return out;
    }
    std::vector<Line> serverLines(const std::string& listId, int type = 0) {
        std::vector<Line> lines;
        Line current;
        for (const auto& op : serverOps(listId, type)) {
            const json insert = op.value("insert", json());
            const json attributes = op.value("attributes", json::object());
            if (insert.is_string()) {
                const std::string text = insert.get<std::string>();
                for (char ch : text) {
                    if (ch == '\n') {
                        current.keys = attributes;
                        lines.push_back(current);
                        current = Line();
                    } else {
                        current.text += ch;
                    }
                }
                if (attributes.contains("link") && text != "\n") current.links.push_back(attributes["link"].dump());
            } else if (insert.is_object()) {
                current.text += "[" + (insert.empty() ? std::string("embed") : insert.begin().key()) + "]";
            }
        }
        return lines;
    }
    static std::string describe(const std::vector<Line>& lines) {
        std::string out;
        for (const auto& line : lines) out += line.text + " " + line.keys.dump() + "\n";
        return out;
    }
    // A new list of Alice's open in her window with the caret in its empty line; the window's id.
    QString clipboardOut(const QString& type) {
        QString out;
        runOnDisplay(xvfb_.display(), "xclip", {"-o", "-selection", "clipboard", "-t", type}, &out);
        return out;
    }
    // Puts the file on the clipboard as `type`. xclip's command returns before its background
    // copy owns the selection: a paste right then would read what was there before, so the wait
    // is for the clipboard to give the file back.
    // Another program owning the desktop clipboard with `formats` ("<MIME type>=<file>"), as
    // clipboard_offer.cpp does, once it says it owns it.
    void offerOnTheClipboard(QProcess& owner, const QStringList& formats) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", xvfb_.display());
        // The test runner's own choice of platform (offscreen) would own no X clipboard.
        environment.insert("QT_QPA_PLATFORM", "xcb");
        owner.setProcessEnvironment(environment);
        owner.start(QUILLANE_CLIPBOARD_OFFER, formats);
        QByteArray said;
        ASSERT_TRUE(until([&] {
            owner.waitForReadyRead(50);
            said += owner.readAllStandardOutput();
            return said.contains("OFFERED") || owner.state() == QProcess::NotRunning;
        }, 15000) && said.contains("OFFERED")) << "exit " << owner.exitCode() << ": " << owner.readAllStandardError().toStdString();
    }
    // The file at `path` made of `count` lines, `line(i)` each, one newline between them: its size.
    static qint64 writeLines(const QString& path, int count, const std::function<std::string(int)>& line) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly)) return -1;
        qint64 bytes = 0;
        for (int i = 0; i < count; ++i) bytes += out.write(QByteArray::fromStdString(line(i) + (i + 1 < count ? "\n" : "")));
        return bytes;
    }
    void copyToClipboard(const QString& file, const QString& type) {
        ASSERT_EQ(runOnDisplay(xvfb_.display(), "xclip", {"-selection", "clipboard", "-t", type, "-i", file}), 0);
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
        const QString content = QString::fromUtf8(in.readAll());
        ASSERT_TRUE(until([&] { return clipboardOut(type) == content; }, 10000)) << clipboardOut(type).toStdString();
    }
    // Whether `bytes` are now the whole file at `path`.
    static bool written(const QString& path, const QByteArray& bytes) {
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    }
    // What the stand-in kept of the upload of attachment `id` (within 30 s): its record, with the
    // part the file was sent as under "upload"; null when it kept none.
    json keptUpload(const std::string& id) {
        json kept;
        if (!until([&] {
                const auto answer = server_.control("upload", {{"id", id}});
                if (answer.status != 200) return false;
                kept = answer.json();
                return true;
            }, 30000))
            return json();
        for (const auto& part : kept.value("parts", json::array()))
            if (part.value("name", std::string()) == "upload") kept["upload"] = part;
        return kept;
    }
    static const Line* lineContaining(const std::vector<Line>& lines, const std::string& text) {
        for (const auto& line : lines)
            if (line.text.find(text) != std::string::npos) return &line;
        return nullptr;
    }
    // Whether a line of the stand-in's copy of the list holds `text` (within 30 s): the window has
    // read every key typed before it.
    bool typedReached(const std::string& list, const std::string& text) {
        return until([&] {
            const std::vector<Line> now = serverLines(list);
            return std::any_of(now.begin(), now.end(), [&](const Line& l) { return l.text.find(text) != std::string::npos; });
        }, 30000);
    }
    static const Line* lineWithText(const std::vector<Line>& lines, const std::string& text) {
        // Tags leave the space typed before them.
        for (const auto& line : lines)
            if (QString::fromStdString(line.text).trimmed().toStdString() == text) return &line;
        return nullptr;
    }
};

TEST_F(ListEditorAcrossProcesses, TypedLinesTaskKeysTagsMenuAndLinksReachTheStandIn) {
    // Bob's account, registered with his name, shares the list; a task of Alice's carries the
    // label "home".
    const std::string bob = registeredAccount(QStringLiteral("bob@example.com"), "Bob", "Builder");
    ASSERT_FALSE(bob.empty());
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    const std::string list = newId(), labelled = newId();
    ok(alice, {{"method", "createDocument"}, {"documentId", list}, {"title", "Plans"}});
    const QString db = alice.databaseFile();
    ASSERT_TRUE(until([&] { return databaseValue(db, "SELECT count(*) FROM jobs") == json(0); }, 60000)) << alice.log().toStdString();
    ok(alice, {{"method", "shareDocument"}, {"documentId", list}, {"userId", bob}, {"email", "bob@example.com"}});
    ok(alice, {{"method", "createTask"}, {"title", "Labelled"}, {"taskId", labelled}});
    ok(alice, {{"method", "repository"}, {"call", "addLabels"},
               {"arguments", {{"taskId", labelled}, {"labels", {"home"}}, {"updatedAt", "2026-12-01T10:00:00.000Z"}}}});
    ASSERT_TRUE(until([&] { return databaseValue(db, "SELECT count(*) FROM users WHERE id = ?", QString::fromStdString(bob)) == json(1); }));
    ASSERT_EQ(databaseWrite(db, "UPDATE users SET first_name = ?, last_name = ? WHERE id = ?", {"Bob", "Builder", QString::fromStdString(bob)}),
              QString());
    ok(alice, {{"method", "replaceRoute"}, {"path", "/lists/" + list}});
    json editor;
    ASSERT_TRUE(until([&] {
        editor = ok(alice, {{"method", "controlRect"}, {"name", "ZynDocumentEditorView"}});
        return editor.value("shown", false);
    }, 60000)) << alice.log().toStdString();
    const QString window = windowOf(alice);
    ASSERT_FALSE(window.isEmpty());
    // The empty body's line takes the caret.
    click(editor, 60, 28);  // past the lines' gutter (52)

    type(window, "## Plan");
    keys(window, "Return");
    type(window, "- a");
    keys(window, "Return Return");
    type(window, "1. b");
    keys(window, "Return Return");
    type(window, "> q");
    keys(window, "Return Return");
    type(window, "---");
    type(window, "[]buy milk");
    // Ctrl+D completes the task at the caret.
    keys(window, "ctrl+d");
    // "@bo" and Enter assign Bob; "#ho" and Enter label the task "home". Each Enter goes once the
    // typed token has reached the stand-in: the window has read every key before it, so the
    // token's popover is the one Enter answers (xdotool can end before the window has read the
    // last key, and an Enter read first would start a new line).
    type(window, " @bo");
    ASSERT_TRUE(typedReached(list, "buy milk @bo")) << describe(serverLines(list));
    keys(window, "Return");
    type(window, "#ho");
    ASSERT_TRUE(typedReached(list, "#ho")) << describe(serverLines(list));
    keys(window, "Return");

    std::vector<Line> lines;
    ASSERT_TRUE(until([&] {
        lines = serverLines(list);
        const Line* task = lineWithText(lines, "buy milk");
        return lineWithText(lines, "Plan") && task && task->keys.contains("task_id") && lineWithText(lines, "q");

    }, 30000)) << describe(lines) << alice.log().toStdString();
    EXPECT_EQ(lineWithText(lines, "Plan")->keys.value("heading", json()), json(2)) << describe(lines);
    ASSERT_TRUE(lineWithText(lines, "a")) << describe(lines);
    EXPECT_TRUE(lineWithText(lines, "a")->keys.contains("list_item")) << describe(lines);
    ASSERT_TRUE(lineWithText(lines, "b")) << describe(lines);
    EXPECT_NE(lineWithText(lines, "b")->keys.value("list_item", json()), lineWithText(lines, "a")->keys.value("list_item", json())) << describe(lines);
    EXPECT_TRUE(lineWithText(lines, "q")->keys.contains("blockquote")) << describe(lines);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const Line& l) { return l.text.find("[horizontal_rule]") != std::string::npos || l.keys.contains("horizontal_rule"); }))
        << describe(lines);

    // The task: created with its typed title, completed, assigned to Alice, labelled "home".
    const std::string taskId = lineWithText(lines, "buy milk")->keys.value("task_id", std::string());
    ASSERT_FALSE(taskId.empty()) << describe(lines);
    const QString task = QString::fromStdString(taskId);
    json row;
    EXPECT_TRUE(until([&] {
        row = databaseRows(alice.databaseFile(),
                           QStringLiteral("SELECT trim(title), completed_at IS NOT NULL, assignee_id, (SELECT group_concat(l.title) FROM tasks_labels tl "
                                          "JOIN labels l ON l.id = tl.label_id WHERE tl.task_id = tasks.id) FROM tasks WHERE id = ?"),
                           task);
        return !row.empty() && row[0][0] == json("buy milk") && row[0][1] == json(1) && row[0][3] == json("home") && row[0][2] == json(bob);
    }, 30000)) << row.dump();
    grab(alice, "list-editor-light");
    // Ctrl+/ opens the block-type menu beside the line; Escape closes it.
    keys(window, "ctrl+slash");
    EXPECT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "BlockTypeSelectionMenu"}}).value("shown", false); }));
    grab(alice, "list-editor-block-menu-light");
    keys(window, "Escape");
    EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "BlockTypeSelectionMenu"}}).value("shown", true); }));

    // A word, selected, Ctrl+L, "example.org" and Enter: the word links to https://example.org.
    keys(window, "End Return Return");
    type(window, "site");
    keys(window, "shift+Home");
    keys(window, "ctrl+l");
    // The address is typed once its field shows with the keyboard, as a user would.
    EXPECT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "EditorToolbarUrlField"}}).value("focused", false); }))
        << "no address field with the keyboard" << inputTrace(alice);
    type(window, "example.org");
    grab(alice, "list-editor-url-field-light");
    keys(window, "Return");
    EXPECT_TRUE(until([&] {
        lines = serverLines(list);
        const Line* site = lineWithText(lines, "site");
        return site && !site->links.empty() && site->links.front() == "\"https://example.org\"";
    }, 30000)) << describe(lines) << inputTrace(alice);
    // The gutter's "+" above the first line adds an empty line there.
    const json plus = ok(alice, {{"method", "controlRect"}, {"name", "newItemDividerButton"}, {"topmost", true}});
    ASSERT_TRUE(plus.value("shown", false)) << plus.dump();
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(plus.value("x", 0) + 30), QString::number(plus.value("y", 0) + 10)});
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(plus.value("x", 0) + 35), QString::number(plus.value("y", 0) + 10)});
    grab(alice, "list-editor-gutter-plus-light");
    xdotool(xvfb_.display(), {"click", "1"});
    EXPECT_TRUE(until([&] {
        lines = serverLines(list);
        return lines.size() >= 2 && lines[0].text.empty() && !lines[0].keys.contains("heading") && lines[1].text == "Plan";
    }, 30000)) << describe(lines);
    // The caret is in the new line, with the keyboard in the editor: what is typed next lands there.
    const auto inEditor = [&] { return inEditorOf(alice); };
    EXPECT_TRUE(until(inEditor, 10000)) << ok(alice, {{"method", "focus"}}).dump() << inputTrace(alice);
    type(window, "top");
    EXPECT_TRUE(until([&] {
        lines = serverLines(list);
        return lines.size() >= 2 && lines[0].text == "top" && lines[1].text == "Plan";
    }, 30000)) << describe(lines) << inputTrace(alice);
    // The "+" in the gap between two lines adds the line between them, with the caret in it.
    const json itemA = ok(alice, {{"method", "editorLineRect"}, {"index", 2}});
    ASSERT_TRUE(itemA.value("shown", false)) << itemA.dump();
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(plus.value("x", 0) + 30), QString::number(itemA.value("y", 0))});
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(plus.value("x", 0) + 35), QString::number(itemA.value("y", 0))});
    xdotool(xvfb_.display(), {"click", "1"});
    EXPECT_TRUE(until(inEditor, 10000)) << ok(alice, {{"method", "focus"}}).dump() << inputTrace(alice);
    type(window, "mid");
    EXPECT_TRUE(until([&] {
        lines = serverLines(list);
        return lines.size() >= 4 && lines[1].text == "Plan" && lines[2].text == "mid" && lines[3].text == "a";
    }, 30000)) << describe(lines) << inputTrace(alice);
    if (!qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) {
        ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        grab(alice, "list-editor-dark");
    }
}

// The editor's keys typed one after the other into a new list, each step of the table checked
// once the stand-in's copy of the body shows what it wrote: where the keyboard is after it (the
// window's focus probe), what the page shows (snackbars, the clipboard) and what is stored.
// Tab and Shift+Tab indent and un-indent items and keep the keyboard; Ctrl+A takes the caret's
// line, then the whole list; Escape at a caret leaves the editor; Ctrl+Shift+R removes a task line
// with "Removed from this list" and leaves the caret on the line before; Enter in the link field
// brings the keyboard back; plain text of many lines pastes a line per line, its bullets and
// numbers as items.
TEST_F(ListEditorAcrossProcesses, EditorKeysKeepTheKeyboardWhereTheyShouldStepByStep) {
    inBerlinAwayFromMidnight();
    auto onList = aliceOnANewList();
    auto& alice = onList.alice;
    auto& list = onList.list;
    auto& window = onList.window;
    ASSERT_FALSE(HasFailure());
    const auto keyboard = [&] { return keyboardOf(alice); };
    const auto inEditor = [&] { return inEditorOf(alice); };
    const auto item = [](const std::vector<Line>& lines, const std::string& text, int indent) {
        const Line* line = lineWithText(lines, text);
        return line && line->keys.contains("list_item") && line->keys.value("indent", 0) == indent;
    };
    const auto clipboardHolds = [&](const QString& expected) { return until([&] { return clipboardOut(QStringLiteral("UTF8_STRING")).trimmed() == expected; }, 10000); };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pasted = folder.filePath("pasted.txt");
    {
        QFile file(pasted);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Packing\n- socks\n  - wool\n1. passport\n2. tickets\nlast line");
    }

    struct Step {
        const char* label;
        const char* text;  // typed first, when given
        const char* keys;  // then pressed, when given
        std::function<bool(const std::vector<Line>&)> stored;
        bool keyboardInEditor;
        std::function<void()> also;  // what else the step checks
    };
    const std::vector<Step> steps{
        {"a bullet, Enter, Tab", "- a", "Return Tab", nullptr, true, nullptr},
        {"b typed after Tab is the nested item", "b", nullptr, [&](const auto& l) { return item(l, "a", 0) && item(l, "b", 1); }, true, nullptr},
        {"Enter and Shift+Tab", nullptr, "Return shift+Tab", nullptr, true, nullptr},
        {"c is back at the first level", "c", nullptr, [&](const auto& l) { return item(l, "a", 0) && item(l, "b", 1) && item(l, "c", 0); }, true, nullptr},
        {"Ctrl+B at the caret makes what is typed next bold", nullptr, "ctrl+b", nullptr, true, nullptr},
        {"", "dd", "ctrl+b", [&](const auto&) { return textWith(list, "bold") == "dd"; }, true, nullptr},
        {"Ctrl+I over the selection", nullptr, "shift+Left shift+Left shift+Left ctrl+i", [&](const auto&) { return textWith(list, "italic") == "cdd"; }, true, nullptr},
        {"Ctrl+Shift+X strikes it through; Ctrl+Shift+B and Ctrl+Alt+I change nothing", nullptr, "ctrl+shift+x ctrl+shift+b ctrl+alt+i Right",
         [&](const auto&) { return textWith(list, "strike") == "cdd" && textWith(list, "italic") == "cdd" && textWith(list, "bold") == "dd"; }, true, nullptr},
        // The prefixes typed at a line's start: spaces may lead a bullet or a number but not a
        // quote; a number keeps a heading and a task line what they are, a bullet does not keep a
        // heading; "[]" typed in a task line is only text.
        {"spaces then a bullet make an item", nullptr, "Return Return", nullptr, true, nullptr},
        {"", "  * lead", nullptr, [&](const auto& l) { const Line* x = lineWithText(l, "lead"); return x && x->keys.value("list_item", json()) == json("unordered"); }, true, nullptr},
        {"a space before the quote sign leaves a paragraph", nullptr, "Return Return", nullptr, true, nullptr},
        {"", " > noquote", "Return", [&](const auto& l) {
             const Line* x = lineWithText(l, "> noquote");
             return x && !x->keys.contains("blockquote") && !x->keys.contains("list_item");
         }, true, nullptr},
        {"1) makes a numbered item", "1) first", nullptr, [&](const auto& l) { const Line* x = lineWithText(l, "first"); return x && x->keys.value("list_item", json()) == json("ordered"); }, true, nullptr},
        {"a number typed at a heading's start keeps the heading", nullptr, "Return Return", nullptr, true, nullptr},
        {"", "## H one", "Home", nullptr, true, nullptr},
        {"", "1. ", nullptr, [&](const auto& l) {
             const Line* x = lineWithText(l, "1. H one");
             return x && x->keys.value("heading", json()) == json(2) && !x->keys.contains("list_item");
         }, true, nullptr},
        {"a bullet typed at a heading's start makes an item", nullptr, "End Return", nullptr, true, nullptr},
        {"", "## H two", "Home", nullptr, true, nullptr},
        {"", "* ", nullptr, [&](const auto& l) {
             const Line* x = lineWithText(l, "H two");
             return x && x->keys.value("list_item", json()) == json("unordered") && !x->keys.contains("heading");
         }, true, nullptr},
        {"a number and [] typed at a task line's start leave it a task line", nullptr, "End Return Return", nullptr, true, nullptr},
        {"", "[]task one", "Home", nullptr, true, nullptr},
        {"", "1. ", "Home", nullptr, true, nullptr},
        {"", "[]", "End Return Return", [&](const auto& l) {
             const Line* x = lineWithText(l, "[]1. task one");
             return x && x->keys.contains("task_id") && !x->keys.contains("list_item");
         }, true, nullptr},
        {"three paragraphs, the caret inside the second", nullptr, "Return Return", nullptr, true, nullptr},
        {"", "p1", "Return", nullptr, true, nullptr},
        {"", "p2", "Return", nullptr, true, nullptr},
        {"", "p3", "Up Left", [&](const auto& l) { return lineWithText(l, "p3") != nullptr; }, true, nullptr},
        {"Ctrl+A takes the caret's line whole", nullptr, "ctrl+a ctrl+c", nullptr, true,
         [&] { EXPECT_TRUE(clipboardHolds(QStringLiteral("p2"))) << clipboardOut(QStringLiteral("UTF8_STRING")).toStdString(); }},
        {"a second Ctrl+A takes the whole list", nullptr, "ctrl+a ctrl+c", nullptr, true,
         [&] {
             EXPECT_TRUE(until([&] {
                 const QString all = clipboardOut(QStringLiteral("UTF8_STRING"));
                 return all.contains(QStringLiteral("a")) && all.contains(QStringLiteral("p1")) && all.contains(QStringLiteral("p3"));
             }, 10000)) << clipboardOut(QStringLiteral("UTF8_STRING")).toStdString();
         }},
        {"Right collapses the selection at the end; Escape at the caret leaves the editor", nullptr, "Right Escape", nullptr, false, nullptr},
        // (That it wrote nothing shows once a later key has reached the list.)
        {"a letter after Escape goes to no line of the list", "z", nullptr, nullptr, false, nullptr},
    };
    std::vector<Line> lines;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        if (step.text) type(window, QString::fromUtf8(step.text));
        if (step.keys) keys(window, QString::fromUtf8(step.keys));
        if (step.stored) {
            EXPECT_TRUE(until([&] { return step.stored(lines = serverLines(list)); }, 30000)) << describe(lines) << inputTrace(alice);
        }
        if (step.keyboardInEditor) {
            EXPECT_TRUE(inEditor()) << keyboard().dump() << inputTrace(alice);
        } else {
            EXPECT_TRUE(until([&] { return !inEditor(); }, 10000)) << keyboard().dump() << inputTrace(alice);
        }
        if (step.also) step.also();
        if (HasFailure()) break;
    }
    ASSERT_FALSE(HasFailure());

    // Back in the editor by a click on the last line's end; a task line removed by its key.
    json p3 = ok(alice, {{"method", "editorLineRect"}, {"text", "p3"}});
    ASSERT_TRUE(p3.value("shown", false)) << p3.dump();
    click(p3, p3.value("width", 200) - 10, p3.value("height", 20) / 2);
    ASSERT_TRUE(until(inEditor, 10000)) << keyboard().dump() << inputTrace(alice);
    keys(window, "End Return");
    type(window, "[]gone soon");
    ASSERT_TRUE(until([&] {
        const Line* task = lineWithText(lines = serverLines(list), "gone soon");
        return task && task->keys.contains("task_id");
    })) << describe(lines);
    keys(window, "ctrl+shift+r");
    json snackbars;
    EXPECT_TRUE(until([&] {
        snackbars = ok(alice, {{"method", "snackbars"}});
        return snackbars.value("messages", json::array()).dump().find("Removed from this list") != std::string::npos;
    })) << snackbars.dump();
    EXPECT_TRUE(inEditor()) << keyboard().dump();
    // The caret stands at the end of the line before: the next key writes there.
    type(window, "4");
    EXPECT_TRUE(until([&] {
        lines = serverLines(list);
        return lineWithText(lines, "p34") && !lineContaining(lines, "gone soon");
    })) << describe(lines) << inputTrace(alice);
    EXPECT_FALSE(lineContaining(lines, "z")) << "the letter typed after Escape reached the list\n" << describe(lines);
    EXPECT_TRUE(inEditor()) << keyboard().dump();

    // A word linked through Ctrl+L and Enter: the keyboard is the editor's again.
    keys(window, "Return");
    type(window, "site");
    keys(window, "shift+Home ctrl+l");
    ASSERT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "EditorToolbarUrlField"}}).value("focused", false); }))
        << keyboard().dump() << inputTrace(alice);
    type(window, "example.org");
    keys(window, "Return");
    EXPECT_TRUE(until([&] {
        const Line* site = lineWithText(lines = serverLines(list), "site");
        return site && !site->links.empty();
    })) << describe(lines);
    EXPECT_TRUE(until(inEditor, 10000)) << keyboard().dump() << inputTrace(alice);
    keys(window, "End");
    type(window, " ok");
    EXPECT_TRUE(until([&] { return lineWithText(lines = serverLines(list), "site ok") != nullptr; })) << describe(lines) << inputTrace(alice);

    // Plain text of six lines pastes six lines: a paragraph, bullets (one nested), numbers, a paragraph.
    keys(window, "End Return");
    copyToClipboard(pasted, QStringLiteral("UTF8_STRING"));
    keys(window, "ctrl+v");
    EXPECT_TRUE(until([&] {
        lines = serverLines(list);
        const Line* passport = lineWithText(lines, "passport");
        const Line* tickets = lineWithText(lines, "tickets");
        return lineWithText(lines, "Packing") && item(lines, "socks", 0) && item(lines, "wool", 1) && passport && tickets &&
               passport->keys.value("list_item", json()) == tickets->keys.value("list_item", json()) &&
               passport->keys.value("list_item", json()) != lineWithText(lines, "socks")->keys.value("list_item", json()) &&
               lineWithText(lines, "last line") && !lineWithText(lines, "last line")->keys.contains("list_item");
    })) << describe(lines);
    EXPECT_TRUE(inEditor()) << keyboard().dump();

    // A task line's words "tomorrow" are offered as its due date; Enter takes it, the words go.
    keys(window, "End Return");
    type(window, "[]Buy bread tomorrow");
    json popover;
    EXPECT_TRUE(until([&] { return (popover = ok(alice, {{"method", "controlRect"}, {"name", "DueDatePopover"}})).value("shown", false); }))
        << popover.dump() << describe(serverLines(list)) << inputTrace(alice);
    grab(alice, "list-editor-due-date-popover-light");
    EXPECT_TRUE(inEditor()) << keyboard().dump();
    // The appearance changed meanwhile (the desktop turned dark) keeps the offer and the keyboard.
    const auto dark = [&] { return command(alice, {{"method", "shell"}}).value("shell", json::object()).value("dark", false); };
    ok(alice, {{"method", "changeAccountSettings"}, {"appearance", "dark"}});
    EXPECT_TRUE(until(dark, 30000)) << "the window turns dark";
    EXPECT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "DueDatePopover"}}).value("shown", false); }))
        << ok(alice, {{"method", "controlRect"}, {"name", "DueDatePopover"}}).dump() << inputTrace(alice);
    grab(alice, "list-editor-due-date-popover-dark");
    EXPECT_TRUE(inEditor()) << keyboard().dump();
    keys(window, "Return");
    const std::string tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate).toStdString();
    json due;
    EXPECT_TRUE(until([&] {
        const Line* bread = lineWithText(lines = serverLines(list), "Buy bread");
        if (!bread || !bread->keys.contains("task_id")) return false;
        due = databaseValue(alice.databaseFile(), "SELECT due_date FROM tasks WHERE id = ?", QString::fromStdString(bread->keys.value("task_id", std::string())));
        return due.dump().find(tomorrow) != std::string::npos;
    })) << due.dump() << " " << tomorrow << "\n" << describe(lines) << inputTrace(alice);
    EXPECT_TRUE(inEditor()) << keyboard().dump();

    // A file copied in a file manager (its address as text/uri-list) pastes as an attachment line,
    // not as its name.
    const QString copiedFile = folder.filePath("packing-notes.txt");
    {
        QFile file(copiedFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("socks, tent\n");
        QFile uris(folder.filePath("copied.uris"));
        ASSERT_TRUE(uris.open(QIODevice::WriteOnly));
        uris.write(QUrl::fromLocalFile(copiedFile).toEncoded());
    }
    keys(window, "End Return");
    copyToClipboard(folder.filePath("copied.uris"), QStringLiteral("text/uri-list"));
    keys(window, "ctrl+v");
    EXPECT_TRUE(until([&] {
        lines = serverLines(list);
        return std::any_of(lines.begin(), lines.end(), [](const Line& l) { return l.keys.contains("attachment_id"); });
    })) << describe(lines) << inputTrace(alice);
    EXPECT_FALSE(lineContaining(lines, "packing-notes")) << describe(lines);
    EXPECT_TRUE(inEditor()) << keyboard().dump();
    grabBoth(alice, "list-editor-keys");
}

// The keys of a task line and of the block-type menu, one after the other on a new list, each
// checked against what the list stores, what the device holds of the task and where the keyboard
// is afterwards: Alt+T dates the task today and Alt+Shift+D takes the date away; Up at the first
// line goes to the title, and Enter there adds a task line at the top; Enter at the start of a
// task line adds the new line below it with the caret in it; Enter on an empty task
// line makes it a paragraph; Ctrl+/ opens the block-type menu on the line's own type and takes
// the keyboard into it, Down moves, Enter converts and gives the keyboard back, Escape only
// closes; Ctrl+T on the heading opens talk there, and Escape gives the keyboard back.
TEST_F(ListEditorAcrossProcesses, TaskLineAndBlockMenuKeysStepByStep) {
    inBerlinAwayFromMidnight();
    auto onList = aliceOnANewList();
    auto& alice = onList.alice;
    auto& list = onList.list;
    auto& window = onList.window;
    ASSERT_FALSE(HasFailure());
    const auto keyboard = [&] { return keyboardOf(alice); };
    const auto inEditor = [&] { return inEditorOf(alice); };
    const auto inMenu = [&] { return ok(alice, {{"method", "controlRect"}, {"name", "BlockTypeSelectionMenu"}}).value("focused", false); };
    const auto menuShown = [&] { return ok(alice, {{"method", "controlRect"}, {"name", "BlockTypeSelectionMenu.content"}}).value("shown", false); };
    const auto inTalk = [&] { return ok(alice, {{"method", "controlRect"}, {"name", "talkDialog"}}).value("focused", false); };
    type(window, "[]Pack bags");
    std::vector<Line> lines;
    ASSERT_TRUE(until([&] {
        const Line* pack = lineWithText(lines = serverLines(list), "Pack bags");
        return pack && pack->keys.contains("task_id");
    })) << describe(lines);
    const QString task = QString::fromStdString(lineWithText(lines, "Pack bags")->keys.value("task_id", std::string()));
    const auto due = [&] { return databaseValue(alice.databaseFile(), "SELECT due_date FROM tasks WHERE id = ?", task); };
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    const auto texts = [](const std::vector<Line>& l) {
        std::vector<std::string> out;
        for (const Line& line : l) out.push_back(QString::fromStdString(line.text).trimmed().toStdString());
        return out;
    };

    const auto inTitle = [&] { return ok(alice, {{"method", "controlRect"}, {"name", "documentTitleField"}}).value("focused", false); };
    const auto shown = [&](const char* name) { return ok(alice, {{"method", "controlRect"}, {"name", name}}).value("shown", false); };
    const auto focused = [&](const char* name) { return ok(alice, {{"method", "controlRect"}, {"name", name}}).value("focused", false); };
    enum class Keyboard { editor, title, menu, talk, details, assignees, lists };
    struct Step {
        const char* label;
        const char* text;  // typed first, when given
        const char* keys;  // then pressed, when given
        std::function<bool()> holds;  // what the step leads to (within 30 s)
        Keyboard keyboardAt;
    };
    const std::vector<Step> steps{
        {"Alt+T dates the task today", nullptr, "alt+t", [&] { return due().dump().find(today) != std::string::npos; }, Keyboard::editor},
        {"Alt+Shift+D takes the date away", nullptr, "alt+shift+d", [&] { return due().is_null(); }, Keyboard::editor},
        {"Alt+A opens the task's assignee popover, which takes the keyboard", nullptr, "alt+a", [&] { return shown("usersSelectionPopover"); },
         Keyboard::assignees},
        {"Escape closes it and gives the keyboard back", nullptr, "Escape", [&] { return !shown("usersSelectionPopover"); }, Keyboard::editor},
        {"Ctrl+Shift+M opens the list picker, which takes the keyboard", nullptr, "ctrl+shift+m", [&] { return shown("documentSelectionPopover"); },
         Keyboard::lists},
        {"Escape closes it and gives the keyboard back; the task stays", nullptr, "Escape",
         [&] { return !shown("documentSelectionPopover") && lineWithText(lines = serverLines(list), "Pack bags") != nullptr; }, Keyboard::editor},
        {"Up at the first line: the title takes the keyboard", nullptr, "Up", nullptr, Keyboard::title},
        {"Enter in the title: a new task line at the top takes it", nullptr, "Return", nullptr, Keyboard::editor},
        {"", "Passport", nullptr,
         [&] {
             lines = serverLines(list);
             const Line* first = lineWithText(lines, "Passport");
             return first && first->keys.contains("task_id") && texts(lines).size() >= 2 && texts(lines)[0] == "Passport" && texts(lines)[1] == "Pack bags";
         },
         Keyboard::editor},
        {"Enter at the start of the next line adds the new line below it; the caret goes into it", nullptr, "Down Home Return", nullptr, Keyboard::editor},
        {"what is typed then is the third task", "Tickets", nullptr,
         [&] {
             lines = serverLines(list);
             const Line* third = lineWithText(lines, "Tickets");
             return third && third->keys.contains("task_id") && texts(lines).size() >= 3 && texts(lines)[1] == "Pack bags" &&
                    texts(lines)[2] == "Tickets";
         },
         Keyboard::editor},
        {"Enter on an empty task line makes it a paragraph", nullptr, "Return Return", nullptr, Keyboard::editor},
        {"", "Notes", nullptr,
         [&] {
             const Line* notes = lineWithText(lines = serverLines(list), "Notes");
             return notes && !notes->keys.contains("task_id") && !notes->keys.contains("heading");
         },
         Keyboard::editor},
        {"Ctrl+/ opens the block-type menu and takes the keyboard", nullptr, "ctrl+slash", [&] { return menuShown(); }, Keyboard::menu},
        {"Escape closes it and gives the keyboard back", nullptr, "Escape", [&] { return !menuShown(); }, Keyboard::editor},
        {"", nullptr, "ctrl+slash", [&] { return menuShown(); }, Keyboard::menu},
        {"Down three times and Enter: Heading 1", nullptr, "Down Down Down Return",
         [&] {
             const Line* notes = lineWithText(lines = serverLines(list), "Notes");
             return notes && notes->keys.value("heading", json()) == json(1) && !menuShown();
         },
         Keyboard::editor},
        {"the caret stays on the heading", nullptr, "End", nullptr, Keyboard::editor},
        {"", "!", nullptr, [&] { return lineWithText(lines = serverLines(list), "Notes!") != nullptr; }, Keyboard::editor},
        {"Ctrl+T on the heading opens talk there", nullptr, "ctrl+t", [&] { return !talkDialog(alice).is_null(); }, Keyboard::talk},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        if (step.text) type(window, QString::fromUtf8(step.text));
        if (step.keys) keys(window, QString::fromUtf8(step.keys));
        if (step.holds) {
            EXPECT_TRUE(until(step.holds, 30000)) << describe(lines) << due().dump() << inputTrace(alice);
        }
        switch (step.keyboardAt) {
        case Keyboard::editor: EXPECT_TRUE(until(inEditor, 10000)) << keyboard().dump() << inputTrace(alice); break;
        case Keyboard::title: EXPECT_TRUE(until(inTitle, 10000)) << keyboard().dump() << inputTrace(alice); break;
        case Keyboard::menu: EXPECT_TRUE(until(inMenu, 10000)) << keyboard().dump() << inputTrace(alice); break;
        case Keyboard::talk: EXPECT_TRUE(until(inTalk, 10000)) << keyboard().dump() << inputTrace(alice); break;
        case Keyboard::assignees:
            EXPECT_TRUE(until([&] { return focused("usersSelectionPopover"); }, 10000)) << keyboard().dump() << inputTrace(alice);
            break;
        case Keyboard::lists:
            EXPECT_TRUE(until([&] { return focused("documentSelectionPopover"); }, 10000)) << keyboard().dump() << inputTrace(alice);
            break;
        case Keyboard::details: break;
        }
        if (HasFailure()) break;
    }
    ASSERT_FALSE(HasFailure());
    dismissTalkTutorial(alice);
    ASSERT_TRUE(closeTalk(alice, window));
    EXPECT_TRUE(until(inEditor, 10000)) << keyboard().dump() << inputTrace(alice);
    type(window, "?");
    EXPECT_TRUE(until([&] { return lineWithText(lines = serverLines(list), "Notes!?") != nullptr; })) << describe(lines) << inputTrace(alice);
    EXPECT_TRUE(inEditor()) << keyboard().dump();

    // Ctrl+Up and Ctrl+Down step the caret from block to block; Ctrl+Enter on a task line opens
    // its task's details, which take the keyboard.
    const auto inDetails = [&] { return ok(alice, {{"method", "controlRect"}, {"name", "taskDetailsPage"}}).value("focused", false); };
    const std::vector<Step> blocks{
        {"Ctrl+Up goes to the line before", nullptr, "ctrl+Up End", nullptr, Keyboard::editor},
        {"", "1", nullptr, [&] { return lineWithText(lines = serverLines(list), "Tickets1") != nullptr; }, Keyboard::editor},
        {"Ctrl+Down comes back", nullptr, "ctrl+Down End", nullptr, Keyboard::editor},
        {"", "2", nullptr, [&] { return lineWithText(lines = serverLines(list), "Notes!?2") != nullptr; }, Keyboard::editor},
        {"Ctrl+Enter on a task line opens its details", nullptr, "ctrl+Up ctrl+Return",
         [&] {
             const Line* tickets = lineWithText(lines = serverLines(list), "Tickets1");
             return tickets && ok(alice, {{"method", "screen"}}).dump().find("/tasks/" + tickets->keys.value("task_id", std::string("?"))) != std::string::npos;
         },
         Keyboard::details},
    };
    for (const Step& step : blocks) {
        SCOPED_TRACE(step.label);
        if (step.text) type(window, QString::fromUtf8(step.text));
        if (step.keys) keys(window, QString::fromUtf8(step.keys));
        if (step.holds) {
            EXPECT_TRUE(until(step.holds, 30000)) << describe(lines) << inputTrace(alice);
        }
        if (step.keyboardAt == Keyboard::details) {
            EXPECT_TRUE(until(inDetails, 10000)) << keyboard().dump() << inputTrace(alice);
        } else {
            EXPECT_TRUE(until(inEditor, 10000)) << keyboard().dump() << inputTrace(alice);
        }
        if (HasFailure()) break;
    }
}

// The appearance turns (as the desktop's switch to dark at dusk would) while the talk dialog is
// open over a list: the lines are drawn again in the dark look, and the keyboard the dialog took
// from them goes back to them when it closes. The dialog closes on the tutorial's "Let's go"
// and an Escape right after it, heard by a busy window in one turn (the dialog hands over from
// its tutorial while Escape closes it); then once more in the light look, from the step the
// tutorial led to. After each, the next key writes in the list.
TEST_F(ListEditorAcrossProcesses, TalkClosedAfterTheAppearanceTurnedGivesTheKeyboardBackToTheLines) {
    auto onList = aliceOnANewList();
    auto& alice = onList.alice;
    auto& list = onList.list;
    auto& window = onList.window;
    ASSERT_FALSE(HasFailure());
    const auto keyboard = [&] { return keyboardOf(alice); };
    const auto inEditor = [&] { return inEditorOf(alice); };
    const auto inTalk = [&] { return ok(alice, {{"method", "controlRect"}, {"name", "talkDialog"}}).value("focused", false); };
    const auto drawnDark = [&](bool dark) {
        return until([&] {
            const json line = ok(alice, {{"method", "editorLineRect"}, {"text", "Notes"}});
            return line.value("shown", false) && line.value("dark", !dark) == dark;
        });
    };
    std::vector<Line> lines;
    type(window, "Notes");
    ASSERT_TRUE(until([&] { return lineWithText(lines = serverLines(list), "Notes") != nullptr; })) << describe(lines);
    struct Round {
        const char* label;
        const char* appearance;
        bool tutorial;  // the dialog opens on the tutorial, whose "Let's go" comes with the Escape
        const char* typed;
        const char* stored;
    };
    for (const Round& round : {Round{"dark, on the tutorial", "dark", true, "!", "Notes!"},
                               Round{"light, on the step after it", "light", false, "?", "Notes!?"}}) {
        SCOPED_TRACE(round.label);
        keys(window, "ctrl+t");
        ASSERT_TRUE(until(inTalk, 10000)) << keyboard().dump() << inputTrace(alice);
        ok(alice, {{"method", "changeAccountSettings"}, {"appearance", round.appearance}});
        ASSERT_TRUE(drawnDark(std::string(round.appearance) == "dark")) << inputTrace(alice);
        ASSERT_TRUE(inTalk()) << keyboard().dump() << inputTrace(alice);
        if (round.tutorial) {
            ASSERT_TRUE(letsGoAndEscapeHeardAtOnce(alice));
        } else {
            ASSERT_TRUE(closeTalk(alice, window));
        }
        EXPECT_TRUE(until(inEditor, 10000)) << keyboard().dump() << inputTrace(alice);
        type(window, round.typed);
        EXPECT_TRUE(until([&] { return lineWithText(lines = serverLines(list), round.stored) != nullptr; })) << describe(lines) << inputTrace(alice);
        EXPECT_TRUE(inEditor()) << keyboard().dump() << inputTrace(alice);
        if (HasFailure()) break;
    }
}

// Task lines whose task has notes ask before they go: "## " typed at the start of one asks
// "Contents in this task will be lost. Do you want to continue?" (Escape keeps the task), and
// Backspace over a paragraph and two task lines asks "Delete these 2 tasks?" (Escape keeps them,
// Enter deletes them and their tasks). The keyboard is the editor's again after each answer.
TEST_F(ListEditorAcrossProcesses, TaskLinesWithNotesAskBeforeTheyAreConvertedOrDeleted) {
    auto onList = aliceOnANewList();
    auto& alice = onList.alice;
    auto& list = onList.list;
    auto& window = onList.window;
    ASSERT_FALSE(HasFailure());
    const auto inEditor = [&] { return inEditorOf(alice); };
    const auto dialog = [&] { return ok(alice, {{"method", "controlRect"}, {"name", "confirmationDialog"}}); };
    type(window, "intro");
    keys(window, "Return");
    type(window, "[]Buy milk");
    // Enter in a task line starts the next task line.
    keys(window, "Return");
    type(window, "Call Ann");
    std::vector<Line> lines;
    ASSERT_TRUE(until([&] {
        lines = serverLines(list);
        const Line* milk = lineWithText(lines, "Buy milk");
        const Line* ann = lineWithText(lines, "Call Ann");
        return milk && ann && milk->keys.contains("task_id") && ann->keys.contains("task_id");
    })) << describe(lines);
    const std::string milkTask = lineWithText(lines, "Buy milk")->keys.value("task_id", std::string());
    const std::string annTask = lineWithText(lines, "Call Ann")->keys.value("task_id", std::string());

    // Call Ann's details by Ctrl+Enter, notes written in them.
    keys(window, "ctrl+Return");
    // (Clicked once the details' card has slid into place.)
    ASSERT_TRUE(until([&] { return restingControl(alice, "taskDetailsNotes").value("shown", false) && shellStill(alice); }, 30000)) << inputTrace(alice);
    click(restingControl(alice, "taskDetailsNotes"), 40, 12);
    ASSERT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "taskDetailsNotes"}}).value("focused", false); }, 10000))
        << ok(alice, {{"method", "focus"}}).dump() << inputTrace(alice);
    type(window, "before noon");
    ASSERT_TRUE(until([&] { return lineContaining(serverLines(annTask, 1), "before noon") != nullptr; })) << describe(serverLines(annTask, 1));
    // A task line in the notes offers its words' date; the offer waits, hidden, while the keyboard
    // is in the list.
    keys(window, "Return");
    type(window, "[]Ring back tomorrow");
    const auto offerShown = [&] { return ok(alice, {{"method", "controlRect"}, {"name", "SearchResultsPopup"}}).value("shown", false); };
    EXPECT_TRUE(until(offerShown)) << describe(serverLines(annTask, 1)) << inputTrace(alice);
    EXPECT_TRUE(ok(alice, {{"method", "controlRect"}, {"name", "taskDetailsNotes"}}).value("focused", false)) << ok(alice, {{"method", "focus"}}).dump();
    json ann;
    ASSERT_TRUE(until([&] { return (ann = ok(alice, {{"method", "editorLineRect"}, {"text", "Call Ann"}})).value("hasContent", false); }))
        << ann.dump();

    // "## " at the start of the line: the question, and Escape keeps the task line.
    click(ann, 90, ann.value("height", 20) / 2);
    ASSERT_TRUE(until(inEditor, 10000)) << ok(alice, {{"method", "focus"}}).dump() << inputTrace(alice);
    EXPECT_FALSE(ok(alice, {{"method", "controlRect"}, {"name", "taskDetailsNotes"}}).value("focused", true)) << ok(alice, {{"method", "focus"}}).dump();
    EXPECT_TRUE(until([&] { return !offerShown(); }, 10000)) << "the notes' offer is hidden while the list has the keyboard";
    keys(window, "Home");
    type(window, "## ");
    json asked;
    ASSERT_TRUE(until([&] { return (asked = dialog()).value("shown", false); })) << describe(serverLines(list)) << inputTrace(alice);
    EXPECT_EQ(asked.value("text", std::string()), "Contents in this task will be lost. Do you want to continue?");
    grab(alice, "list-editor-convert-task-question-light");
    keys(window, "Escape");
    EXPECT_TRUE(until([&] { return !dialog().value("shown", true); }));
    EXPECT_TRUE(until(inEditor, 10000)) << ok(alice, {{"method", "focus"}}).dump();
    EXPECT_TRUE(until([&] {
        lines = serverLines(list);
        const Line* line = lineContaining(lines, "Call Ann");
        return line && line->keys.value("task_id", std::string()) == annTask && !line->keys.contains("heading");
    })) << describe(lines);

    // Forward Delete at the end of the line above it asks before the task with notes joins that
    // line; Escape keeps both.
    keys(window, "Up End Delete");
    ASSERT_TRUE(until([&] { return (asked = dialog()).value("shown", false); })) << describe(serverLines(list)) << inputTrace(alice);
    EXPECT_FALSE(asked.value("text", std::string()).empty()) << asked.dump();
    keys(window, "Escape");
    EXPECT_TRUE(until([&] { return !dialog().value("shown", true); }));
    EXPECT_TRUE(until(inEditor, 10000)) << ok(alice, {{"method", "focus"}}).dump();
    lines = serverLines(list);
    EXPECT_TRUE(lineWithText(lines, "Buy milk") && lineContaining(lines, "Call Ann")) << describe(lines);
    keys(window, "Down");

    // From the end of the last task line up to the start of the paragraph, Backspace: the question
    // names the two tasks; Escape keeps everything.
    keys(window, "End shift+Up shift+Up shift+Home");
    keys(window, "BackSpace");
    ASSERT_TRUE(until([&] { return (asked = dialog()).value("shown", false); })) << describe(serverLines(list)) << inputTrace(alice);
    EXPECT_EQ(asked.value("text", std::string()), "Delete these 2 tasks?");
    grab(alice, "list-editor-delete-tasks-question-light");
    keys(window, "Escape");
    EXPECT_TRUE(until([&] { return !dialog().value("shown", true); }));
    EXPECT_TRUE(until(inEditor, 10000)) << ok(alice, {{"method", "focus"}}).dump();
    lines = serverLines(list);
    EXPECT_TRUE(lineWithText(lines, "intro") && lineWithText(lines, "Buy milk") && lineContaining(lines, "Call Ann")) << describe(lines);
    // Asked again: "Don't show this again" ticked by a click leaves the keyboard in the dialog,
    // where Space deletes the lines and both tasks, and the choice is stored.
    keys(window, "BackSpace");
    ASSERT_TRUE(until([&] { return dialog().value("shown", false); })) << inputTrace(alice);
    StandInDevices::click(restingControl(alice, "doNotShowAgain"));
    EXPECT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "doNotShowAgain"}}).value("checked", false); }))
        << ok(alice, {{"method", "controlRect"}, {"name", "doNotShowAgain"}}).dump();
    EXPECT_TRUE(until([&] { return dialog().value("focused", false); })) << ok(alice, {{"method", "focus"}}).dump();
    keys(window, "space");
    EXPECT_TRUE(until([&] {
        lines = serverLines(list);
        return !lineContaining(lines, "intro") && !lineContaining(lines, "Buy milk") && !lineContaining(lines, "Call Ann");
    })) << describe(lines);
    for (const std::string& task : {milkTask, annTask})
        EXPECT_TRUE(until([&] { return databaseValue(alice.databaseFile(), "SELECT deleted_at IS NOT NULL FROM tasks WHERE id = ?", QString::fromStdString(task)) == json(1); }))
            << task;
    EXPECT_TRUE(until(inEditor, 10000)) << ok(alice, {{"method", "focus"}}).dump();
    const auto stored = [&] {
        QFile file(alice.dataFile(QStringLiteral("preferences.json")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    EXPECT_TRUE(until([&] { return stored().contains(QStringLiteral("deleteTaskConfirmation")); })) << stored().toStdString();
}

// Presses on the list page, one step after the other, each checked by what the stand-in stores,
// what the window hands the desktop to open and where the keyboard is: a press below a list that
// ends in a divider adds a line there for the next letters; a press on a link of the editor
// without the keyboard opens it (with the keyboard, it places the caret and opens nothing);
// "/sub" and Enter in the new task line after a task make a sublist line and open the new untitled
// list, whose title takes the keyboard.
TEST_F(ListEditorAcrossProcesses, PressesBelowTheLinesOnALinkAndASlashSublistGoWhereTheUserMeans) {
    auto onList = aliceOnANewList();
    auto& alice = onList.alice;
    auto& list = onList.list;
    auto& window = onList.window;
    ASSERT_FALSE(HasFailure());
    const auto keyboard = [&] { return keyboardOf(alice); };
    const auto keyboardIn = [&](const char* name) { return keyboard().value("path", json::array()).dump().find(name) != std::string::npos; };
    const auto opened = [&] {
        std::vector<std::string> urls;
        const QStringList printed = alice.lines->transcript().split('\n');
        for (const QString& line : printed)
            if (const json o = probeJson(line); o.is_object() && o.contains("opened")) urls.push_back(o["opened"].get<std::string>());
        return urls;
    };
    const auto isDivider = [](const Line& l) { return l.text.find("horizontal_rule") != std::string::npos || l.keys.contains("horizontal_rule"); };
    const auto pressBelowTheLines = [&] {
        const json view = ok(alice, {{"method", "controlRect"}, {"name", "ZynDocumentEditorView"}});
        click(view, 120, view.value("height", 0) - 40);
    };
    const auto pressOn = [&](const char* text, int dx) {
        const json line = ok(alice, {{"method", "editorLineRect"}, {"text", text}});
        EXPECT_TRUE(line.value("shown", false)) << text << " " << line.dump();
        click(line, dx, line.value("height", 20) / 2);
    };
    // The title field takes a press: the editor no longer has the keyboard.
    const auto pressOnTheTitle = [&] { click(ok(alice, {{"method", "controlRect"}, {"name", "documentTitleField"}}), 30, 20); };
    std::vector<Line> lines;
    const auto stored = [&](const std::function<bool(const std::vector<Line>&)>& holds) {
        return until([&] { return holds(lines = serverLines(list)); });
    };

    struct Step {
        const char* label;
        std::function<void()> act;
        std::function<bool()> done;  // waited for
        const char* keyboardIn;      // an object name on the keyboard's path
    };
    const std::vector<Step> steps{
        {"a word linked by Ctrl+L", [&] {
             type(window, "site");
             keys(window, "shift+Home ctrl+l");
             ASSERT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "EditorToolbarUrlField"}}).value("focused", false); }))
                 << keyboard().dump();
             type(window, "example.org");
             keys(window, "Return");
         },
         [&] { return stored([](const auto& l) { const Line* site = lineWithText(l, "site"); return site && !site->links.empty(); }); },
         "ZynDocumentEditorView"},
        {"\"---\" on the next line and Backspace: the list ends in a divider", [&] {
             keys(window, "End Return");
             type(window, "---");
             ASSERT_TRUE(stored([&](const auto& l) { return std::any_of(l.begin(), l.end(), isDivider); })) << describe(lines);
             keys(window, "BackSpace");
         },
         [&] { return stored([&](const auto& l) { return !l.empty() && isDivider(l.back()); }); }, "ZynDocumentEditorView"},
        {"the title pressed", pressOnTheTitle, [&] { return until([&] { return keyboardIn("documentTitleField"); }, 10000); }, "documentTitleField"},
        {"a press below the divider and a word: a new last line holds it", [&] {
             pressBelowTheLines();
             ASSERT_TRUE(until([&] { return keyboardIn("ZynDocumentEditorView"); }, 10000)) << keyboard().dump() << inputTrace(alice);
             type(window, "after");
         },
         [&] { return stored([&](const auto& l) { return l.size() >= 2 && isDivider(l[l.size() - 2]) && QString::fromStdString(l.back().text).trimmed() == "after"; }); },
         "ZynDocumentEditorView"},
        {"the title pressed again", pressOnTheTitle, [&] { return until([&] { return keyboardIn("documentTitleField"); }, 10000); }, "documentTitleField"},
        {"a press on the link of the editor without the keyboard opens it", [&] { pressOn("site", 20); },
         [&] { return until([&] { return opened() == std::vector<std::string>{"https://example.org"}; }); }, "ZynDocumentEditorView"},
        {"with the keyboard, a press on the link places the caret there and opens nothing more", [&] {
             // On another letter of the link: a second press where the first one was, within the
             // double-click time, is a double click, which selects the word.
             pressOn("site", 8);
             type(window, "X");
         },
         [&] {
             return stored([](const auto& l) { const Line* site = lineContaining(l, "X"); return site && QString::fromStdString(site->text).remove('X') == "site"; }) &&
                    opened().size() == 1;
         },
         "ZynDocumentEditorView"},
        {"\"/sub\" and Enter in the new task line after a task: a sublist line, and its new list opens with the keyboard in its title", [&] {
             pressBelowTheLines();
             keys(window, "Return");
             type(window, "[]Pack");
             ASSERT_TRUE(stored([](const auto& l) { const Line* pack = lineWithText(l, "Pack"); return pack && pack->keys.contains("task_id"); }))
                 << describe(lines);
             keys(window, "Return");
             type(window, "/sub");
             ASSERT_TRUE(typedReached(list, "/sub")) << describe(serverLines(list));
             keys(window, "Return");
         },
         [&] {
             return stored([](const auto& l) { return std::any_of(l.begin(), l.end(), [](const Line& x) { return x.keys.contains("sublist_id"); }); }) &&
                    until([&] {
                        const std::string route = ok(alice, {{"method", "screen"}}).dump();
                        return route.find("/lists/") != std::string::npos && route.find("/lists/" + list) == std::string::npos;
                    }, 10000);
         },
         "documentTitleField"},
        {"the new list's title typed", [&] { type(window, "Gear"); },
         [&] {
             return until([&] {
                 const Line* sublist = nullptr;
                 for (const Line& l : lines = serverLines(list))
                     if (l.keys.contains("sublist_id")) sublist = &l;
                 return sublist && databaseValue(alice.databaseFile(), "SELECT title FROM documents WHERE id = ?",
                                                 QString::fromStdString(sublist->keys.value("sublist_id", std::string()))) == json("Gear");
             });
         },
         "documentTitleField"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        step.act();
        if (HasFailure()) break;
        EXPECT_TRUE(step.done()) << describe(lines) << "opened: " << opened().size() << "\n" << ok(alice, {{"method", "screen"}}).dump() << "\nlists: "
                                 << databaseRows(alice.databaseFile(), "SELECT id, title, deleted_at FROM documents").dump() << "\n" << alice.log().toStdString();
        EXPECT_TRUE(until([&] { return keyboardIn(step.keyboardIn); }, 10000)) << keyboard().dump() << inputTrace(alice);
        if (HasFailure()) break;
    }
    grabBoth(alice, "list-editor-new-sublist");
}

// "/h2" and Enter make a heading; Ctrl+D completes the task line at the caret and the stand-in
// hears "Shortcut Used" {"action": "Task Completed"}; a task dragged by
// its handle below the next line moves down one; a hovered task line shows its handle and its
// details arrow, which opens the task beside the list with its row highlighted.
TEST_F(ListEditorAcrossProcesses, SlashHeadingCtrlDAndATaskDraggedBelowTheNext) {
    auto onList = aliceOnANewList();
    auto& alice = onList.alice;
    auto& list = onList.list;
    auto& window = onList.window;
    ASSERT_FALSE(HasFailure());
    type(window, "Plan /h2");
    // Enter picks the slash menu's heading once the window has read "/h2".
    ASSERT_TRUE(typedReached(list, "Plan /h2")) << describe(serverLines(list));
    keys(window, "Return");
    std::vector<Line> lines;
    ASSERT_TRUE(until([&] {
        const Line* plan = lineWithText(lines = serverLines(list), "Plan");
        return plan && plan->keys.value("heading", json()) == json(2);
    }, 30000)) << describe(lines);
    // " /" on the heading opens the block-type list on its own type: "Heading 2" is highlighted
    // and in view in the short list. Escape leaves the "/" as text, BackSpace takes it, and the
    // next "/" opens on "Heading 2" again. The keyboard stays in the editor throughout.
    const auto keyboard = [&] { return keyboardOf(alice); };
    const auto inEditor = [&] { return inEditorOf(alice); };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "the first /" : "the second /");
        type(window, "/");
        json popup;
        const bool highlightedInView = until([&] {
            popup = ok(alice, {{"method", "controlRect"}, {"name", "SearchResultsPopup"}});
            if (!popup.value("shown", false) || popup.value("highlighted", std::string()) != "Heading 2") return false;
            const QRect row = rectOf(popup["tiles"].value("Heading 2", json::object()));
            return !row.isEmpty() && rectOf(popup).contains(row);
        }, 10000);
        EXPECT_TRUE(highlightedInView) << popup.dump() << inputTrace(alice);
        if (round == 0) grab(alice, "list-editor-slash-on-a-heading-light");
        EXPECT_TRUE(inEditor()) << keyboard().dump();
        keys(window, "Escape");
        EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "SearchResultsPopup"}}).value("shown", false); }, 10000));
        EXPECT_TRUE(inEditor()) << keyboard().dump();
        keys(window, "BackSpace");
        EXPECT_TRUE(until([&] {
            const Line* plan = lineWithText(lines = serverLines(list), "Plan");
            return plan && plan->text.find('/') == std::string::npos;
        }, 30000)) << describe(lines);
        if (HasFailure()) break;
    }
    ASSERT_FALSE(HasFailure());
    keys(window, "End Return");
    type(window, "[]first");
    keys(window, "Return");
    type(window, "second");
    keys(window, "ctrl+d");
    ASSERT_TRUE(until([&] {
        lines = serverLines(list);
        const Line* first = lineWithText(lines, "first");
        const Line* second = lineWithText(lines, "second");
        return lineWithText(lines, "Plan") && first && second && first->keys.contains("task_id") && second->keys.contains("task_id");
    }, 30000)) << describe(lines) << alice.log().toStdString();
    EXPECT_EQ(lineWithText(lines, "Plan")->keys.value("heading", json()), json(2)) << describe(lines);
    const QString secondTask = QString::fromStdString(lineWithText(lines, "second")->keys.value("task_id", std::string()));
    EXPECT_TRUE(until([&] { return databaseValue(alice.databaseFile(), "SELECT completed_at IS NOT NULL FROM tasks WHERE id = ?", secondTask) == json(1); }, 30000));
    // The stand-in hears the key's use: "Shortcut Used" {"action": "Task Completed"}.
    std::string tracked;
    EXPECT_TRUE(until([&] { return trackedEvent("Shortcut Used", "action", "Task Completed", &tracked); }, 30000)) << tracked;
    // The pointer over "first": its handle and its details arrow show.
    json first = ok(alice, {{"method", "editorLineRect"}, {"text", "first"}});
    ASSERT_TRUE(first.value("shown", false)) << first.dump();
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(first.value("x", 0) + 60), QString::number(first.value("y", 0) + 8)});
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(first.value("x", 0) + 64), QString::number(first.value("y", 0) + 9)});
    EXPECT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "openTaskDetailsButton"}}).value("shown", false); }));
    grab(alice, "list-editor-hovered-row-light");
    // Hovered, the line has its handle.
    first = ok(alice, {{"method", "editorLineRect"}, {"text", "first"}});
    ASSERT_TRUE(first.contains("handle")) << first.dump();
    // A click on the handle opens the block-type menu beside it, which takes the keyboard; Escape
    // closes it and gives the keyboard back to the editor, the line unchanged.
    {
        const auto menuShown = [&] { return ok(alice, {{"method", "controlRect"}, {"name", "BlockTypeSelectionMenu.content"}}).value("shown", false); };
        const auto inEditor = [&] { return inEditorOf(alice); };
        click(first["handle"], 10, 10);
        EXPECT_TRUE(until(menuShown, 10000)) << inputTrace(alice);
        EXPECT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "BlockTypeSelectionMenu"}}).value("focused", false); }, 10000))
            << ok(alice, {{"method", "focus"}}).dump();
        keys(window, "Escape");
        EXPECT_TRUE(until([&] { return !menuShown(); }, 10000)) << inputTrace(alice);
        EXPECT_TRUE(until(inEditor, 10000)) << ok(alice, {{"method", "focus"}}).dump() << inputTrace(alice);
        const Line* unchanged = lineWithText(lines = serverLines(list), "first");
        EXPECT_TRUE(unchanged && unchanged->keys.contains("task_id")) << describe(lines);
        // The pointer over the line again, for the drag below.
        xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(first.value("x", 0) + 60), QString::number(first.value("y", 0) + 8)});
        xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(first.value("x", 0) + 64), QString::number(first.value("y", 0) + 9)});
    }

    // Its handle pressed and dragged to the lower half of "second": "first" comes after it.
    const json second = ok(alice, {{"method", "editorLineRect"}, {"text", "second"}});
    ASSERT_TRUE(second.value("shown", false)) << second.dump();
    const json handle = first["handle"];
    const int fromX = handle.value("x", 0) + 10, fromY = handle.value("y", 0) + 10;
    const int toY = second.value("y", 0) + second.value("height", 0) - 4;
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(fromX), QString::number(fromY)});
    xdotool(xvfb_.display(), {"mousedown", "1"});
    for (int step = 1; step <= 8; ++step) {
        xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(fromX + step * 4), QString::number(fromY + (toY - fromY) * step / 8)});
        QThread::msleep(40);
    }
    EXPECT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "editorDropIndicator"}}).value("shown", false); }, 10000));
    grab(alice, "list-editor-drop-indicator-light");
    xdotool(xvfb_.display(), {"mouseup", "1"});
    EXPECT_TRUE(until([&] {
        lines = serverLines(list);
        std::vector<std::string> order;
        for (const auto& line : lines)
            if (!QString::fromStdString(line.text).trimmed().isEmpty()) order.push_back(QString::fromStdString(line.text).trimmed().toStdString());
        return order == std::vector<std::string>{"Plan", "second", "first"};
    }, 30000)) << describe(lines) << alice.log().toStdString();

    // The line's picture under the pointer, dark and light, shows the list's background where the
    // line is clear (no compositing manager blends the drag's window here). Escape ends the drag
    // with the lines as they were and the keyboard in the editor.
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", dark ? "dark" : "light"}});
        ASSERT_TRUE(until([&] { return ok(alice, {{"method", "editorLineRect"}, {"text", "first"}}).value("dark", !dark) == dark; }, 10000));
        json line;
        int nudge = 0;
        ASSERT_TRUE(until([&] {
            line = ok(alice, {{"method", "editorLineRect"}, {"text", "first"}});
            xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(line.value("x", 0) + 60 + (++nudge % 4)), QString::number(line.value("y", 0) + 8)});
            line = ok(alice, {{"method", "editorLineRect"}, {"text", "first"}});
            return line.contains("handle");
        }, 10000)) << line.dump();
        const QRect row = rectOf(line);
        const QPoint grip = rectOf(line["handle"]).center();
        // Down into the room below the lines; the picture hangs 8 px right of and 6 px below the
        // pointer, so it lies where the line stood, over nothing but the list's background.
        const QPoint to(row.left() - 8, row.bottom() + 120);
        const QRect picture(to + QPoint(8, 6), row.size());
        xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(grip.x()), QString::number(grip.y())});
        xdotool(xvfb_.display(), {"mousedown", "1"});
        for (int step = 1; step <= 8; ++step) {
            xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(grip.x() + (to.x() - grip.x()) * step / 8),
                                      QString::number(grip.y() + (to.y() - grip.y()) * step / 8)});
            QThread::msleep(40);
        }
        // The picture and a strip of the room under it.
        const QRect band = picture.adjusted(0, 0, 0, 12);
        QImage seen;
        QColor room;
        int drawn = 0;
        EXPECT_TRUE(until([&] {
            xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(to.x()), QString::number(to.y() + 1)});
            xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(to.x()), QString::number(to.y())});
            seen = screenPixels(band);
            if (seen.isNull()) return false;
            room = seen.pixelColor(seen.width() / 2, seen.height() - 1);
            drawn = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) drawn += seen.pixelColor(x, y) != room;
            return drawn >= 20;
        }, 10000)) << "the line's picture shows under the pointer: " << drawn << " pixels" << inputTrace(alice);
        if (!qEnvironmentVariableIsEmpty("QUILLANE_E2E_SHOTS"))
            screenPixels(band.adjusted(-40, -40, 40, 40)).save(qEnvironmentVariable("QUILLANE_E2E_SHOTS") + (dark ? "/list-editor-drag-line-dark.png" : "/list-editor-drag-line-light.png"));
        // The picture's corners, and its middle and right end beyond the short title.
        const int w = picture.width(), h = picture.height();
        for (const QPoint at : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(w / 2, h / 2), QPoint(w - 3, h / 2)})
            EXPECT_EQ(seen.pixelColor(at).name().toStdString(), room.name().toStdString()) << "at " << at.x() << "," << at.y() << " of the picture " << w << "x" << h;
        xdotool(xvfb_.display(), {"key", "Escape"});
        EXPECT_TRUE(until([&] {
            const QImage after = screenPixels(picture);
            if (after.isNull()) return false;
            for (int y = 0; y < after.height(); ++y)
                for (int x = 0; x < after.width(); ++x)
                    if (after.pixelColor(x, y) != room) return false;
            return true;
        }, 5000)) << "the drag ended";
        EXPECT_TRUE(until(inEditor, 5000)) << keyboard().dump() << inputTrace(alice);
        // The button comes up over the room: nothing moves.
        xdotool(xvfb_.display(), {"mouseup", "1"});
        QThread::msleep(300);
        std::vector<std::string> order;
        for (const auto& kept : lines = serverLines(list))
            if (!QString::fromStdString(kept.text).trimmed().isEmpty()) order.push_back(QString::fromStdString(kept.text).trimmed().toStdString());
        EXPECT_EQ(order, (std::vector<std::string>{"Plan", "second", "first"})) << describe(lines);
        EXPECT_TRUE(until(inEditor, 5000)) << keyboard().dump() << inputTrace(alice);
    }

    // Another program's window drags a file onto the lower half of "second": the drop place shows
    // while the pointer is there, and the file becomes an attachment line between "second" and
    // "first", uploaded to the stand-in as it is on disk. The other program hears it was copied.
    {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QByteArray bytes("tent pegs\nstove\n");
        QFile file(folder.filePath("camp-notes.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QProcess offer;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", xvfb_.display());
        env.insert("QT_QPA_PLATFORM", "xcb");
        offer.setProcessEnvironment(env);
        offer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        offer.start(QUILLANE_DRAG_OFFER, {"--at", "20,600", file.fileName()});
        ASSERT_TRUE(offer.waitForStarted(10000));
        LineReader offered(offer);
        ASSERT_TRUE(offered.find([](const QString& l) { return l == "OFFER READY"; }, 10000)) << offered.transcript().toStdString();
        const QString source =
            xdotool(xvfb_.display(), {"search", "--sync", "--onlyvisible", "--pid", QString::number(offer.processId())}).section('\n', 0, 0);
        ASSERT_FALSE(source.isEmpty());
        const json target = ok(alice, {{"method", "editorLineRect"}, {"text", "second"}});
        ASSERT_TRUE(target.value("shown", false)) << target.dump();
        const int toX = target.value("x", 0) + 80, toY = target.value("y", 0) + target.value("height", 0) - 4;
        QStringList steps{"mousemove", "--sync", "120", "660", "mousedown", "1", "sleep", "0.2"};
        for (int step = 1; step <= 4; ++step) steps << "mousemove" << QString::number(120 + 6 * step) << QString::number(660 - 2 * step) << "sleep" << "0.1";
        for (int step = 1; step <= 8; ++step)
            steps << "mousemove" << QString::number(144 + (toX - 144) * step / 8) << QString::number(652 + (toY - 652) * step / 8) << "sleep" << "0.1";
        xdotool(xvfb_.display(), steps);
        // Released once the editor shows where the file goes, so that the other program knows the
        // list takes it.
        EXPECT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "editorDropIndicator"}}).value("shown", false); }, 10000))
            << offered.transcript().toStdString() << inputTrace(alice);
        xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(toX + 1), QString::number(toY), "sleep", "0.2", "mouseup", "1"});
        EXPECT_TRUE(offered.find([](const QString& l) { return l == "OFFER DROPPED copy"; }, 10000)) << offered.transcript().toStdString();
        std::string attachmentId;
        EXPECT_TRUE(until([&] {
            lines = serverLines(list);
            std::vector<std::string> order;
            for (const auto& line : lines) {
                if (line.keys.contains("attachment_id")) {
                    attachmentId = line.keys.value("attachment_id", std::string());
                    order.push_back("attachment");
                } else if (!QString::fromStdString(line.text).trimmed().isEmpty()) {
                    order.push_back(QString::fromStdString(line.text).trimmed().toStdString());
                }
            }
            return order == std::vector<std::string>{"Plan", "second", "attachment", "first"};
        }, 30000)) << describe(lines) << alice.log().toStdString();
        EXPECT_FALSE(lineContaining(lines, "camp-notes")) << "the file is not typed as its name: " << describe(lines);
        ASSERT_FALSE(attachmentId.empty()) << describe(lines);
        const json kept = keptUpload(attachmentId);
        ASSERT_FALSE(kept.is_null()) << alice.log().toStdString();
        EXPECT_EQ(kept.value("upload", json::object()).value("size", 0), bytes.size()) << kept.dump();
        QFile raw(QString::fromStdString(kept.value("path", std::string())));
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly)) << kept.dump();
        EXPECT_TRUE(raw.readAll().contains(bytes)) << kept.dump();
        EXPECT_TRUE(until([&] {
            return databaseValue(alice.databaseFile(), "SELECT COUNT(*) FROM attachments WHERE id = ?", QString::fromStdString(attachmentId)) == json(1);
        }, 30000));
        // The keyboard is with the other program, whose window was pressed; back in Alice's
        // window it is in the editor again.
        EXPECT_EQ(xdotool(xvfb_.display(), {"getwindowfocus"}).trimmed(), source);
        end_process(offer);
        bringToFront(window);
        EXPECT_TRUE(until(inEditor, 10000)) << keyboard().dump() << inputTrace(alice);
    }
    // The arrow of "first" opens its task beside the list: its row is highlighted.
    first = ok(alice, {{"method", "editorLineRect"}, {"text", "first"}});
    int wiggle = 0;
    ASSERT_TRUE(until([&] {
        xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(first.value("x", 0) + 60 + (++wiggle % 4)), QString::number(first.value("y", 0) + 8)});
        return ok(alice, {{"method", "controlRect"}, {"name", "openTaskDetailsButton"}}).value("shown", false);
    }, 10000));
    const json arrow = ok(alice, {{"method", "controlRect"}, {"name", "openTaskDetailsButton"}});
    click(arrow, arrow.value("width", 20) / 2, arrow.value("height", 20) / 2);
    const std::string firstTask = lineWithText(lines, "first")->keys.value("task_id", std::string());
    EXPECT_TRUE(until([&] {
        return ok(alice, {{"method", "screen"}}).dump().find("/tasks/" + firstTask) != std::string::npos &&
               ok(alice, {{"method", "controlRect"}, {"name", "rowHighlight"}}).value("shown", false);
    }, 15000)) << ok(alice, {{"method", "screen"}}).dump();
    grab(alice, "list-editor-task-open-light");
    if (!qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) {
        ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "rowHighlight"}}).value("shown", false); }, 10000);
        grab(alice, "list-editor-task-open-dark");
        // The page comes again in the dark theme; the pointer moves over the line until it shows
        // its arrow.
        int nudge = 0;
        until([&] {
            const json moved = ok(alice, {{"method", "editorLineRect"}, {"text", "first"}});
            xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(moved.value("x", 0) + 60 + (++nudge % 4)), QString::number(moved.value("y", 0) + 8)});
            return ok(alice, {{"method", "controlRect"}, {"name", "openTaskDetailsButton"}}).value("shown", false);
        }, 10000);
        grab(alice, "list-editor-hovered-row-dark");
    }
}

// A task's details in Alice's window: editing the title turns the page's light switch on and the
// notes fade around it; back in the notes, they are whole again (the notes being edited never fade).
TEST_F(ListEditorAcrossProcesses, TheTaskDetailsTitleBeingEditedFadesTheNotesAndTheNotesEditedAreWhole) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    const std::string taskId = newId();
    ASSERT_EQ(ok(alice, {{"method", "createTask"}, {"title", "Trip"}, {"taskId", taskId}}).value("taskId", std::string()), taskId);
    // Another task carries the label "home", so that the title's "#" search finds it.
    const std::string labelled = newId();
    ok(alice, {{"method", "createTask"}, {"title", "Labelled"}, {"taskId", labelled}});
    ok(alice, {{"method", "repository"}, {"call", "addLabels"},
               {"arguments", {{"taskId", labelled}, {"labels", {"home"}}, {"updatedAt", "2026-12-01T10:00:00.000Z"}}}});
    ok(alice, {{"method", "replaceRoute"}, {"path", "/tasks/" + taskId}});
    const auto control = [&](const char* name) { return ok(alice, {{"method", "controlRect"}, {"name", name}}); };
    json notes, title;
    ASSERT_TRUE(until([&] {
        notes = control("ZynDocumentEditorView");
        title = control("taskDetailsTitle");
        return control("taskDetailsNotes").value("shown", false) && notes.value("shown", false) && title.value("shown", false);
    }, 60000)) << command(alice, {{"method", "shell"}}).dump() << alice.log().toStdString();
    const QString window = windowOf(alice);
    click(notes, 40, 12);
    ASSERT_TRUE(until([&] { return control("ZynDocumentEditorView").value("focused", false); }, 30000));
    type(window, "pack bags");
    ASSERT_TRUE(until([&] { return lineContaining(serverLines(taskId, 1), "pack bags") != nullptr; }, 30000))
        << describe(serverLines(taskId, 1)) << alice.log().toStdString();
    json line;
    const auto rowsOpacity = [&] {
        line = ok(alice, {{"method", "editorLineRect"}, {"text", "pack bags"}});
        return line.value("rowsOpacity", -1.0);
    };
    EXPECT_EQ(rowsOpacity(), 1.0) << line.dump();
    click(title, title.value("width", 0) / 2, title.value("height", 0) / 2);
    EXPECT_TRUE(until([&] { return rowsOpacity() >= 0 && rowsOpacity() < 0.3; }, 15000)) << line.dump() << alice.log().toStdString();
    grab(alice, "task-details-notes-faded-light");
    // The notes again: the editor turns the switch on for itself and its rows are whole.
    click(line, 40, line.value("height", 0) / 2);
    EXPECT_TRUE(until([&] { return control("ZynDocumentEditorView").value("focused", false) && rowsOpacity() == 1.0; }, 15000))
        << line.dump() << alice.log().toStdString();
    grab(alice, "task-details-notes-edited-light");

    // The title's tokens, chosen by keys: " @" lists the people with Alice first and Enter assigns
    // her; " #ho" finds "home" and Enter labels the task. Each Enter goes once the popup shows what
    // was typed (the window has read every key before it). The chosen token leaves the title, the
    // popup closes and the keyboard stays in the title after each step.
    const auto inTitle = [&] { return control("taskDetailsTitle").value("focused", false); };
    title = control("taskDetailsTitle");
    click(title, title.value("width", 0) - 8, title.value("height", 0) / 2);
    ASSERT_TRUE(until(inTitle, 15000)) << ok(alice, {{"method", "focus"}}).dump();
    keys(window, "End");
    const QString task = QString::fromStdString(taskId);
    const auto stored = [&] {
        return databaseRows(alice.databaseFile(),
                            QStringLiteral("SELECT trim(title), assignee_id, (SELECT group_concat(l.title) FROM tasks_labels tl "
                                           "JOIN labels l ON l.id = tl.label_id WHERE tl.task_id = tasks.id) FROM tasks WHERE id = ?"),
                            task);
    };
    // The task starts with nobody assigned, so the assignee seen below is the one chosen.
    ASSERT_TRUE(until([&] {
        const json row = stored();
        return !row.empty() && row[0][0] == json("Trip");
    }, 15000));
    EXPECT_NE(stored()[0][1], json(userId_)) << stored().dump();
    const struct {
        const char* typed;
        std::function<bool(const json& popup)> offered;
        std::function<bool(const json& row)> chosen;
    } tokens[] = {
        {" @", [](const json& popup) { return !popup.value("highlighted", std::string()).empty(); },
         [&](const json& row) { return row[1] == json(userId_); }},
        {" #ho", [](const json& popup) { return popup.value("highlighted", std::string()) == "home"; },
         [&](const json& row) { return row[2] == json("home") && row[1] == json(userId_); }},
    };
    for (const auto& token : tokens) {
        SCOPED_TRACE(token.typed);
        type(window, token.typed);
        json popup;
        EXPECT_TRUE(until([&] {
            popup = control("SearchResultsPopup");
            return popup.value("shown", false) && token.offered(popup);
        }, 15000)) << popup.dump() << inputTrace(alice);
        EXPECT_TRUE(inTitle()) << "the title keeps the keyboard while the popup shows: " << ok(alice, {{"method", "focus"}}).dump();
        keys(window, "Return");
        EXPECT_TRUE(until([&] { return !control("SearchResultsPopup").value("shown", false); }, 10000)) << inputTrace(alice);
        json row;
        EXPECT_TRUE(until([&] {
            row = stored();
            return !row.empty() && row[0][0] == json("Trip") && token.chosen(row[0]);
        }, 30000)) << row.dump() << alice.log().toStdString();
        EXPECT_EQ(QString::fromStdString(control("taskDetailsTitle").value("text", std::string())).trimmed(), QStringLiteral("Trip"))
            << control("taskDetailsTitle").dump();
        EXPECT_TRUE(inTitle()) << ok(alice, {{"method", "focus"}}).dump();
        if (HasFailure()) break;
    }
    if (!qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) {
        ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        // The page is made again in the dark theme.
        until([&] {
            title = control("taskDetailsTitle");
            return title.value("shown", false) && ok(alice, {{"method", "editorLineRect"}, {"text", "pack bags"}}).value("shown", false);
        }, 30000);
        click(title, title.value("width", 0) / 2, title.value("height", 0) / 2);
        until([&] { return rowsOpacity() >= 0 && rowsOpacity() < 0.3; }, 15000);
        grab(alice, "task-details-notes-faded-dark");
    }
}

// A task's details in Alice's window scroll as one page: its notes (a subtask, a divider and
// more lines than the window shows) come under the header, the lines and the page's end come
// after them, and the wheel over the notes scrolls the whole page: the header goes under the bar,
// which then shows the title, and the lines at the page's end come into view.
TEST_F(ListEditorAcrossProcesses, TheTaskDetailsScrollAsOnePageWithTheirNotes) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    const std::string taskId = newId();
    ASSERT_EQ(ok(alice, {{"method", "createTask"}, {"title", "Pack for the trip"}, {"taskId", taskId}}).value("taskId", std::string()), taskId);
    ok(alice, {{"method", "repository"}, {"call", "addLabels"},
               {"arguments", {{"taskId", taskId}, {"labels", {"travel"}}, {"updatedAt", "2026-12-01T10:00:00.000Z"}}}});
    ok(alice, {{"method", "replaceRoute"}, {"path", "/tasks/" + taskId}});
    const auto control = [&](const char* name) { return ok(alice, {{"method", "controlRect"}, {"name", name}}); };
    json notes;
    ASSERT_TRUE(until([&] {
        notes = control("ZynDocumentEditorView");
        return notes.value("shown", false) && control("taskDetailsTitle").value("shown", false);
    }, 60000)) << command(alice, {{"method", "shell"}}).dump() << alice.log().toStdString();
    // The lines after the notes are laid out once the notes have their first height.
    EXPECT_TRUE(until([&] { return control("taskDetailsAuthorRow").value("shown", false); }, 15000)) << "short notes: the page's end shows";
    const QString window = windowOf(alice);
    click(notes, 40, 12);
    ASSERT_TRUE(until([&] { return control("ZynDocumentEditorView").value("focused", false); }, 30000));
    type(window, "[]passport");
    keys(window, "Return Return");
    type(window, "---");
    for (int i = 1; i <= 24; ++i) {
        type(window, QStringLiteral("item %1").arg(i));
        keys(window, "Return");
    }
    ASSERT_TRUE(until([&] { return lineContaining(serverLines(taskId, 1), "item 24") != nullptr; }, 60000))
        << describe(serverLines(taskId, 1)) << alice.log().toStdString();
    keys(window, "Escape");
    // The caret kept in sight through the page, which scrolled with it: the header went under
    // the bar (which shows the title), and the last line typed shows inside the page. (How far
    // past the caret the page goes depends on when the lines were measured: the lines after the
    // notes are checked below, at the page's end.)
    const auto lastLineInPage = [&] {
        const json line = ok(alice, {{"method", "editorLineRect"}, {"text", "item 24"}});
        const json scroll = control("taskDetailsScroll");
        return line.value("shown", false) && scroll.value("shown", false) && line.value("y", 0) >= scroll.value("y", 0) &&
               line.value("y", 0) + line.value("height", 0) <= scroll.value("y", 0) + scroll.value("height", 0);
    };
    EXPECT_TRUE(until([&] { return control("taskDetailsToolbar").value("collapsed", false) && lastLineInPage(); }, 15000))
        << control("taskDetailsToolbar").dump() << ok(alice, {{"method", "editorLineRect"}, {"text", "item 24"}}).dump()
        << control("taskDetailsScroll").dump();
    grab(alice, "task-details-page-typed-light");
    // The wheel back to the page's top: the header again, the page's end below what shows.
    const json page = control("taskDetailsScroll");
    ASSERT_TRUE(page.value("shown", false)) << page.dump();
    ASSERT_TRUE(until([&] {
        xdotool(xvfb_.display(), {"mousemove", QString::number(page.value("x", 0) + 200), QString::number(page.value("y", 0) + 300), "click", "4"});
        return !control("taskDetailsToolbar").value("collapsed", true) && !control("taskDetailsAuthorRow").value("shown", true);
    }, 30000)) << control("taskDetailsToolbar").dump() << control("taskDetailsAuthorRow").dump();
    grab(alice, "task-details-page-light");
    const json top = control("ZynDocumentEditorView");
    // The wheel over the notes scrolls the page: the lines at its end come into view under them.
    const auto endShows = [&] {
        const json author = control("taskDetailsAuthorRow");
        return author.value("shown", false) && author.value("y", 0) + author.value("height", 0) <= page.value("y", 0) + page.value("height", 0);
    };
    ASSERT_TRUE(until([&] {
        xdotool(xvfb_.display(), {"mousemove", QString::number(page.value("x", 0) + 200), QString::number(page.value("y", 0) + 300), "click", "5"});
        return endShows();
    }, 30000)) << control("taskDetailsAuthorRow").dump() << page.dump();
    const json scrolled = control("ZynDocumentEditorView");
    EXPECT_LT(scrolled.value("y", 0), top.value("y", 0)) << "the notes moved up with the page" << scrolled.dump() << top.dump();
    // The bar takes the title once the header has gone under it.
    EXPECT_TRUE(until([&] { return control("taskDetailsToolbar").value("collapsed", false); }, 15000)) << control("taskDetailsToolbar").dump();
    grab(alice, "task-details-page-end-light");
    if (!qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) {
        ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        // The notes are made again for the dark theme; the wheel takes the page to either end.
        const auto wheelUntil = [&](const char* button, const std::function<bool()>& done) {
            return until([&] {
                xdotool(xvfb_.display(), {"mousemove", QString::number(page.value("x", 0) + 200), QString::number(page.value("y", 0) + 300), "click", button});
                return done();
            }, 30000);
        };
        until([&] { return ok(alice, {{"method", "shell"}}).value("shell", json::object()).value("dark", false); }, 30000);
        EXPECT_TRUE(wheelUntil("5", endShows));
        grab(alice, "task-details-page-end-dark");
        EXPECT_TRUE(wheelUntil("4", [&] { return !control("taskDetailsToolbar").value("collapsed", true); }));
        grab(alice, "task-details-page-dark");
    }
}

// A task line's box clicked in Alice's window: the title is struck through and the task is
// completed in the device's tasks table; clicked again, it is open again and plain.
TEST_F(ListEditorAcrossProcesses, ATaskLinesBoxCompletesItsTaskStruckThroughAndReopensIt) {
    auto onList = aliceOnANewList();
    auto& alice = onList.alice;
    auto& list = onList.list;
    auto& window = onList.window;
    ASSERT_FALSE(HasFailure());
    type(window, "[]water the plants");
    std::vector<Line> lines;
    ASSERT_TRUE(until([&] {
        lines = serverLines(list);
        const Line* task = lineWithText(lines, "water the plants");
        return task && task->keys.contains("task_id");
    }, 30000)) << describe(lines) << alice.log().toStdString();
    const QString taskId = QString::fromStdString(lineWithText(lines, "water the plants")->keys.value("task_id", std::string()));
    // The line's task is known (no draft): its box takes a click.
    json line;
    ASSERT_TRUE(until([&] {
        line = ok(alice, {{"method", "editorLineRect"}, {"text", "water the plants"}});
        return line.value("shown", false) && !line.value("draft", true) && line.contains("checkbox");
    }, 30000)) << line.dump();
    EXPECT_FALSE(line.value("struckThrough", true));
    const auto completed = [&] { return databaseValue(alice.databaseFile(), "SELECT completed_at IS NOT NULL FROM tasks WHERE id = ?", taskId); };
    EXPECT_EQ(completed(), json(0));
    click(line["checkbox"], 0, 0);
    EXPECT_TRUE(until([&] { return ok(alice, {{"method", "editorLineRect"}, {"text", "water the plants"}}).value("struckThrough", false); }, 15000));
    EXPECT_TRUE(until([&] { return completed() == json(1); }, 30000)) << alice.log().toStdString();
    grab(alice, "list-editor-task-completed-light");
    // Its box again: open and plain once more.
    line = ok(alice, {{"method", "editorLineRect"}, {"text", "water the plants"}});
    ASSERT_TRUE(line.contains("checkbox")) << line.dump();
    click(line["checkbox"], 0, 0);
    EXPECT_TRUE(until([&] { return completed() == json(0); }, 30000)) << alice.log().toStdString();
    EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "editorLineRect"}, {"text", "water the plants"}}).value("struckThrough", true); }, 15000));
    if (!qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) {
        click(line["checkbox"], 0, 0);
        until([&] { return completed() == json(1); }, 30000);
        ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        until([&] { return ok(alice, {{"method", "editorLineRect"}, {"text", "water the plants"}}).value("struckThrough", false); }, 10000);
        grab(alice, "list-editor-task-completed-dark");
    }

    // Enter inside the task line splits it: the words before the caret stay the task's, those
    // after it become a new task on the line below, with the caret at its start.
    const auto inEditor = [&] { return inEditorOf(alice); };
    // (A click on the title's words puts the caret there; beside them it would open the task.)
    line = ok(alice, {{"method", "editorLineRect"}, {"text", "water the plants"}});
    click(line, 80, line.value("height", 0) / 2);
    EXPECT_TRUE(until(inEditor, 10000)) << ok(alice, {{"method", "focus"}}).dump() << inputTrace(alice);
    keys(window, "End Left Left Left Left Left Left Return");
    type(window, "green ");
    std::string newTask;
    EXPECT_TRUE(until([&] {
        lines = serverLines(list);
        const Line* before = lineWithText(lines, "water the");
        const Line* after = lineWithText(lines, "green plants");
        if (!before || !after || before->keys.value("task_id", std::string()) != taskId.toStdString()) return false;
        newTask = after->keys.value("task_id", std::string());
        return !newTask.empty() && newTask != taskId.toStdString() && &*before + 1 == &*after;
    }, 30000)) << describe(lines) << inputTrace(alice);
    EXPECT_TRUE(inEditor()) << ok(alice, {{"method", "focus"}}).dump();
    EXPECT_TRUE(until([&] {
        return databaseValue(alice.databaseFile(), "SELECT trim(title) FROM tasks WHERE id = ?", QString::fromStdString(newTask)) == json("green plants") &&
               databaseValue(alice.databaseFile(), "SELECT trim(title) FROM tasks WHERE id = ?", taskId) == json("water the");
    }, 30000)) << databaseValue(alice.databaseFile(), "SELECT trim(title) FROM tasks WHERE id = ?", QString::fromStdString(newTask)).dump() << " / "
               << databaseValue(alice.databaseFile(), "SELECT trim(title) FROM tasks WHERE id = ?", taskId).dump() << "\n" << alice.log().toStdString();
}

// Lines copied with Ctrl+C reach the desktop clipboard as the app's HTML and as text; another
// program's HTML pasted with Ctrl+V becomes lines and a task; a right click offers Cut, Copy and
// Paste.
TEST_F(ListEditorAcrossProcesses, CopyAndPasteGoThroughTheDesktopClipboardInTheAppsHtml) {
    auto onList = aliceOnANewList();
    auto& alice = onList.alice;
    auto& list = onList.list;
    auto& window = onList.window;
    ASSERT_FALSE(HasFailure());
    type(window, "## Plan");
    keys(window, "Return");
    type(window, "pack bags");
    // The first Ctrl+A takes the line, the second the whole list.
    keys(window, "ctrl+a ctrl+a ctrl+c");
    QString html;
    EXPECT_TRUE(until([&] {
        html = clipboardOut("text/html");
        return html.contains("pack bags");
    })) << html.toStdString();
    EXPECT_EQ(html, "<h2 data-quillane-whitespace=\"preserve\">Plan</h2><p data-quillane-whitespace=\"preserve\">pack bags</p>");
    EXPECT_EQ(clipboardOut("text/plain"), "Plan\npack bags");

    // Another program's HTML: a task list and a paragraph.
    QTemporaryDir folder;
    const QString file = folder.filePath("pasted.html");
    ASSERT_TRUE(written(file, "<ul data-type=\"todo_list\"><li data-type=\"todo_item\" data-done=\"false\">Call Ann</li></ul><p>see <b>you</b></p>"));
    copyToClipboard(file, QStringLiteral("text/html"));
    ASSERT_FALSE(HasFailure());
    keys(window, "Right End Return ctrl+v");
    std::vector<Line> lines;
    ASSERT_TRUE(until([&] {
        lines = serverLines(list);
        const Line* task = lineWithText(lines, "Call Ann");
        return task && task->keys.contains("task_id") && lineWithText(lines, "see you") && lineWithText(lines, "Plan");
    }, 30000)) << describe(lines) << alice.log().toStdString();
    const QString task = QString::fromStdString(lineWithText(lines, "Call Ann")->keys.value("task_id", std::string()));
    EXPECT_TRUE(until([&] { return databaseValue(alice.databaseFile(), "SELECT trim(title) FROM tasks WHERE id = ?", task) == json("Call Ann"); }, 30000));

    // A right click: the menu's Cut, Copy and Paste.
    const json editor = ok(alice, {{"method", "controlRect"}, {"name", "ZynDocumentEditorView"}});
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(editor.value("x", 0) + 60), QString::number(editor.value("y", 0) + 28)});
    xdotool(xvfb_.display(), {"click", "3"});
    EXPECT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "editorContextMenu"}}).value("shown", false); }))
        << alice.log().toStdString();
    grab(alice, "editor-context-menu-light");
    keys(window, "Escape");
    if (!qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) {
        // The same menu in the dark theme, once the page has come again.
        EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "editorContextMenu"}}).value("shown", false); }));
        ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "ZynDocumentEditorView"}}).value("shown", false); }, 10000);
        EXPECT_TRUE(until([&] {
            xdotool(xvfb_.display(), {"click", "3"});
            return until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "editorContextMenu"}}).value("shown", false); }, 2000);
        }, 15000));
        grab(alice, "editor-context-menu-dark");
        keys(window, "Escape");
    }

    // A right click at the end of another line puts the caret there, and the menu's "Paste"
    // writes the clipboard's text at that caret; the keyboard stays in the editor.
    const auto inEditor = [&] { return inEditorOf(alice); };
    const auto menuShown = [&](bool shown) {
        return until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "editorContextMenu"}}).value("shown", !shown) == shown; });
    };
    ASSERT_TRUE(menuShown(false));
    const QString words = folder.filePath("words.txt");
    ASSERT_TRUE(written(words, "pack bags"));
    copyToClipboard(words, QStringLiteral("UTF8_STRING"));
    ASSERT_FALSE(HasFailure());
    const json seeLine = ok(alice, {{"method", "editorLineRect"}, {"text", "see you"}});
    ASSERT_TRUE(seeLine.value("shown", false)) << seeLine.dump();
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(seeLine.value("x", 0) + seeLine.value("width", 0) - 10),
                              QString::number(seeLine.value("y", 0) + seeLine.value("height", 0) / 2)});
    xdotool(xvfb_.display(), {"click", "3"});
    ASSERT_TRUE(menuShown(true)) << inputTrace(alice);
    keys(window, "Down Down Down Return");
    EXPECT_TRUE(until([&] { return lineWithText(lines = serverLines(list), "see youpack bags") != nullptr; }))
        << describe(lines) << inputTrace(alice);
    EXPECT_TRUE(inEditor()) << ok(alice, {{"method", "focus"}}).dump();
    // The next key writes at the caret the paste left.
    type(window, "!");
    EXPECT_TRUE(until([&] { return lineWithText(lines = serverLines(list), "see youpack bags!") != nullptr; }))
        << describe(lines) << inputTrace(alice);

    // A click at the end of "pack bags", End and Shift+Home select that line and no more (End at a
    // line's end stays on it), and Ctrl+X puts it on the desktop clipboard and empties the line,
    // the task line below it untouched; the next letters write where the words were.
    const json packLine = ok(alice, {{"method", "editorLineRect"}, {"text", "pack bags"}});
    ASSERT_TRUE(packLine.value("shown", false)) << packLine.dump();
    click(packLine, packLine.value("width", 0) - 4, packLine.value("height", 0) / 2);
    EXPECT_TRUE(inEditor()) << ok(alice, {{"method", "focus"}}).dump();
    keys(window, "End shift+Home");
    EXPECT_TRUE(inEditor()) << ok(alice, {{"method", "focus"}}).dump();
    if (!qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) {
        // The selected line in the dark theme (chosen above), then in the light one.
        grab(alice, "list-editor-line-selected-dark");
        ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "light"}});
        until([&] { return !ok(alice, {{"method", "editorLineRect"}, {"text", "pack bags"}}).value("dark", true); }, 10000);
        grab(alice, "list-editor-line-selected-light");
    }
    keys(window, "ctrl+x");
    QString cut;
    EXPECT_TRUE(until([&] { return (cut = clipboardOut("text/plain")) == "pack bags"; })) << cut.toStdString() << inputTrace(alice);
    EXPECT_TRUE(inEditor()) << ok(alice, {{"method", "focus"}}).dump();
    EXPECT_TRUE(until([&] {
        lines = serverLines(list);
        return !lineWithText(lines, "pack bags") && lines.size() > 1 && lines[1].text.empty();
    })) << describe(lines) << inputTrace(alice);
    EXPECT_EQ(lines.front().text, "Plan") << describe(lines);
    const Line* ann = lineWithText(lines, "Call Ann");
    ASSERT_TRUE(ann) << describe(lines);
    EXPECT_EQ(ann->keys.value("task_id", std::string()), task.toStdString()) << describe(lines);
    type(window, "packed");
    EXPECT_TRUE(until([&] {
        lines = serverLines(list);
        return lines.size() > 1 && lines[1].text == "packed" && lineWithText(lines, "Call Ann");
    })) << describe(lines) << inputTrace(alice);
    EXPECT_TRUE(inEditor()) << ok(alice, {{"method", "focus"}}).dump();
}

// A finger held on the list's text opens the touch menu of Cut, Copy and Paste beside the lifted
// line; held on the selected text, its "Copy" puts that text on the desktop clipboard, and a tap
// beside the menu closes it. The same menu in the dark theme.
TEST_F(ListEditorAcrossProcesses, AFingerHeldOnTheTextOpensItsTouchMenuWhoseCopyReachesTheDesktopClipboard) {
    auto onList = aliceOnANewList();
    auto& alice = onList.alice;
    auto& list = onList.list;
    auto& window = onList.window;
    ASSERT_FALSE(HasFailure());
    type(window, "pack bags");
    ASSERT_TRUE(typedReached(list, "pack bags")) << describe(serverLines(list));
    // The window inside the 1024-pixel screen, so that the menus placed in it show whole.
    const auto lineRight = [&] {
        const json line = ok(alice, {{"method", "editorLineRect"}, {"text", "pack bags"}});
        return line.value("x", 0) + line.value("width", 0);
    };
    const int wideRight = lineRight();
    for (const QString& id : xdotool(xvfb_.display(), {"search", "--onlyvisible", "--pid", QString::number(alice.app.processId())})
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        xdotool(xvfb_.display(), {"windowmove", id, "0", "0"});
        xdotool(xvfb_.display(), {"windowsize", id, "1000", "720"});
    }
    EXPECT_TRUE(until([&] { return lineRight() != wideRight; }, 10000)) << wideRight;
    keys(window, "ctrl+a");
    const auto touch = [&](const json& steps) { return ok(alice, {{"method", "touch"}, {"steps", steps}}); };
    const auto tapAt = [&](QPoint p) {
        touch(json::array({{{"id", 2}, {"down", {p.x(), p.y()}}}, {{"id", 2}, {"up", {p.x(), p.y()}}, {"after", 60}}}));
    };
    const auto menusOnScreen = [&](std::size_t count) {
        json menus;
        EXPECT_TRUE(until([&] {
            menus = ok(alice, {{"method", "screen"}})["menus"];
            return menus.size() == count;
        }, 20000)) << "waited for " << count << " open menus: " << menus.dump() << "\n" << inputTrace(alice);
        return menus;
    };
    // The finger held a little inside the line's text, let go after the menu has come.
    const auto hold = [&] {
        EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "screen"}}).value("touchInteraction", true); }, 10000));
        const json line = ok(alice, {{"method", "editorLineRect"}, {"text", "pack bags"}});
        EXPECT_TRUE(line.value("shown", false)) << line.dump();
        const QPoint at(line.value("x", 0) + 20, line.value("y", 0) + line.value("height", 0) / 2);
        touch(json::array({{{"id", 1}, {"down", {at.x(), at.y()}}}, {{"id", 1}, {"up", {at.x(), at.y()}}, {"after", 1100}}}));
        return menusOnScreen(1);
    };
    const auto entryOf = [](const json& menu, const std::string& title) -> std::optional<QPoint> {
        for (const json& item : menu["items"])
            if (item["title"] == title) return rectOf(item["rect"]).center();
        return std::nullopt;
    };

    json shown = hold();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["kind"], "touch");
    json titles = json::array();
    for (const json& item : shown[0]["items"]) titles.push_back(item["title"]);
    EXPECT_EQ(titles, json::array({"Cut", "Copy", "Paste"})) << shown.dump();
    grab(alice, "list-editor-touch-menu-light");
    const std::optional<QPoint> copy = entryOf(shown[0], "Copy");
    ASSERT_TRUE(copy) << shown.dump();
    tapAt(*copy);
    QString copied;
    EXPECT_TRUE(until([&] {
        copied = clipboardOut("text/plain");
        return copied == "pack bags";
    }, 10000)) << copied.toStdString() << "\n" << inputTrace(alice);
    menusOnScreen(0);
    EXPECT_EQ(serverLines(list).front().text, "pack bags");

    ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
    EXPECT_TRUE(until([&] { return ok(alice, {{"method", "editorLineRect"}, {"text", "pack bags"}}).value("dark", false); }, 10000));
    shown = hold();
    ASSERT_EQ(shown.size(), 1u);
    grab(alice, "list-editor-touch-menu-dark");
    const QRect menuAt = rectOf(shown[0]["rect"]);
    const QPoint beside(std::max(5, menuAt.right() + 40), std::max(5, menuAt.bottom() + 40));
    EXPECT_FALSE(menuAt.contains(beside)) << shown.dump();
    tapAt(beside);
    menusOnScreen(0);
    EXPECT_EQ(serverLines(list).front().text, "pack bags");

    // A task line's touch menu has its own entries first: its "Copy link" copies the task's link,
    // and the held finger opened no details.
    ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "light"}});
    EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "editorLineRect"}, {"text", "pack bags"}}).value("dark", true); }, 10000));
    const json packBags = ok(alice, {{"method", "editorLineRect"}, {"text", "pack bags"}});
    click(packBags, packBags.value("width", 0) - 20, packBags.value("height", 0) / 2);
    keys(window, "End Return");
    type(window, "[]call mom");
    json task;
    ASSERT_TRUE(until([&] {
        task = ok(alice, {{"method", "editorLineRect"}, {"text", "call mom"}});
        return task.value("shown", false) && task.value("draft", true) == false;
    }, 30000)) << task.dump() << alice.log().toStdString();
    const Line* taskLine = nullptr;
    std::vector<Line> lines;
    ASSERT_TRUE(until([&] {
        lines = serverLines(list);
        taskLine = lineWithText(lines, "call mom");
        return taskLine && taskLine->keys.contains("task_id");
    }, 30000)) << describe(lines);
    const std::string taskId = taskLine->keys["task_id"].get<std::string>();
    EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "screen"}}).value("touchInteraction", true); }, 10000));
    const QPoint onTask(task.value("x", 0) + 200, task.value("y", 0) + 12);
    touch(json::array({{{"id", 1}, {"down", {onTask.x(), onTask.y()}}}, {{"id", 1}, {"up", {onTask.x(), onTask.y()}}, {"after", 1100}}}));
    shown = menusOnScreen(1);
    ASSERT_EQ(shown.size(), 1u);
    titles = json::array();
    for (const json& item : shown[0]["items"]) titles.push_back(item["title"]);
    ASSERT_GE(titles.size(), 4u) << shown.dump();
    EXPECT_EQ(titles.at(titles.size() - 3), "Cut") << shown.dump();
    EXPECT_LE(rectOf(shown[0]["rect"]).right(), 1000) << shown.dump();
    grab(alice, "list-editor-task-line-touch-menu-light");
    const std::optional<QPoint> copyLink = entryOf(shown[0], "Copy link");
    ASSERT_TRUE(copyLink) << shown.dump();
    tapAt(*copyLink);
    EXPECT_TRUE(until([&] {
        copied = clipboardOut("text/plain");
        return copied.contains(QString::fromStdString(taskId));
    }, 10000)) << copied.toStdString() << "\n" << inputTrace(alice);
    menusOnScreen(0);
    EXPECT_FALSE(ok(alice, {{"method", "controlRect"}, {"name", "taskDetailsPage"}}).value("shown", false));
    if (!qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) {
        // The same menu in the dark theme, for the developers' eyes.
        ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        EXPECT_TRUE(until([&] { return ok(alice, {{"method", "editorLineRect"}, {"text", "call mom"}}).value("dark", false); }, 10000));
        EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "screen"}}).value("touchInteraction", true); }, 10000));
        touch(json::array({{{"id", 1}, {"down", {onTask.x(), onTask.y()}}}, {{"id", 1}, {"up", {onTask.x(), onTask.y()}}, {"after", 1100}}}));
        shown = menusOnScreen(1);
        grab(alice, "list-editor-task-line-touch-menu-dark");
        if (!shown.empty()) tapAt(QPoint(std::max(5, rectOf(shown[0]["rect"]).right() + 40), 40));
        menusOnScreen(0);
    }
}

// Another program's picture, offered as image/png and image/tiff at once, pastes as one
// attachment line whose upload to the stand-in is the PNG; so does the picture of pasted HTML
// given as a data address. Both lines then draw the picture from its uploaded address.
TEST_F(ListEditorAcrossProcesses, APictureOfferedAsPngAndTiffOrAsADataAddressPastesOneLineUploadingThePng) {
    auto onList = aliceOnANewList();
    auto& alice = onList.alice;
    auto& list = onList.list;
    auto& window = onList.window;
    ASSERT_FALSE(HasFailure());
    type(window, "first");
    keys(window, "Return");
    ASSERT_TRUE(typedReached(list, "first")) << describe(serverLines(list));

    // A 240 x 120 orange PNG, and bytes standing for the same picture as TIFF.
    const QByteArray png(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\xf0\x00\x00\x00\x78"
        "\x08\x02\x00\x00\x00\x43\xd4\xe8\x70\x00\x00\x00\xfb\x49\x44\x41\x54\x78\xda\xed\xd2\x01\x09\x00"
        "\x00\x08\x04\xb1\x8f\x68\x14\x63\x1b\xc3\x1a\x22\x83\x25\x38\x2e\xd3\x05\x6f\x44\x02\x0c\x0d\x86"
        "\x06\x43\x83\xa1\x31\x34\x18\x1a\x0c\x0d\x86\x06\x43\x63\x68\x30\x34\x18\x1a\x0c\x0d\x86\xc6\xd0"
        "\x60\x68\x30\x34\x18\x1a\x0c\x8d\xa1\xc1\xd0\x60\x68\x30\x34\x18\x1a\x43\x83\xa1\xc1\xd0\x60\x68"
        "\x30\x34\x86\x06\x43\x83\xa1\xc1\xd0\x60\x68\x0c\x0d\x86\x06\x43\x83\xa1\x31\x34\x18\x1a\x0c\x0d"
        "\x86\x06\x43\x63\x68\x30\x34\x18\x1a\x0c\x0d\x86\xc6\xd0\x60\x68\x30\x34\x18\x1a\x0c\x8d\xa1\xc1"
        "\xd0\x60\x68\x30\x34\x18\x1a\x43\x83\xa1\xc1\xd0\x60\x68\x30\x34\x86\x06\x43\x83\xa1\xc1\xd0\x60"
        "\x68\x0c\x0d\x86\x06\x43\x83\xa1\xc1\xd0\x18\x1a\x0c\x0d\x86\x06\x43\x63\x68\x30\x34\x18\x1a\x0c"
        "\x0d\x86\xc6\xd0\x60\x68\x30\x34\x18\x1a\x0c\x8d\xa1\xc1\xd0\x60\x68\x30\x34\x18\x1a\x43\x83\xa1"
        "\xc1\xd0\x60\x68\x30\x34\x86\x06\x43\x83\xa1\xc1\xd0\x60\x68\x0c\x0d\x86\x06\x43\x83\xa1\xc1\xd0"
        "\x18\x1a\x0c\x0d\x86\x06\x43\x63\x68\x15\x30\x34\x18\x1a\x0c\x0d\x86\xc6\xd0\x60\x68\xb8\x65\x01"
        "\x28\x34\x5e\xe7\xa6\x05\xd1\xf5\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
        308);
    QTemporaryDir folder;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile out(folder.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        return out.fileName();
    };
    const QString pngFile = write("red.png", png);
    const QString tiffFile = write("red.tiff", QByteArray("II*\0\x08\0\0\0tiff", 12));
    QProcess owner;
    offerOnTheClipboard(owner, {"image/png=" + pngFile, "image/tiff=" + tiffFile});
    ASSERT_FALSE(HasFailure());
    QString targets;
    runOnDisplay(xvfb_.display(), "xclip", {"-o", "-selection", "clipboard", "-t", "TARGETS"}, &targets);
    ASSERT_TRUE(targets.split('\n').contains("image/png") && targets.split('\n').contains("image/tiff")) << targets.toStdString();

    keys(window, "ctrl+v");
    std::vector<Line> lines;
    std::vector<std::string> attachments;
    ASSERT_TRUE(until([&] {
        lines = serverLines(list);
        attachments.clear();
        for (const auto& line : lines)
            if (line.keys.contains("attachment_id")) attachments.push_back(line.keys.value("attachment_id", std::string()));
        return !attachments.empty();
    }, 30000)) << describe(lines) << alice.log().toStdString();
    EXPECT_EQ(attachments.size(), 1u) << describe(lines);
    ASSERT_TRUE(lineWithText(lines, "first")) << describe(lines);
    // The upload the stand-in kept for an attachment is the PNG, and the device's row says so.
    const auto expectPngUpload = [&](const std::string& id) {
        const json kept = keptUpload(id);
        ASSERT_FALSE(kept.is_null()) << alice.log().toStdString();
        const json picture = kept.value("upload", json::object());
        EXPECT_EQ(picture.value("contentType", std::string()), "image/png") << kept.dump();
        EXPECT_EQ(picture.value("size", 0), png.size()) << kept.dump();
        QFile raw(QString::fromStdString(kept.value("path", std::string())));
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly)) << kept.dump();
        EXPECT_TRUE(raw.readAll().contains(png));
        EXPECT_TRUE(until([&] {
            return databaseValue(alice.databaseFile(), "SELECT mime_type FROM attachments WHERE id = ?", QString::fromStdString(id)) == json("image/png");
        }, 30000));
    };
    expectPngUpload(attachments.front());
    // The new attachment is added to the list.
    EXPECT_TRUE(until([&] {
        for (const auto& [ulid, payload] : pushes("lists")) {
            const std::string event = payload.dump();
            if (event.find(list) != std::string::npos && event.find("ttachment") != std::string::npos &&
                event.find(attachments.front()) != std::string::npos)
                return true;
        }
        return false;
    }, 30000)) << alice.log().toStdString();

    // HTML with the same picture as a data address: its line's upload is that picture too.
    const QString html = write("pasted.html", "<p>then</p><img src=\"data:image/png;base64," + png.toBase64() + "\">");
    copyToClipboard(html, QStringLiteral("text/html"));
    ASSERT_FALSE(HasFailure());
    keys(window, "ctrl+v");
    ASSERT_TRUE(until([&] {
        lines = serverLines(list);
        attachments.clear();
        for (const auto& line : lines)
            if (line.keys.contains("attachment_id")) attachments.push_back(line.keys.value("attachment_id", std::string()));
        return attachments.size() == 2 && lineWithText(lines, "then");
    }, 30000)) << describe(lines) << alice.log().toStdString();
    expectPngUpload(attachments.back());
    // Both lines draw the uploaded picture, fetched from its web address.
    json shown;
    EXPECT_TRUE(until([&] {
        shown = ok(alice, {{"method", "editorAttachments"}});
        const json all = shown.value("lines", json::array());
        return all.size() == 2 && std::all_of(all.begin(), all.end(), [](const json& line) {
                   return line.value("kind", std::string()) == "picture" && line.value("picture", json()) == json{{"width", 240}, {"height", 120}};
               });
    }, 30000)) << shown.dump() << alice.log().toStdString();
    grab(alice, "paste-picture-light");
    if (!qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) {
        ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "ZynDocumentEditorView"}}).value("shown", false); }, 10000);
        grab(alice, "paste-picture-dark");
    }

    // The pointer over the second picture shows its hover bar; the bar's delete empties that line
    // in place (it stays as a paragraph), the other picture untouched.
    const auto inEditor = [&] { return inEditorOf(alice); };
    const auto lineCount = lines.size();
    json second = ok(alice, {{"method", "editorAttachments"}}).value("lines", json::array()).at(1);
    ASSERT_TRUE(second.contains("hoverButtons") && second["hoverButtons"].size() == 3) << second.dump();
    const json& pictureRect = second["rect"];
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(pictureRect.value("x", 0) + 120), QString::number(pictureRect.value("y", 0) + 40)});
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(pictureRect.value("x", 0) + 124), QString::number(pictureRect.value("y", 0) + 42)});
    grab(alice, "picture-hover-bar-dark");  // (the grabs are taken in the dark scheme above)
    click(second["hoverButtons"][2], 14, 14);
    EXPECT_TRUE(until([&] {
        lines = serverLines(list);
        attachments.clear();
        for (const auto& line : lines)
            if (line.keys.contains("attachment_id")) attachments.push_back(line.keys.value("attachment_id", std::string()));
        return attachments.size() == 1 && lines.size() == lineCount;
    }, 30000)) << describe(lines) << inputTrace(alice);
    EXPECT_TRUE(lineWithText(lines, "first") && lineWithText(lines, "then")) << describe(lines);
    EXPECT_TRUE(inEditor()) << ok(alice, {{"method", "focus"}}).dump();

    // The first picture's right-click menu: Download, Replace image, a separator and Delete; its
    // Delete takes the line out of the list.
    const json firstPicture = ok(alice, {{"method", "editorAttachments"}}).value("lines", json::array()).at(0);
    ASSERT_TRUE(firstPicture.contains("rect")) << firstPicture.dump();
    click(firstPicture["rect"], 120, 40);
    xdotool(xvfb_.display(), {"click", "3"});
    json menu;
    ASSERT_TRUE(until([&] { return (menu = ok(alice, {{"method", "controlRect"}, {"name", "attachmentMenu"}})).value("shown", false); }))
        << menu.dump() << inputTrace(alice);
    EXPECT_EQ(menu.value("items", json::array()), json::array({"Download", "Replace image", "-", "Delete"})) << menu.dump();
    grab(alice, "picture-menu-dark");
    keys(window, "Up Return");
    EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "attachmentMenu"}}).value("shown", true); }));
    EXPECT_TRUE(until([&] {
        lines = serverLines(list);
        return std::none_of(lines.begin(), lines.end(), [](const Line& l) { return l.keys.contains("attachment_id"); }) &&
               lines.size() == lineCount - 1;
    }, 30000)) << describe(lines) << inputTrace(alice);
    EXPECT_TRUE(lineWithText(lines, "first") && lineWithText(lines, "then")) << describe(lines);
    EXPECT_TRUE(inEditor()) << ok(alice, {{"method", "focus"}}).dump();
    end_process(owner);
}

// Pasted HTML naming a private file (`<img src="file:///etc/passwd">`, as any web page's copy
// could) keeps its lines, and nothing of the file reaches the stand-in's uploads.
TEST_F(ListEditorAcrossProcesses, PastedHtmlNamingAPrivateFileKeepsItsLinesAndUploadsNothing) {
    auto onList = aliceOnANewList();
    auto& alice = onList.alice;
    auto& list = onList.list;
    auto& window = onList.window;
    ASSERT_FALSE(HasFailure());
    QTemporaryDir folder;
    std::vector<Line> lines;
    const auto attachments = [&] {
        std::vector<std::string> ids;
        for (const auto& line : lines)
            if (line.keys.contains("attachment_id")) ids.push_back(line.keys.value("attachment_id", std::string()));
        return ids;
    };
    // HTML naming a private file: its lines come, its picture line has no upload.
    {
        QFile out(folder.filePath("pasted.html"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<p>before</p><img src=\"file:///etc/passwd\"><p>after</p>");
    }
    copyToClipboard(folder.filePath("pasted.html"), QStringLiteral("text/html"));
    ASSERT_FALSE(HasFailure());
    keys(window, "ctrl+v");
    ASSERT_TRUE(until([&] {
        lines = serverLines(list);
        return lineWithText(lines, "before") && lineWithText(lines, "after");
    }, 30000)) << describe(lines) << alice.log().toStdString();
    for (const std::string& id : attachments()) EXPECT_EQ(server_.control("upload", {{"id", id}}).status, 404) << id;
    EXPECT_EQ(databaseValue(alice.databaseFile(), "SELECT count(*) FROM attachments WHERE url LIKE ?", "file:%"), json(0));
    grab(alice, "paste-private-file-light");
}

// "Make: plan trip" and Enter: the stand-in's writer streams a heading, paragraphs, two tasks and
// a divider into the list in place of the prompt, the tasks reach the tasks table, and the
// socket received authenticate, start, stop in that order; a scripted error and a close without
// "done" leave "Make failed:" and their detail.
TEST_F(ListEditorAcrossProcesses, AMakePromptWritesTheListAndAFailedOneSaysWhy) {
    server_.control("make-log", {{"clear", true}});
    auto onList = aliceOnANewList();
    auto& alice = onList.alice;
    auto& list = onList.list;
    auto& window = onList.window;
    ASSERT_FALSE(HasFailure());
    type(window, "Make: plan trip");
    keys(window, "Return");
    std::vector<Line> lines;
    ASSERT_TRUE(until([&] {
        lines = serverLines(list);
        const Line* first = lineWithText(lines, "Choose the dates");
        const Line* second = lineWithText(lines, "Book the tickets");
        return lineWithText(lines, "plan trip") && lineWithText(lines, "Adjust it as you like.") && first && first->keys.contains("task_id") && second &&
               second->keys.contains("task_id");
    }, 30000)) << describe(lines) << server_.control("make-log", json::object()).json().dump() << "\nthe keyboard: " << ok(alice, {{"method", "focus"}}).dump()
               << "\nthe title: " << ok(alice, {{"method", "controlRect"}, {"name", "documentTitleField"}}).dump() << inputTrace(alice) << alice.log().toStdString();
    EXPECT_EQ(lineWithText(lines, "plan trip")->keys.value("heading", json()), json(1)) << describe(lines);
    EXPECT_FALSE(lineContaining(lines, "Make:")) << describe(lines);
    const QString first = QString::fromStdString(lineWithText(lines, "Choose the dates")->keys.value("task_id", std::string()));
    EXPECT_TRUE(until([&] { return databaseValue(alice.databaseFile(), "SELECT trim(title) FROM tasks WHERE id = ?", first) == json("Choose the dates"); },
                      30000));
    json frames;
    EXPECT_TRUE(until([&] {
        frames = server_.control("make-log", json::object()).json().value("frames", json::array());
        return frames.size() >= 3;
    })) << frames.dump();
    std::vector<std::string> kinds;
    for (const auto& frame : frames) kinds.push_back(frame.value("type", std::string()));
    EXPECT_EQ(kinds, (std::vector<std::string>{"authenticate", "start", "stop"})) << frames.dump();
    EXPECT_EQ(frames[0]["headers"].value("X-Custom-Bearer", std::string()), "<redacted>") << frames.dump();
    EXPECT_EQ(frames[1].value("content", std::string()), "plan trip");
    EXPECT_EQ(frames[1]["context"].value("type", std::string()), "list");
    EXPECT_EQ(frames[1]["context"].value("uuid", std::string()), list);

    struct Failure {
        const char* name;
        json script;
        const char* detail;
    };
    const Failure failures[] = {
        {"error", {{"frames", {{{"type", "error"}, {"content", "quota"}}}}, {"end", "stall"}}, "quota"},
        {"close", {{"frames", json::array()}, {"end", "close"}}, ""},
    };
    // The message and its detail come apart at the line break inside the paragraph.
    const auto failuresIn = [](const std::vector<Line>& all) {
        std::vector<std::string> details;
        for (std::size_t i = 0; i + 1 < all.size(); ++i)
            if (all[i].text == "Make failed:") details.push_back(all[i + 1].text);
        return details;
    };
    std::size_t index = 0;
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        server_.control("make-script", failure.script);
        keys(window, "ctrl+End Return");
        type(window, QStringLiteral("Make: ") + QString::fromUtf8(failure.name));
        keys(window, "Return");
        std::vector<std::string> details;
        EXPECT_TRUE(until([&] {
            lines = serverLines(list);
            details = failuresIn(lines);
            return details.size() == index + 1 && !details.back().empty() && !lineContaining(lines, std::string("Make: ") + failure.name);
        }, 30000)) << describe(lines) << alice.log().toStdString();
        if (*failure.detail && details.size() == index + 1) {
            EXPECT_EQ(details.back(), failure.detail) << describe(lines);
        }
        ++index;
    }
    grab(alice, "make-failed-light");
    if (!qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) {
        ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "ZynDocumentEditorView"}}).value("shown", false); }, 10000);
        grab(alice, "make-failed-dark");
    }
}

// "Make: " shows its suggestion faint after the prefix; the stand-in's scripted writer streams a
// heading, a paragraph and two tasks into the preview in the prompt's place, the line being
// written carrying the trailing colours (the last two red, two pink, two purple), and the lines
// become the list's when writing ends, also when the appearance changes while it writes. In light
// with the prompt typed (turned dark mid-stream), then in dark with the "/" menu's "Make with AI"
// in a second list.
TEST_F(ListEditorAcrossProcesses, APromptShowsItsSuggestionAndItsGenerationStreamsIntoThePreview) {
    auto onList = aliceOnANewList();
    auto& alice = onList.alice;
    auto& list = onList.list;
    auto& window = onList.window;
    ASSERT_FALSE(HasFailure());
    const json frames = json::array({
        {{"type", "create_node"}, {"node_type", "heading1"}},
        {{"type", "append"}, {"content", "Plan a t"}},
        {{"type", "append"}, {"content", "rip"}},
        {{"type", "create_node"}, {"node_type", "paragraph"}},
        {{"type", "append"}, {"content", "Three days in Lisbon"}},
        {{"type", "append"}, {"content", " by the sea"}},
        {{"type", "create_node"}, {"node_type", "task"}},
        {{"type", "append"}, {"content", "Book the flights"}},
        {{"type", "create_node"}, {"node_type", "task"}},
        {{"type", "append"}, {"content", "Find a hotel"}},
    });
    const json tail = json::array({"#ff6b66da", "#ff6b66da", "#fff866da", "#fff866da", "#fff84f39", "#fff84f39"});
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        const bool dark = std::string(theme) == "dark";
        if (dark) {
            ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
            list = newId();
            window = openNewList(alice, list);
            ASSERT_FALSE(HasFailure());
            type(window, "/make");
            keys(window, "Return");
        } else {
            type(window, "Make: ");
        }
        json make;
        EXPECT_TRUE(until([&] {
            make = ok(alice, {{"method", "editorMake"}});
            return !make.value("hint", std::string()).empty();
        })) << make.dump() << alice.log().toStdString();
        grab(alice, QStringLiteral("make-prompt-hint-%1").arg(QString::fromLatin1(theme)));
        if (!dark) {
            // Shift+Tab leaves the prompt as it is; Tab fills in the suggestion after the prefix,
            // the keyboard staying in the editor.
            const auto firstLine = [&] {
                const json lines = ok(alice, {{"method", "editorText"}}).value("lines", json::array());
                return lines.empty() ? std::string() : lines[0].get<std::string>();
            };
            const std::string hint = make.value("hint", std::string());
            keys(window, "shift+Tab");
            EXPECT_FALSE(until([&] { return firstLine() != "Make: "; }, 1000)) << firstLine();
            keys(window, "Tab");
            EXPECT_TRUE(until([&] { return firstLine() == "Make: " + hint; })) << firstLine() << " / " << hint;
            EXPECT_TRUE(ok(alice, {{"method", "editorText"}}).value("focused", false));
        }

        server_.control("make-script", {{"frames", frames}, {"intervalMs", 400}, {"end", "done"}});
        type(window, "plan trip");
        keys(window, "Return");
        // Mid-stream: the paragraph being written ends in the trailing colours.
        EXPECT_TRUE(until([&] {
            make = ok(alice, {{"method", "editorMake"}});
            const json preview = make.value("preview", json::array());
            return preview.size() == 2 && preview[1].value("text", std::string()).size() >= 6 && preview[1].value("colors", json()) == tail;
        }, 30000)) << make.dump();
        grab(alice, QStringLiteral("make-preview-streaming-%1").arg(QString::fromLatin1(theme)));
        EXPECT_EQ(make["preview"][0].value("text", std::string()), "Plan a trip") << make.dump();
        EXPECT_EQ(make["preview"][0].value("colors", json()), json::array({"", "", "", "", "", ""})) << make.dump();
        // The appearance switched while the writer writes: the page's editor turns in its place
        // and the generation goes on into the list, the keyboard still in the editor.
        if (!dark) ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});

        std::vector<Line> lines;
        EXPECT_TRUE(until([&] {
            lines = serverLines(list);
            const Line* hotel = lineWithText(lines, "Find a hotel");
            return hotel && hotel->keys.contains("task_id") && lineWithText(lines, "Three days in Lisbon by the sea") && !lineContaining(lines, "Make:") &&
                   !lineContaining(lines, "make");
        }, 30000)) << describe(lines) << alice.log().toStdString();
        EXPECT_FALSE(ok(alice, {{"method", "editorMake"}}).contains("preview"));
        EXPECT_TRUE(ok(alice, {{"method", "controlRect"}, {"name", "ZynDocumentEditorView"}}).value("focused", false))
            << ok(alice, {{"method", "focus"}}).dump();
        if (!dark) {
            ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "light"}});
            until([&] { return !ok(alice, {{"method", "editorLineRect"}, {"text", "Find a hotel"}}).value("dark", true); }, 10000);
        }
        grab(alice, QStringLiteral("make-written-%1").arg(QString::fromLatin1(theme)));
    }
}

// A task's details on their own page: the make button in the toolbar, left of more options,
// puts a prompt where the caret is in the notes and then submits it; while the stand-in's writer
// writes (its session told it is a task's), the button opens out to "Stop" and stays left of more
// options; pressed again it stops the writing, which becomes the notes; the Undo then offered
// beside it takes the writing back to the prompt, and the buttons come back with the notes made
// again in dark.
TEST_F(ListEditorAcrossProcesses, TheTaskDetailsMakeButtonWritesTheNotesAndItsUndoTakesTheWritingBack) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    const std::string taskId = newId();
    ASSERT_EQ(ok(alice, {{"method", "createTask"}, {"title", "Trip"}, {"taskId", taskId}}).value("taskId", std::string()), taskId);
    server_.control("make-log", {{"clear", true}});
    ok(alice, {{"method", "replaceRoute"}, {"path", "/tasks/" + taskId}});
    const auto control = [&](const char* name) { return ok(alice, {{"method", "controlRect"}, {"name", name}}); };
    json notes, button, more;
    ASSERT_TRUE(until([&] {
        notes = control("ZynDocumentEditorView");
        button = control("makeButton");
        more = control("taskDetailsMoreOptionsButton");
        return control("taskDetailsNotes").value("shown", false) && notes.value("shown", false) && button.value("shown", false) &&
               more.value("shown", false);
    }, 60000)) << command(alice, {{"method", "shell"}}).dump() << alice.log().toStdString();
    EXPECT_LE(button.value("x", 0) + button.value("width", 0), more.value("x", 0)) << button.dump() << more.dump();
    EXPECT_NEAR(button.value("y", 0) + button.value("height", 0) / 2.0, more.value("y", 0) + more.value("height", 0) / 2.0, 3)
        << button.dump() << more.dump();
    EXPECT_FALSE(control("makeUndoButton").value("shown", false));
    const QString window = windowOf(alice);
    click(notes, 40, 12);
    click(button, button.value("width", 0) / 2, button.value("height", 0) / 2);
    json make;
    ASSERT_TRUE(until([&] {
        make = ok(alice, {{"method", "editorMake"}});
        return !make.value("hint", std::string()).empty();
    })) << make.dump() << alice.log().toStdString();
    type(window, "plan trip");
    // The window has read every key of the prompt before the button is pressed again.
    ASSERT_TRUE(until([&] { return lineContaining(serverLines(taskId, 1), "Make: plan trip") != nullptr; }, 30000))
        << describe(serverLines(taskId, 1)) << alice.log().toStdString();
    // The writer sends its lines, then waits: the generation runs until it is stopped.
    const json frames = json::array({
        {{"type", "create_node"}, {"node_type", "heading1"}},
        {{"type", "append"}, {"content", "Plan a trip"}},
        {{"type", "create_node"}, {"node_type", "task"}},
        {{"type", "append"}, {"content", "Book the flights"}},
        {{"type", "create_node"}, {"node_type", "task"}},
        {{"type", "append"}, {"content", "Find a hotel"}},
    });
    server_.control("make-script", {{"frames", frames}, {"intervalMs", 50}, {"end", "stall"}});
    click(button, button.value("width", 0) / 2, button.value("height", 0) / 2);
    const int idleWidth = button.value("width", 0);
    ASSERT_TRUE(until([&] {
        make = ok(alice, {{"method", "editorMake"}});
        button = control("makeButton");
        more = control("taskDetailsMoreOptionsButton");
        const json preview = make.value("preview", json::array());
        return preview.size() == 3 && preview[2].value("text", std::string()) == "Find a hotel" && button.value("width", 0) > idleWidth + 20 &&
               button.value("x", 0) + button.value("width", 0) <= more.value("x", 0);
    }, 30000)) << make.dump() << button.dump() << more.dump();
    grab(alice, "task-details-making-light");
    // "Stop": what was written becomes the notes.
    click(button, button.value("width", 0) / 2, button.value("height", 0) / 2);

    std::vector<Line> lines;
    ASSERT_TRUE(until([&] {
        lines = serverLines(taskId, 1);
        const Line* hotel = lineWithText(lines, "Find a hotel");
        return hotel && hotel->keys.contains("task_id") && lineWithText(lines, "Plan a trip") && !lineContaining(lines, "Make:");
    }, 30000)) << describe(lines) << server_.control("make-log", json::object()).json().dump() << alice.log().toStdString();
    json log;
    EXPECT_TRUE(until([&] {
        log = server_.control("make-log", json::object()).json().value("frames", json::array());
        return log.size() >= 3;
    })) << log.dump();
    std::vector<std::string> kinds;
    for (const auto& frame : log) kinds.push_back(frame.value("type", std::string()));
    EXPECT_EQ(kinds, (std::vector<std::string>{"authenticate", "start", "stop"})) << log.dump();
    if (log.size() >= 2) {
        EXPECT_EQ(log[1].value("content", std::string()), "plan trip") << log.dump();
        EXPECT_EQ(log[1]["context"].value("type", std::string()), "task") << log.dump();
        EXPECT_EQ(log[1]["context"].value("uuid", std::string()), taskId) << log.dump();
    }

    // Undo slides in beside the button: it is clicked once it stands still (the same place in two
    // readings in a row), not where it passed under a loaded machine.
    json undo = json::object(), undoBefore = json::object();
    ASSERT_TRUE(until([&] {
        undoBefore = std::exchange(undo, control("makeUndoButton"));
        button = control("makeButton");
        return undo.value("shown", false) && undo.value("x", 0) + undo.value("width", 0) <= button.value("x", 0) &&
               undo.value("x", -1) == undoBefore.value("x", -2) && undo.value("width", -1) == undoBefore.value("width", -2);
    })) << undo.dump() << button.dump();
    grab(alice, "task-details-make-undo-light");
    click(undo, undo.value("width", 0) / 2, undo.value("height", 0) / 2);
    EXPECT_TRUE(until([&] {
        lines = serverLines(taskId, 1);
        return lineContaining(lines, "Make: plan trip") && !lineContaining(lines, "Find a hotel");
    }, 30000)) << describe(lines);
    EXPECT_TRUE(until([&] { return !control("makeUndoButton").value("shown", false); })) << "Undo is offered once";

    ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
    EXPECT_TRUE(until([&] { return control("makeButton").value("dark", false) && control("ZynDocumentEditorView").value("shown", false); }, 10000))
        << control("makeButton").dump();
    grab(alice, "task-details-make-dark");
}

// A task line's right-click menu in Alice's real window: "Add due date" opens the due-date
// popover where the menu was, its "Today" gives the task today's date on her device, and the
// line shows the date; in both themes for the eyes.
TEST_F(ListEditorAcrossProcesses, ATaskLinesMenuOpensItsDueDatePopoverWhoseChoiceReachesTheTask) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_FALSE(HasFailure());
    const std::string list = newId(), labelled = newId();
    // A task of Alice's carries the label "errands": her labels popover offers it.
    ok(alice, {{"method", "createTask"}, {"title", "Labelled"}, {"taskId", labelled}});
    ok(alice, {{"method", "repository"}, {"call", "addLabels"},
               {"arguments", {{"taskId", labelled}, {"labels", {"errands"}}, {"updatedAt", "2026-12-01T10:00:00.000Z"}}}});
    const QString window = openNewList(alice, list);
    ASSERT_FALSE(window.isEmpty());
    type(window, "[]call mom");
    // The line's task is known (no draft) once the device holds it.
    json line;
    ASSERT_TRUE(until([&] {
        line = ok(alice, {{"method", "editorLineRect"}, {"text", "call mom"}});
        return line.value("shown", false) && line.value("draft", true) == false;
    }, 30000)) << line.dump() << alice.log().toStdString();
    std::vector<Line> lines;
    const Line* task = nullptr;
    ASSERT_TRUE(until([&] {
        lines = serverLines(list);
        task = lineWithText(lines, "call mom");
        return task && task->keys.contains("task_id");
    }, 30000)) << describe(lines);
    const QString taskId = QString::fromStdString(task->keys["task_id"].get<std::string>());

    const auto menuOn = [&](const char* theme, const json& items) {
        xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(line.value("x", 0) + 200), QString::number(line.value("y", 0) + 12)});
        xdotool(xvfb_.display(), {"click", "3"});
        // The menu's own window maps (asked of the X server: the window's probe is left alone
        // while the menu opens).
        EXPECT_TRUE(until([&] {
            const QString windows =
                xdotool(xvfb_.display(), {"search", "--onlyvisible", "--pid", QString::number(alice.app.processId())});
            return windows.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size() >= 2;
        }));
        json menu;
        EXPECT_TRUE(until([&] {
            menu = ok(alice, {{"method", "controlRect"}, {"name", "taskLineMenu"}});
            return menu.value("shown", false);
        })) << menu.dump();
        EXPECT_EQ(menu.value("items", json()), items);
        // "Delete", and it alone, is drawn as destructive.
        const json menus = ok(alice, {{"method", "screen"}}).value("menus", json::array());
        std::vector<std::string> destructive;
        for (const json& open : menus)
            for (const json& entry : open.value("items", json::array()))
                if (entry.value("destructive", false)) destructive.push_back(entry.value("title", std::string()));
        EXPECT_EQ(destructive, std::vector<std::string>{"Delete"}) << menus.dump();
        grab(alice, QStringLiteral("task-line-menu-%1").arg(QString::fromLatin1(theme)));
        return menu;
    };
    menuOn("light", json({"Add assignee", "Add due date", "Add labels", "-", "Add to Inbox", "Remove from this list", "Move to list...", "-",
                          "Copy link", "-", "Delete"}));
    // The second entry, "Add due date".
    keys(window, "Down Down Return");
    json popover;
    ASSERT_TRUE(until([&] {
        popover = ok(alice, {{"method", "controlRect"}, {"name", "dueDateSelectionPopover"}});
        return popover.value("shown", false);
    })) << alice.log().toStdString();
    grab(alice, "task-line-due-popover-light");
    // "Today" is its first row.
    click(popover, 60, 18);
    json due;
    EXPECT_TRUE(until([&] {
        due = databaseRows(alice.databaseFile(), QStringLiteral("SELECT due_date FROM tasks WHERE id = ?"), taskId);
        return !due.empty() && due[0][0].is_string() && !due[0][0].get<std::string>().empty();
    }, 30000)) << due.dump();
    // A click on the line opens its task's details beside the list, and they take the keyboard
    // (as a click on a row does); a click back into the line puts the caret there. Alt+L at the
    // caret opens the line's labels popover below its title, with the account's labels.
    const auto clickLine = [&] {
        xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(line.value("x", 0) + 120), QString::number(line.value("y", 0) + 12)});
        xdotool(xvfb_.display(), {"click", "1"});
    };
    clickLine();
    ASSERT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "taskDetailsPage"}}).value("focused", false); }, 30000))
        << "the details took no keyboard" << inputTrace(alice);
    clickLine();
    const QString listPage = QStringLiteral("routePage:/lists/") + QString::fromStdString(list);
    ASSERT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", listPage.toStdString()}}).value("focused", false); }, 30000))
        << "the click gave the line no keyboard" << inputTrace(alice);
    keys(window, "alt+l");
    json labels;
    EXPECT_TRUE(until([&] {
        labels = ok(alice, {{"method", "controlRect"}, {"name", "labelsSelectionPopover"}});
        return labels.value("shown", false);
    })) << labels.dump();
    EXPECT_GT(labels.value("y", 0), line.value("y", 0)) << "below the line's title";
    // The key's own press does not reach the popover's search field.
    EXPECT_EQ(labels.value("searchText", std::string("?")), "") << labels.dump();
    grab(alice, "task-line-labels-popover-light");
    keys(window, "Escape");
    EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "labelsSelectionPopover"}}).value("shown", true); }));
    // "Add to Inbox" (the fifth entry now the date is set) tells so in a snackbar.
    menuOn("light", json({"Add assignee", "Edit due date", "Remove due date", "Add labels", "-", "Add to Inbox", "Remove from this list",
                          "Move to list...", "-", "Copy link", "-", "Delete"}));
    keys(window, "Down Down Down Down Down Return");
    json snackbars;
    EXPECT_TRUE(until([&] {
        snackbars = ok(alice, {{"method", "snackbars"}});
        return snackbars.value("messages", json::array()).dump().find("Added to Inbox") != std::string::npos;
    })) << snackbars.dump();
    EXPECT_TRUE(until([&] {
        return databaseValue(alice.databaseFile(), QStringLiteral("SELECT count(*) FROM boxes_tasks WHERE task_id = ? AND box_id = 'inbox'"), taskId) ==
               json(1);
    })) << databaseRows(alice.databaseFile(), QStringLiteral("SELECT * FROM boxes_tasks")).dump();
    if (!qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) {
        grab(alice, "task-line-due-light");
        ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        // The editor is made again in the dark theme: its task line is known again.
        EXPECT_TRUE(until([&] {
            line = ok(alice, {{"method", "editorLineRect"}, {"text", "call mom"}});
            return line.value("shown", false) && line.value("draft", true) == false;
        }, 30000)) << line.dump();
        // With its date the menu offers to edit and remove it.
        menuOn("dark", json({"Add assignee", "Edit due date", "Remove due date", "Add labels", "-", "Add to Inbox", "Remove from this list",
                             "Move to list...", "-", "Copy link", "-", "Delete"}));
        keys(window, "Escape");
        grab(alice, "task-line-due-dark");
    }
}

// A date in a task line's title as a fast typist meets it: "tomorrow" and Enter reach the window
// in one burst (no frame between the keys), and Enter still takes the date its words name, the
// words gone and no new line; the offer shows once typed keys stop; a caret moved in the same
// burst as the words ends their offer.
TEST_F(ListEditorAcrossProcesses, AnEnterOrACaretMoveRightAfterTheKeysMeetsTheDateTheyTyped) {
    inBerlinAwayFromMidnight();
    auto onList = aliceOnANewList();
    auto& alice = onList.alice;
    auto& list = onList.list;
    auto& window = onList.window;
    ASSERT_FALSE(HasFailure());
    const auto keyboard = [&] { return keyboardOf(alice); };
    const auto inEditor = [&] { return inEditorOf(alice); };
    const auto burst = [&](const QStringList& keys) {
        xdotool(xvfb_.display(), {"windowfocus", "--sync", window});
        xdotool(xvfb_.display(), QStringList{"key", "--delay", "0"} + keys);
    };
    const QStringList tomorrow{"t", "o", "m", "o", "r", "r", "o", "w"};
    type(window, "[]Pay rent ");
    burst(tomorrow + QStringList{"Return"});
    const std::string tomorrowsDate = QDate::currentDate().addDays(1).toString(Qt::ISODate).toStdString();
    std::vector<Line> lines;
    json due;
    EXPECT_TRUE(until([&] {
        const Line* rent = lineWithText(lines = serverLines(list), "Pay rent");
        if (!rent || !rent->keys.contains("task_id")) return false;
        due = databaseValue(alice.databaseFile(), "SELECT due_date FROM tasks WHERE id = ?", QString::fromStdString(rent->keys.value("task_id", std::string())));
        return due.dump().find(tomorrowsDate) != std::string::npos;
    }, 30000)) << due.dump() << " " << tomorrowsDate << "\n" << describe(lines) << inputTrace(alice);
    EXPECT_FALSE(lineContaining(lines, "tomorrow")) << "the date's words went\n" << describe(lines);
    json text = ok(alice, {{"method", "editorText"}});
    EXPECT_EQ(text.value("lines", json::array()).size(), 1u) << "Enter took the date and made no line: " << text.dump();
    EXPECT_TRUE(inEditor()) << keyboard().dump();

    // A new task line (Enter at the title's end), its words typed: their offer shows.
    keys(window, "Return");
    type(window, "Call Ann friday");
    json popover;
    EXPECT_TRUE(until([&] { return (popover = ok(alice, {{"method", "controlRect"}, {"name", "DueDatePopover"}})).value("shown", false); }))
        << popover.dump() << inputTrace(alice);
    const json line = ok(alice, {{"method", "editorLineRect"}, {"text", "Call Ann friday"}});
    EXPECT_TRUE(line.value("task", false)) << line.dump();
    EXPECT_TRUE(inEditor()) << keyboard().dump();

    // More words and Home in one burst: the caret left the words, their offer is gone.
    burst(QStringList{"space", "a", "t", "space", "5", "Home"});
    EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "DueDatePopover"}}).value("shown", true); }))
        << ok(alice, {{"method", "controlRect"}, {"name", "DueDatePopover"}}).dump() << inputTrace(alice);
    text = ok(alice, {{"method", "editorText"}});
    const json texts = text.value("lines", json::array());
    ASSERT_EQ(texts.size(), 2u) << text.dump();
    EXPECT_EQ(texts[1], "Call Ann friday at 5") << text.dump();
    EXPECT_EQ(text.value("selection", json()).value("extent", json()), json::array({1, 0})) << text.dump();
    EXPECT_TRUE(inEditor()) << keyboard().dump();
    // Enter now makes a line: no date is offered.
    keys(window, "End Return");
    EXPECT_TRUE(until([&] { return ok(alice, {{"method", "editorText"}}).value("lines", json::array()).size() == 3u; }))
        << ok(alice, {{"method", "editorText"}}).dump() << inputTrace(alice);
    EXPECT_TRUE(until([&] {
        const Line* ann = lineWithText(lines = serverLines(list), "Call Ann friday at 5");
        return ann && ann->keys.contains("task_id");
    }, 30000)) << describe(lines);
    EXPECT_TRUE(inEditor()) << keyboard().dump();
}

// A link typed into a task line's title: the line shows the favicon the stand-in knows for the
// link's domain (its image cannot be read there: the source placeholder), in both themes.
TEST_F(ListEditorAcrossProcesses, ATaskLinesLinkShowsTheFaviconOfItsDomain) {
    ASSERT_EQ(server_.control("favicon", {{"domain", "example.org"}, {"url", (server_.baseUrl() + "/no-such-icon.png").toStdString()}}).status, 200);
    auto onList = aliceOnANewList();
    auto& alice = onList.alice;
    auto& list = onList.list;
    auto& window = onList.window;
    ASSERT_FALSE(HasFailure());
    type(window, "[]read example.org/guide");
    ASSERT_TRUE(typedReached(list, "read example.org/guide")) << describe(serverLines(list));
    const auto faviconShown = [&] {
        json line;
        const bool shown = until([&] {
            line = ok(alice, {{"method", "editorLineRect"}, {"text", "example.org/guide"}});
            return line.value("favicon", std::string()) == "example.org/guide";
        }, 30000);
        EXPECT_TRUE(shown) << line.dump() << alice.log().toStdString();
        return shown;
    };
    ASSERT_TRUE(faviconShown());
    grab(alice, "task-line-favicon-light");
    ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
    // The editor is made again in the dark theme: its line asks again.
    ASSERT_TRUE(faviconShown());
    grab(alice, "task-line-favicon-dark");
    ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "light"}});
}

// Over half a megabyte of plain text (8,500 lines, about 600 KB) pasted with Ctrl+V into Alice's
// list: the keyboard stays in the body, the stand-in's body holds every line, each ending in a
// newline with a node id of its own, and her other device's list page shows the first and the last
// line.
TEST_F(ListEditorAcrossProcesses, HalfAMegabyteOfPastedLinesShowsOnTheOtherDevicesListPage) {
    auto onList = aliceOnANewList();
    auto& alice = onList.alice;
    auto& list = onList.list;
    auto& window = onList.window;
    ASSERT_FALSE(HasFailure());
    constexpr int kLines = 8500;
    const auto lineText = [](int i) { return "Pasted line " + std::to_string(i) + " of the long list, with enough words to be a real line"; };
    QTemporaryDir folder;
    const QString file = folder.filePath("pasted.txt");
    const qint64 bytes = writeLines(file, kLines, lineText);
    ASSERT_GT(bytes, 572 * 1024);
    copyToClipboard(file, QStringLiteral("text/plain"));
    ASSERT_FALSE(HasFailure());
    keys(window, "ctrl+v");

    // Every pasted line reaches the stand-in as a line of its own with its own node id.
    std::vector<Line> lines;
    const auto everyLineArrived = [&] {
        lines = serverLines(list);
        std::size_t pasted = 0;
        for (const auto& line : lines)
            if (line.text.rfind("Pasted line ", 0) == 0) ++pasted;
        return pasted == std::size_t(kLines);
    };
    ASSERT_TRUE(until(everyLineArrived, 180000)) << lines.size() << " lines on the stand-in\n" << alice.log().toStdString();
    std::set<std::string> ids;
    for (int i = 0; i < kLines; ++i) {
        const Line* line = lineWithText(lines, lineText(i));
        ASSERT_TRUE(line) << "line " << i << " is not on the stand-in";
        ASSERT_TRUE(line->keys.value("node_id", json()).is_string()) << "line " << i << ": " << line->keys.dump();
        ids.insert(line->keys["node_id"].get<std::string>());
    }
    EXPECT_EQ(ids.size(), std::size_t(kLines));
    EXPECT_TRUE(inEditorOf(alice)) << keyboardOf(alice).dump();

    Device& other = otherDeviceOfAlice("alice-2");
    ASSERT_TRUE(until([&] {
        return databaseValue(other.databaseFile(), "SELECT count(*) FROM documents WHERE id = ?", QString::fromStdString(list)) == json(1);
    }, 60000));
    putAside(window);
    openList(other, list);
    ASSERT_FALSE(HasFailure());
    json first, last;
    EXPECT_TRUE(until([&] {
        first = ok(other, {{"method", "editorLineRect"}, {"text", lineText(0)}});
        last = ok(other, {{"method", "editorLineRect"}, {"text", lineText(kLines - 1)}});
        return first.value("shown", false) && last.value("shown", false);
    }, 60000)) << first.dump() << " " << last.dump() << "\n" << other.log().toStdString();
}

// Ten megabytes of real text pasted into a list body with Ctrl+V from the desktop clipboard: the
// change is larger than the server takes in one message, so the window says so in one line, the
// body keeps every pasted paragraph once on the device (db.sqlite) and the stand-in keeps what it
// had, nothing of the paste and nothing twice; the window goes on taking keys in the editor.
TEST_F(ListEditorAcrossProcesses, TenMegabytesPastedAreKeptOnceOnTheDeviceAndTheWindowSaysTheServerCannotTakeThem) {
    auto onList = aliceOnANewList();
    auto& alice = onList.alice;
    auto& list = onList.list;
    auto& window = onList.window;
    ASSERT_FALSE(HasFailure());
    type(window, "first");
    ASSERT_TRUE(typedReached(list, "first")) << describe(serverLines(list));
    keys(window, "Return");

    // 2,000 paragraphs of about 5,300 bytes each, every one with its own number.
    constexpr int kParagraphs = 2000;
    const auto marker = [](int i) { return "[paragraph " + std::to_string(i) + "]"; };
    QTemporaryDir folder;
    const QString file = folder.filePath("pasted.txt");
    std::string words;
    for (int w = 0; words.size() < 5300; ++w) words += "word" + std::to_string(w % 97) + " of a long pasted text, ";
    const qint64 bytes = writeLines(file, kParagraphs, [&](int i) { return marker(i) + " " + words; });
    ASSERT_GE(bytes, 10 * 1024 * 1024);
    // Another program owns the desktop clipboard with the text (it hands out ten megabytes in
    // pieces, as X clipboards do).
    QProcess owner;
    offerOnTheClipboard(owner, {"text/plain=" + file});
    ASSERT_FALSE(HasFailure());
    QElapsedTimer pasted;
    pasted.start();
    keys(window, "ctrl+v");

    // The device's copy of the body holds each paragraph once.
    const auto storedText = [&] { return storedBodyText(alice.databaseFile(), list); };
    const auto count = [](const std::string& text, const std::string& part) {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
        return n;
    };
    // The server's refusal can come before or after the device has stored the body, and its
    // snackbar goes after four seconds: it is looked for at every look at the stored body, not
    // after the paragraphs are counted (seconds of scanning ten megabytes on a loaded machine).
    const std::string refused = "A change could not be saved: it is larger than the server accepts.";
    json snackbars;
    bool refusalShown = false;
    const auto lookForTheRefusal = [&] {
        snackbars = ok(alice, {{"method", "snackbars"}});
        refusalShown = refusalShown || snackbars.dump().find(refused) != std::string::npos;
        return refusalShown;
    };
    std::string stored;
    ASSERT_TRUE(until([&] {
        lookForTheRefusal();
        stored = storedText();
        return count(stored, marker(kParagraphs - 1)) > 0;
    }, 180000)) << stored.size() << " bytes stored\n" << alice.log().right(4000).toStdString();
    owner.kill();
    owner.waitForFinished(5000);
    const qint64 storedAfter = pasted.elapsed();
    // Every "[paragraph i] " of the stored text tallied in one pass over its ten megabytes.
    std::vector<int> times(kParagraphs, 0);
    const std::string opening = "[paragraph ";
    for (std::size_t at = stored.find(opening); at != std::string::npos; at = stored.find(opening, at + opening.size())) {
        std::size_t end = at + opening.size();
        int number = 0;
        while (end < stored.size() && std::isdigit(static_cast<unsigned char>(stored[end]))) number = number * 10 + (stored[end++] - '0');
        if (end > at + opening.size() && stored.compare(end, 2, "] ") == 0 && number < kParagraphs) ++times[std::size_t(number)];
    }
    for (int i = 0; i < kParagraphs; ++i) ASSERT_EQ(times[std::size_t(i)], 1) << "paragraph " << i << " of " << stored.size() << " bytes";
    EXPECT_EQ(count(stored, "first"), 1);

    // Said in one line, and the stand-in keeps what it had.
    EXPECT_TRUE(until(lookForTheRefusal, 60000)) << snackbars.dump();
    const std::vector<Line> onServer = serverLines(list);
    EXPECT_TRUE(lineWithText(onServer, "first")) << describe(onServer);
    EXPECT_EQ(std::count_if(onServer.begin(), onServer.end(), [&](const Line& l) { return l.text.find("[paragraph") != std::string::npos; }), 0);

    // The editor still has the keyboard and takes the next keys after the paste. They show at
    // once whatever the helper does: typed while the helper is stopped (storing the body of ten
    // megabytes is the helper's work of seconds), they show in the editor; once it goes on they
    // are stored, once.
    const auto editorHasTheKeyboard = [&] { return inEditorOf(alice); };
    EXPECT_TRUE(editorHasTheKeyboard()) << keyboardOf(alice).dump();
    const pid_t helper = alice.helperPid();
    ASSERT_GT(helper, 0);
    ASSERT_EQ(::kill(helper, SIGSTOP), 0);
    struct GoesOn {
        pid_t pid;
        ~GoesOn() { ::kill(pid, SIGCONT); }
    } goesOn{helper};
    QElapsedTimer typed;
    typed.start();
    type(window, " end");
    json line;
    EXPECT_TRUE(until([&] {
        line = ok(alice, {{"method", "editorLineRect"}, {"text", "of a long pasted text,  end"}});
        return line.value("shown", false);
    }, 60000)) << "the keys did not show while the helper was stopped: " << line.dump();
    const qint64 shownAfter = typed.elapsed();
    EXPECT_TRUE(editorHasTheKeyboard()) << ok(alice, {{"method", "focus"}}).dump();
    ASSERT_EQ(::kill(helper, SIGCONT), 0);
    typed.restart();
    EXPECT_TRUE(until([&] { return count(storedText(), " end") == 1; }, 60000));
    EXPECT_EQ(alice.helperPid(), helper);
    std::printf("10 MB paste: %lld bytes, stored after %lld ms; four keys typed with the helper stopped shown after %lld ms, stored %lld ms "
                "after it went on\n",
                static_cast<long long>(bytes), static_cast<long long>(storedAfter), static_cast<long long>(shownAfter),
                static_cast<long long>(typed.elapsed()));
    std::fflush(stdout);
}

}  // namespace
}  // namespace quillane::host::e2e
