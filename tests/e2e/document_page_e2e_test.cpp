// A list's page in Alice's real window, driven with xdotool: the Share button's popover finds Bob
// by his address and shares the list with him (his device gets the list), the popover then lists
// him, the Share button shows his face, and Copy link puts the list's address on the desktop
// clipboard; in both themes.

#include "tests/e2e/device_rig.h"
#include "tests/e2e/e2e_support.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <tuple>

#include <gtest/gtest.h>

namespace quillane::host::e2e {
namespace {

class DocumentPageAcrossProcesses : public StandInDevices {
protected:
    // The whole window on the screen: the list's page settings are in the side pane beside the
    // card, which a 1280-wide window shows and the default screen cuts off. For this suite only
    // (the executable holds other programs' cases), and a screen given from outside stays.
    static void SetUpTestSuite() {
        setScreen_ = !qEnvironmentVariableIsSet("QUILLANE_E2E_SCREEN");
        if (setScreen_) qputenv("QUILLANE_E2E_SCREEN", "1600x900");
    }
    static void TearDownTestSuite() {
        if (setScreen_) qunsetenv("QUILLANE_E2E_SCREEN");
    }
    static inline bool setScreen_ = false;

    // Where the tests click: popovers here grow open and the page lays out as its content arrives.
    json shownControl(Device& device, const std::string& name, int timeoutMs = 30000) { return restingControl(device, name, timeoutMs); }
    // Waits until the share popover's search field has the keyboard (it takes it once it has
    // shown): what is typed before then goes elsewhere.
    bool untilSharePopoverHasTheKeyboard(Device& device) {
        return until([&] { return ok(device, {{"method", "controlRect"}, {"name", "shareDocumentPopover"}}).value("focused", false); });
    }
    void hover(const json& rect) {
        xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(rect.value("x", 0) + rect.value("width", 0) / 2),
                                  QString::number(rect.value("y", 0) + rect.value("height", 0) / 2)});
    }
    bool snackbarShown(Device& device, const std::string& prefix) {
        return until([&] {
            const json answer = command(device, json{{"method", "snackbars"}});
            for (const json& message : answer.value("messages", json::array()))
                if (message.is_string() && message.get<std::string>().rfind(prefix, 0) == 0) return true;
            return false;
        }, 30000);
    }
    // Whether everything the device queued reached the stand-in (its job table empties): its
    // connection is up and its channels joined.
    bool sentEverything(Device& device) {
        return until([&] { return databaseValue(device.databaseFile(), "SELECT count(*) FROM jobs") == json(0); }, 60000);
    }
    // A new list "Trip" of the device's, its page open and its window in front at the top left
    // (where the pointer and the grabs go), in the theme given.
    void openNewList(Device& device, const std::string& theme, const std::string& list, QString& window) {
        if (theme == "dark") ok(device, json{{"method", "changeAccountSettings"}, {"appearance", theme}});
        ok(device, {{"method", "createDocument"}, {"documentId", list}, {"title", "Trip"}});
        ASSERT_TRUE(sentEverything(device)) << device.log().toStdString();
        ok(device, {{"method", "replaceRoute"}, {"path", "/lists/" + list}});
        // The page is in once its editor shows.
        ASSERT_TRUE(shownControl(device, "ZynDocumentEditorView", 60000).value("shown", false)) << device.log().toStdString();
        window = front(device);
    }
    // Into the body's first line, then `count` lines typed one after another, or fewer when
    // `enough` is given: the lines stop once it holds (the caret has carried the body up).
    // A new list's draft task line is made a plain line first (Backspace at its start).
    void typeLines(Device& device, const QString& window, const json& editor, int count, const std::function<bool()>& enough = {}) {
        xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(editor.value("x", 0) + 120), QString::number(editor.value("y", 0) + 30)});
        xdotool(xvfb_.display(), {"click", "1"});
        json first;
        ASSERT_TRUE(until([&] { return (first = ok(device, {{"method", "editorLineRect"}, {"index", 0}})).value("shown", false); }, 30000)) << first.dump();
        if (first.value("draft", false)) {
            keys(window, QStringLiteral("BackSpace"));
            ASSERT_TRUE(until([&] { return !ok(device, {{"method", "editorLineRect"}, {"index", 0}}).value("task", true); }, 30000)) << inputTrace(device);
        }
        for (int i = 1; i <= count; ++i) {
            type(window, QStringLiteral("Line %1").arg(i));
            keys(window, QStringLiteral("Return"));
            if (enough && enough()) return;
        }
    }
    // Alice's device and Bob's (his account registered as "Bob Builder"), both signed in; null
    // devices when that fails (the failure recorded).
    std::tuple<std::string, Device*, Device*> aliceAndBob() {
        const std::string bobId = registeredAccount(QStringLiteral("bob@example.com"), "Bob", "Builder");
        EXPECT_FALSE(bobId.empty());
        Device& alice = firstDeviceOfAlice("alice");
        Device& bob = nextDevice(QStringLiteral("Bob"), QStringLiteral("bob@example.com"));
        const bool both = !bobId.empty() && signedIn(alice) && signedIn(bob);
        EXPECT_TRUE(both) << alice.log().toStdString() << bob.log().toStdString();
        if (!both) return {bobId, nullptr, nullptr};
        return {bobId, &alice, &bob};
    }
    bool lineShows(Device& device, const char* text) {
        return ok(device, {{"method", "editorLineRect"}, {"text", text}}).value("shown", false);
    }
    QString clipboardText() {
        QString out;
        runOnDisplay(xvfb_.display(), "xclip", {"-o", "-selection", "clipboard"}, &out);
        return out;
    }
};

// A list's own cover: a photo chosen in the list's settings from the photo search stands behind
// its card, on the page opened anew and on Alice's other device; the keyboard is in the search's
// field once it opens.
TEST_F(DocumentPageAcrossProcesses, AListShowsTheCoverChosenForItOnEveryDevice) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_TRUE(signedIn(alice)) << alice.log().toStdString();
    const std::string list = newId();
    QString window;
    openNewList(alice, "light", list, window);
    ASSERT_FALSE(HasFailure());
    // The cover behind the card, once the window has one.
    const auto heroOf = [&](Device& device) {
        const json hero = screen(device)["hero"];
        return hero.is_string() ? hero.get<std::string>() : std::string();
    };
    const std::string builtIn = heroOf(alice);
    hover(shownControl(alice, "sideWindowPaneCover"));
    click(shownControl(alice, "pageSettingsButton"));
    ASSERT_TRUE(shownControl(alice, "documentCoverImageSelector").value("shown", false)) << alice.log().toStdString();
    click(shownControl(alice, "imageSearchButton"));
    EXPECT_TRUE(until([&] { return ok(alice, {{"method", "focus"}}).value("path", json::array()).dump().find("documentImageSearch") != std::string::npos; }))
        << ok(alice, {{"method", "focus"}}).dump();
    const json done = shownControl(alice, "pageSettingsDoneButton");
    const json field = shownControl(alice, "imageSearchField");
    EXPECT_LE(done.value("y", 0) + done.value("height", 0), field.value("y", 0)) << "Done stands clear of the field: " << done.dump() << field.dump();
    type(window, "sea");
    json settings;
    ASSERT_TRUE(until([&] {
        settings = ok(alice, {{"method", "controlRect"}, {"name", "documentPageSettings"}});
        return !settings.value("photos", json::array()).empty();
    })) << settings.dump();
    grab(alice, "list-cover-search");
    const std::string photo = settings["photos"][0].value("id", std::string());
    click(settings["photos"][0]["rect"]);
    // The chosen photo is the list's cover behind the card, fetched.
    const auto showsPhoto = [&](Device& device) {
        return until([&] { return heroOf(device).find(photo) != std::string::npos; }, 30000);
    };
    EXPECT_TRUE(showsPhoto(alice)) << builtIn << " " << screen(alice).dump();
    EXPECT_TRUE(sentEverything(alice)) << alice.log().toStdString();
    grab(alice, "list-cover-chosen");
    // Opened anew, and on the other device.
    ok(alice, {{"method", "replaceRoute"}, {"path", "/inbox"}});
    ASSERT_TRUE(until([&] { return heroOf(alice).find(photo) == std::string::npos; })) << screen(alice).dump();
    ok(alice, {{"method", "replaceRoute"}, {"path", "/lists/" + list}});
    EXPECT_TRUE(showsPhoto(alice)) << screen(alice).dump();
    Device& other = otherDeviceOfAlice("alice2");
    ASSERT_TRUE(signedIn(other)) << other.log().toStdString();
    ok(other, {{"method", "replaceRoute"}, {"path", "/lists/" + list}});
    EXPECT_TRUE(showsPhoto(other)) << screen(other).dump();
}

TEST_F(DocumentPageAcrossProcesses, ShareFindsBobByHisAddressListsHimAndCopiesTheLink) {
    const auto pair = aliceAndBob();
    auto& bobId = std::get<0>(pair);
    auto& alicePtr = std::get<1>(pair);
    auto& bobPtr = std::get<2>(pair);
    ASSERT_TRUE(alicePtr && bobPtr);
    Device& alice = *alicePtr;
    Device& bob = *bobPtr;
    for (const std::string theme : {"light", "dark"}) {
        const std::string list = newId();
        QString window;
        ASSERT_NO_FATAL_FAILURE(openNewList(alice, theme, list, window));
        const json share = shownControl(alice, "documentShareButton");
        ASSERT_TRUE(share.value("shown", false)) << alice.log().toStdString();
        EXPECT_TRUE(shownControl(alice, "documentPrivateHint").value("shown", false)) << "nobody else has the list yet";
        grab(alice, QString::fromStdString("page-" + theme));

        click(share);
        ASSERT_TRUE(shownControl(alice, "shareDocumentPopover").value("shown", false));
        // Alice's own list sits in her personal space, which she may change.
        EXPECT_TRUE(shownControl(alice, "documentSpaceButton").value("shown", false)) << alice.log().toStdString();
        grab(alice, QString::fromStdString("share-empty-" + theme));
        ASSERT_TRUE(untilSharePopoverHasTheKeyboard(alice)) << inputTrace(alice);
        // An address nobody has yet may be invited to the app.
        type(window, QStringLiteral("dora@example.com"));
        ASSERT_TRUE(shownControl(alice, "shareInviteMessage").value("shown", false)) << alice.log().toStdString();
        EXPECT_TRUE(shownControl(alice, "searchInviteButton").value("shown", false)) << "the field offers Invite";
        grab(alice, QString::fromStdString("share-invite-" + theme));
        // Emptied by its own keys, the field takes Invite back and keeps the keyboard.
        keys(window, QStringLiteral("ctrl+a BackSpace"));
        EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "shareInviteMessage"}}).value("shown", true); }, 10000))
            << inputTrace(alice);
        EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "searchInviteButton"}}).value("shown", true); }, 10000))
            << inputTrace(alice);
        EXPECT_TRUE(ok(alice, {{"method", "controlRect"}, {"name", "shareSearchField"}}).value("focused", false)) << inputTrace(alice);
        EXPECT_EQ(alice.app.state(), QProcess::Running) << alice.log().toStdString();
        type(window, QStringLiteral("bob@example.com"));
        grab(alice, QString::fromStdString("share-typed-" + theme));
        // Bob is found by his address on the stand-in (he is no known user of Alice's yet).
        ASSERT_TRUE(shownControl(alice, "shareResult:" + bobId).value("shown", false)) << alice.log().toStdString();
        EXPECT_FALSE(ok(alice, {{"method", "controlRect"}, {"name", "shareFooter"}}).value("shown", true)) << "no link row while searching";
        grab(alice, QString::fromStdString("share-results-" + theme));
        keys(window, QStringLiteral("Return"));
        ASSERT_TRUE(snackbarShown(alice, "Trip has been shared with Bob Builder")) << alice.wholeLog().toStdString();
        // Alice's device holds Bob with the names the backend sends, and keeps them.
        EXPECT_TRUE(until([&] {
            return databaseRows(alice.databaseFile(), QStringLiteral("SELECT first_name, last_name FROM users WHERE id = ?"), QString::fromStdString(bobId)) ==
                   json::array({json::array({"Bob", "Builder"})});
        }, 20000)) << databaseRows(alice.databaseFile(), QStringLiteral("SELECT id, first_name, last_name FROM users")).dump();
        EXPECT_TRUE(until([&] {
            return databaseValue(bob.databaseFile(), QStringLiteral("SELECT title FROM documents WHERE id = ?"), QString::fromStdString(list)) == "Trip";
        }, 30000)) << "Bob's device has the list\n" << bob.log().toStdString();

        // Emptied, the field shows the collaborators again: Alice as the list's creator, Bob with
        // his Remove.
        keys(window, QStringLiteral("Escape"));
        ASSERT_TRUE(shownControl(alice, "shareSubscriber:" + bobId).value("shown", false)) << alice.log().toStdString();
        const json author = shownControl(alice, "shareAuthorTile");
        EXPECT_EQ(author.value("subtitle", std::string()), "Creator") << author.dump();
        EXPECT_FALSE(author.value("text", std::string()).empty()) << author.dump();
        EXPECT_TRUE(shownControl(alice, "shareRemoveButton").value("shown", false));
        EXPECT_FALSE(ok(alice, {{"method", "controlRect"}, {"name", "documentPrivateHint"}}).value("shown", true)) << "shared, no longer private";
        grab(alice, QString::fromStdString("share-collaborators-" + theme));

        const json copyButton = shownControl(alice, "shareCopyLinkButton");
        click(copyButton);
        const json copied = shownControl(alice, "shareLinkCopied");
        ASSERT_TRUE(copied.value("shown", false));
        // "Copied" takes the button's width and place, so the footer does not move.
        EXPECT_EQ(copied.value("width", 0), copyButton.value("width", -1)) << copied.dump() << copyButton.dump();
        EXPECT_EQ(copied.value("x", 0) + copied.value("width", 0), copyButton.value("x", 0) + copyButton.value("width", 0))
            << copied.dump() << copyButton.dump();
        grab(alice, QString::fromStdString("share-copied-" + theme));
        EXPECT_TRUE(until([&] { return clipboardText().endsWith(QString::fromStdString("/lists/" + list)); }, 10000)) << clipboardText().toStdString();
        EXPECT_TRUE(until([&] { return shownControl(alice, "shareCopyLinkButton", 1000).value("shown", false); }, 10000))
            << "Copy link again five seconds later";

        click(shownControl(alice, "shareSheetButton"));
        const json menu = shownControl(alice, "shareSheetMenu");
        EXPECT_EQ(menu.value("items", json::array()), json::array({"Copy link", "E-mail link"}));
        grab(alice, QString::fromStdString("share-menu-" + theme));
        keys(window, QStringLiteral("Escape"));
        keys(window, QStringLiteral("Escape"));
        EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "shareDocumentPopover"}}).value("shown", true); }, 10000))
            << inputTrace(alice);
        // The space button opens the spaces the list may move to.
        click(shownControl(alice, "documentShareButton"));
        click(shownControl(alice, "documentSpaceButton"));
        ASSERT_TRUE(shownControl(alice, "documentSpacePopover").value("shown", false)) << inputTrace(alice);
        grab(alice, QString::fromStdString("share-space-" + theme));
        keys(window, QStringLiteral("Escape"));
        EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "documentSpacePopover"}}).value("shown", true); }, 10000))
            << inputTrace(alice);
        if (ok(alice, {{"method", "controlRect"}, {"name", "shareDocumentPopover"}}).value("shown", false)) keys(window, QStringLiteral("Escape"));
        EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "shareDocumentPopover"}}).value("shown", true); }, 10000))
            << inputTrace(alice);
        // The Share button leads with Bob's face, at 40 % while his page is not open.
        EXPECT_TRUE(shownControl(alice, "absentAvatar").value("shown", false)) << alice.log().toStdString();
        grab(alice, QString::fromStdString("page-shared-" + theme));
        // Scrolled down, the button keeps only the face: lines typed until the head collapses.
        const auto collapsed = [&] { return !ok(alice, {{"method", "controlRect"}, {"name", "documentStarButton"}}).value("shown", true); };
        ASSERT_NO_FATAL_FAILURE(typeLines(alice, window, shownControl(alice, "ZynDocumentEditorView"), 30, collapsed));
        EXPECT_TRUE(until(collapsed, 30000));
        EXPECT_TRUE(until([&] { return shownControl(alice, "documentShareButton").value("width", 0) < share.value("width", 0); }, 10000))
            << "narrower than the plain Share button";
        grab(alice, QString::fromStdString("page-shared-collapsed-" + theme));
    }
}

TEST_F(DocumentPageAcrossProcesses, MoreDeletesTheListAfterAskingAndEndsOnInbox) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_TRUE(signedIn(alice)) << alice.log().toStdString();
    for (const std::string theme : {"light", "dark"}) {
        const std::string list = newId();
        QString window;
        ASSERT_NO_FATAL_FAILURE(openNewList(alice, theme, list, window));

        const auto route = [&] { return command(alice, {{"method", "shell"}}).value("shell", json::object()).value("route", std::string()); };
        EXPECT_EQ(route(), "/lists/" + list);
        click(shownControl(alice, "documentMoreButton"));
        ASSERT_TRUE(shownControl(alice, "documentMorePopover").value("shown", false)) << alice.log().toStdString();
        EXPECT_TRUE(shownControl(alice, "documentMoreTile:Hide completed tasks").value("shown", false));
        grab(alice, QString::fromStdString("more-" + theme));
        click(shownControl(alice, "documentMoreTile:Delete list"));
        // The modal asks first, its Delete focused: Enter confirms.
        ASSERT_TRUE(shownControl(alice, "delete_list_modal_primary_action").value("shown", false)) << alice.log().toStdString();
        EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "documentMorePopover"}}).value("shown", true); }, 10000))
            << "the popover closes";
        grab(alice, QString::fromStdString("delete-modal-" + theme));
        keys(window, QStringLiteral("Return"));
        EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "delete_list_modal_primary_action"}}).value("shown", true); }, 10000))
            << "Enter closes the modal";
        EXPECT_TRUE(until([&] { return route() == "/inbox"; }, 30000)) << route();
        EXPECT_TRUE(until([&] {
            return databaseValue(alice.databaseFile(), QStringLiteral("SELECT count(*) FROM documents WHERE id = ? AND deleted_at IS NULL"),
                                 QString::fromStdString(list)) == json(0);
        }, 30000)) << "the list is gone\n"
                     << databaseRows(alice.databaseFile(), QStringLiteral("SELECT id, deleted_at, title FROM documents")).dump() << alice.log().toStdString();
    }
}

// A task line typed in the list joins the list's tasks; completed, More's "Hide completed tasks"
// takes its line out of the page and "Show completed tasks" brings it back; in both themes.
TEST_F(DocumentPageAcrossProcesses, HideCompletedTasksHidesACompletedTaskAndShowBringsItBack) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_TRUE(signedIn(alice)) << alice.log().toStdString();
    for (const std::string theme : {"light", "dark"}) {
        const std::string list = newId();
        QString window;
        ASSERT_NO_FATAL_FAILURE(openNewList(alice, theme, list, window));
        ASSERT_NO_FATAL_FAILURE(typeLines(alice, window, shownControl(alice, "ZynDocumentEditorView"), 0));
        type(window, QStringLiteral("Keep this"));
        keys(window, QStringLiteral("Return"));
        type(window, QStringLiteral("[]water the plants"));
        json line;
        ASSERT_TRUE(until([&] {
            line = ok(alice, {{"method", "editorLineRect"}, {"text", "water the plants"}});
            return line.value("shown", false) && !line.value("draft", true) && line.contains("checkbox");
        }, 30000)) << line.dump() << alice.log().toStdString();
        const QString listId = QString::fromStdString(list);
        const auto tasksOfList = [&] {
            return databaseValue(alice.databaseFile(), QStringLiteral("SELECT count(*) FROM documents_tasks WHERE document_id = ?"), listId);
        };
        EXPECT_TRUE(until([&] { return tasksOfList() == json(1); }, 30000)) << "the typed task is one of the list's\n"
                                                                            << databaseRows(alice.databaseFile(), QStringLiteral("SELECT * FROM documents_tasks")).dump();
        click(line["checkbox"]);
        const auto completed = [&] {
            return databaseValue(alice.databaseFile(), QStringLiteral("SELECT count(*) FROM tasks AS t JOIN documents_tasks AS dt ON dt.task_id = t.id "
                                                                      "WHERE dt.document_id = ? AND t.completed_at IS NOT NULL"),
                                 listId);
        };
        ASSERT_TRUE(until([&] { return completed() == json(1); }, 30000)) << alice.log().toStdString();

        const auto choose = [&](const std::string& tile) {
            click(shownControl(alice, "documentMoreButton"));
            ASSERT_TRUE(shownControl(alice, "documentMoreTile:" + tile).value("shown", false)) << alice.log().toStdString();
            click(shownControl(alice, "documentMoreTile:" + tile));
            EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "documentMorePopover"}}).value("shown", true); }, 10000));
        };
        ASSERT_NO_FATAL_FAILURE(choose("Hide completed tasks"));
        EXPECT_TRUE(until([&] { return !lineShows(alice, "water the plants"); }, 15000)) << "the completed task's line is hidden";
        EXPECT_TRUE(lineShows(alice, "Keep this"));
        EXPECT_TRUE(until([&] {
            return databaseValue(alice.databaseFile(), QStringLiteral("SELECT show_completed_tasks FROM documents WHERE id = ?"), listId) == json(0);
        }, 15000));
        grab(alice, QString::fromStdString("completed-hidden-" + theme));
        // While they are hidden, a task completed there closes its line and is completed.
        const json keep = ok(alice, {{"method", "editorLineRect"}, {"text", "Keep this"}});
        xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(keep.value("x", 0) + keep.value("width", 0) - 40),
                                  QString::number(keep.value("y", 0) + keep.value("height", 0) / 2)});
        xdotool(xvfb_.display(), {"click", "1"});
        keys(window, QStringLiteral("End Return"));
        type(window, QStringLiteral("[]buy stamps"));
        json stamps;
        ASSERT_TRUE(until([&] {
            stamps = ok(alice, {{"method", "editorLineRect"}, {"text", "buy stamps"}});
            return stamps.value("shown", false) && !stamps.value("draft", true) && stamps.contains("checkbox");
        }, 30000)) << stamps.dump() << inputTrace(alice);
        click(stamps["checkbox"]);
        EXPECT_TRUE(until([&] { return completed() == json(2); }, 30000)) << alice.log().toStdString();
        EXPECT_TRUE(until([&] { return !lineShows(alice, "buy stamps"); }, 15000)) << "its line closed";
        ASSERT_NO_FATAL_FAILURE(choose("Show completed tasks"));
        EXPECT_TRUE(until([&] { return lineShows(alice, "water the plants") && lineShows(alice, "buy stamps"); }, 15000)) << "shown again";
        EXPECT_TRUE(lineShows(alice, "Keep this"));
    }
}

TEST_F(DocumentPageAcrossProcesses, PageSettingsChangeTheListsEmoji) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_TRUE(signedIn(alice)) << alice.log().toStdString();
    for (const std::string theme : {"light", "dark"}) {
        const std::string list = newId();
        QString window;
        ASSERT_NO_FATAL_FAILURE(openNewList(alice, theme, list, window));
        // The side pane's buttons show while the pointer is over its cover.
        const json cover = shownControl(alice, "sideWindowPaneCover");
        ASSERT_TRUE(cover.value("shown", false)) << alice.log().toStdString();
        hover(cover);
        const json settingsButton = shownControl(alice, "pageSettingsButton");
        ASSERT_TRUE(settingsButton.value("shown", false)) << settingsButton.dump();
        click(settingsButton);
        ASSERT_TRUE(shownControl(alice, "documentPageSettings").value("shown", false)) << settingsButton.dump();
        EXPECT_TRUE(shownControl(alice, "documentCoverImageSelector").value("shown", false));
        const json party = shownControl(alice, "emojiChip:🎉");
        ASSERT_TRUE(party.value("shown", false));
        grab(alice, QString::fromStdString("page-settings-" + theme));
        click(party);
        EXPECT_TRUE(until([&] {
            return databaseValue(alice.databaseFile(), QStringLiteral("SELECT emoji FROM documents WHERE id = ?"), QString::fromStdString(list)) == "🎉";
        }, 30000)) << databaseValue(alice.databaseFile(), QStringLiteral("SELECT emoji FROM documents WHERE id = ?"), QString::fromStdString(list)).dump()
                   << party.dump() << alice.log().toStdString();
        click(shownControl(alice, "pageSettingsDoneButton"));
        EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "documentPageSettings"}}).value("shown", true); }, 10000));
    }
}

// An emoji picked on a category page of the picker leads its Recent tab the next time the picker
// opens, and still after the application has started again.
TEST_F(DocumentPageAcrossProcesses, AnEmojiPickedFromTheGridLeadsTheRecentTabAlsoAfterARestart) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_TRUE(signedIn(alice)) << alice.log().toStdString();
    const std::string list = newId();
    QString window;
    const auto picker = [&] { return shownControl(alice, "emojiPickerPopover"); };
    // The page settings of the list, then the picker from their add button.
    const auto openPicker = [&] {
        hover(shownControl(alice, "sideWindowPaneCover"));
        click(shownControl(alice, "pageSettingsButton"));
        ASSERT_TRUE(shownControl(alice, "documentPageSettings").value("shown", false)) << alice.log().toStdString();
        click(shownControl(alice, "emojiSelectorAdd"));
        ASSERT_TRUE(picker().value("shown", false)) << alice.log().toStdString();
    };
    const auto showRecent = [&] {
        click(picker()["tabs"][0]);
        return until([&] { return picker().value("tab", -1) == 0; }, 10000);
    };
    const auto listEmoji = [&] {
        return databaseValue(alice.databaseFile(), QStringLiteral("SELECT emoji FROM documents WHERE id = ?"), QString::fromStdString(list));
    };
    ASSERT_NO_FATAL_FAILURE(openNewList(alice, "light", list, window));
    ASSERT_NO_FATAL_FAILURE(openPicker());
    ASSERT_TRUE(showRecent());
    EXPECT_TRUE(picker().value("noRecents", false));
    grab(alice, QStringLiteral("emoji-picker-no-recents-light"));

    // The first smiley from the grid.
    click(picker()["tabs"][1]);
    ASSERT_TRUE(until([&] { return picker().value("tab", -1) == 1; }, 10000));
    const json smileys = picker();
    ASSERT_FALSE(smileys["emoji"].empty()) << smileys.dump();
    const std::string picked = smileys["emoji"][0].get<std::string>();
    const json grid = shownControl(alice, "emojiGrid");
    const int cell = grid.value("width", 0) / 7;
    click(json{{"x", grid.value("x", 0)}, {"y", grid.value("y", 0)}, {"width", cell}, {"height", cell}});
    EXPECT_TRUE(until([&] { return listEmoji() == json(picked); }, 30000)) << listEmoji().dump();
    EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "emojiPickerPopover"}}).value("shown", true); }, 10000));
    // The picked emoji, not one of the four offered, now leads the page settings' chips.
    const json pickedChip = shownControl(alice, "emojiChip:" + picked);
    const json rocket = shownControl(alice, "emojiChip:🚀");
    ASSERT_TRUE(pickedChip.value("shown", false) && rocket.value("shown", false)) << pickedChip.dump() << rocket.dump();
    EXPECT_EQ(pickedChip.value("y", -1), rocket.value("y", -2));
    EXPECT_LT(pickedChip.value("x", 0), rocket.value("x", 0));

    click(shownControl(alice, "emojiSelectorAdd"));
    ASSERT_TRUE(showRecent());
    EXPECT_EQ(picker()["emoji"], json::array({picked}));
    grab(alice, QStringLiteral("emoji-picker-recent-light"));
    keys(window, QStringLiteral("Escape"));
    EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "emojiPickerPopover"}}).value("shown", true); }, 10000));

    ASSERT_TRUE(restartDevice(alice)) << alice.log().toStdString();
    ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
    ok(alice, {{"method", "replaceRoute"}, {"path", "/lists/" + list}});
    ASSERT_TRUE(shownControl(alice, "ZynDocumentEditorView", 60000).value("shown", false)) << alice.log().toStdString();
    window = front(alice);
    ASSERT_NO_FATAL_FAILURE(openPicker());
    ASSERT_TRUE(showRecent());
    EXPECT_EQ(picker()["emoji"], json::array({picked})) << "kept in the preferences";
    EXPECT_FALSE(picker().value("noRecents", true));
    grab(alice, QStringLiteral("emoji-picker-recent-dark"));
}

// The recent emoji are the signed-in person's: Alice picks one, signs out, and Bob, signed in in
// the same window, finds his Recent tab empty; his own pick then leads it.
TEST_F(DocumentPageAcrossProcesses, TheRecentEmojiGoWithASignOutAndTheNextPersonStartsWithNone) {
    Device& device = firstDeviceOfAlice("alice");
    ASSERT_TRUE(signedIn(device)) << device.log().toStdString();
    const auto picker = [&] { return shownControl(device, "emojiPickerPopover"); };
    const auto closed = [&] { return !ok(device, {{"method", "controlRect"}, {"name", "emojiPickerPopover"}}).value("shown", true); };
    // A new list's page settings, the picker from their add button, and its Recent tab.
    const auto recentOfANewList = [&](const std::string& list) {
        QString window;
        openNewList(device, "light", list, window);
        // The pointer comes into the side pane afresh (a new page laid out under a resting pointer
        // tells it nothing), until the pane's settings button shows.
        const json cover = shownControl(device, "sideWindowPaneCover");
        const auto settingsButton = [&] { return ok(device, {{"method", "controlRect"}, {"name", "pageSettingsButton"}}).value("shown", false); };
        for (int i = 0; i < 5 && !settingsButton(); ++i) {
            xdotool(xvfb_.display(), {"mousemove", "--sync", "10", "10"});
            hover(cover);
            until(settingsButton, 3000);
        }
        click(shownControl(device, "pageSettingsButton"));
        EXPECT_TRUE(shownControl(device, "documentPageSettings").value("shown", false)) << device.log().toStdString();
        click(shownControl(device, "emojiSelectorAdd"));
        EXPECT_TRUE(picker().value("shown", false)) << device.log().toStdString();
        click(picker()["tabs"][0]);
        EXPECT_TRUE(until([&] { return picker().value("tab", -1) == 0; }, 10000));
        return picker();
    };
    // The first smiley of the grid; its text.
    const auto pickASmiley = [&](const std::string& list) {
        click(picker()["tabs"][1]);
        EXPECT_TRUE(until([&] { return picker().value("tab", -1) == 1; }, 10000));
        const json smileys = picker();
        if (smileys["emoji"].empty()) return std::string();
        const std::string picked = smileys["emoji"][0].get<std::string>();
        const json grid = shownControl(device, "emojiGrid");
        const int cell = grid.value("width", 0) / 7;
        click(json{{"x", grid.value("x", 0)}, {"y", grid.value("y", 0)}, {"width", cell}, {"height", cell}});
        EXPECT_TRUE(until(
            [&] {
                return databaseValue(device.databaseFile(), QStringLiteral("SELECT emoji FROM documents WHERE id = ?"), QString::fromStdString(list)) ==
                       json(picked);
            },
            30000));
        EXPECT_TRUE(until(closed, 10000));
        return picked;
    };

    const std::string alicesList = newId();
    EXPECT_TRUE(recentOfANewList(alicesList).value("noRecents", false));
    ASSERT_FALSE(HasFailure());
    const std::string picked = pickASmiley(alicesList);
    ASSERT_FALSE(picked.empty());
    click(shownControl(device, "emojiSelectorAdd"));
    click(picker()["tabs"][0]);
    ASSERT_TRUE(until([&] { return picker().value("tab", -1) == 0 && picker()["emoji"] == json::array({picked}); }, 10000)) << picker().dump();
    keys(front(device), QStringLiteral("Escape"));
    ASSERT_TRUE(until(closed, 10000));

    ok(device, {{"method", "logout"}});
    ASSERT_TRUE(saw(device, "SIGN-IN app-state unauthenticated"));
    ASSERT_FALSE(registeredAccount(QStringLiteral("bob@example.com"), "Bob", "Builder").empty());
    ok(device, {{"method", "loginWithEmailLink"}, {"email", "bob@example.com"}, {"link", requestLink(QStringLiteral("bob@example.com")).toStdString()}});
    ASSERT_TRUE(saw(device, "SIGN-IN account fetched")) << device.log().toStdString();
    ASSERT_TRUE(signedIn(device)) << device.log().toStdString();

    const std::string bobsList = newId();
    const json bobs = recentOfANewList(bobsList);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(bobs["emoji"], json::array()) << "Alice's recent emoji stayed in the window\n" << device.wholeLog().toStdString();
    EXPECT_TRUE(bobs.value("noRecents", false));
    grab(device, QStringLiteral("emoji-picker-after-sign-out-light"));
    const std::string bobsPick = pickASmiley(bobsList);
    ASSERT_FALSE(bobsPick.empty());
    click(shownControl(device, "emojiSelectorAdd"));
    click(picker()["tabs"][0]);
    EXPECT_TRUE(until([&] { return picker().value("tab", -1) == 0 && picker()["emoji"] == json::array({bobsPick}); }, 10000)) << picker().dump();
}

// Typing line after line carries the body up under the page's head, which collapses: "Private"
// and the star give way; the wheel back at the top brings them back.
TEST_F(DocumentPageAcrossProcesses, TheHeadCollapsesWhileTheBodyIsScrolledDown) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_TRUE(signedIn(alice)) << alice.log().toStdString();
    for (const std::string theme : {"light", "dark"}) {
        const std::string list = newId();
        QString window;
        ASSERT_NO_FATAL_FAILURE(openNewList(alice, theme, list, window));
        ASSERT_TRUE(shownControl(alice, "documentStarButton").value("shown", false));
        ASSERT_TRUE(shownControl(alice, "documentPrivateHint").value("shown", false));
        const json editor = shownControl(alice, "ZynDocumentEditorView");
        // Lines typed until the head collapses, at most 30 (more than the card shows).
        const auto collapsed = [&] { return !ok(alice, {{"method", "controlRect"}, {"name", "documentStarButton"}}).value("shown", true); };
        ASSERT_NO_FATAL_FAILURE(typeLines(alice, window, editor, 30, collapsed));
        ASSERT_TRUE(until(collapsed, 30000)) << "the caret carried the body up under the head\n" << alice.log().toStdString();
        EXPECT_FALSE(ok(alice, {{"method", "controlRect"}, {"name", "documentPrivateHint"}}).value("shown", true));
        EXPECT_TRUE(ok(alice, {{"method", "controlRect"}, {"name", "documentShareButton"}}).value("shown", false)) << "Share stays";
        grab(alice, QString::fromStdString("page-collapsed-" + theme));
        hover(editor);
        const auto expanded = [&] { return ok(alice, {{"method", "controlRect"}, {"name", "documentStarButton"}}).value("shown", false); };
        for (int i = 0; i < 100 && !expanded(); ++i) xdotool(xvfb_.display(), {"click", "4"});
        EXPECT_TRUE(until(expanded, 30000)) << "back at the top the star returns";
        EXPECT_TRUE(shownControl(alice, "documentPrivateHint").value("shown", false));
    }
}

// A new theme turns the list's body where it stands: from the switch on, its lines show in every
// frame (the page made its body's editor again, and until the new one had its body, a few frames,
// none showed), and typing goes on where it was; grabbed right after each switch.
TEST_F(DocumentPageAcrossProcesses, ANewThemeKeepsTheListsLinesShownAndTheKeyboard) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_TRUE(signedIn(alice)) << alice.log().toStdString();
    const std::string list = newId();
    QString window;
    ASSERT_NO_FATAL_FAILURE(openNewList(alice, "light", list, window));
    ASSERT_NO_FATAL_FAILURE(typeLines(alice, window, shownControl(alice, "ZynDocumentEditorView"), 3));
    ASSERT_TRUE(until([&] { return lineShows(alice, "Line 3"); })) << alice.log().toStdString();
    const QString shots = qEnvironmentVariable("QUILLANE_E2E_SHOTS");
    int next = 4;
    for (const std::string theme : {"dark", "light"}) {
        SCOPED_TRACE(theme);
        ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", theme}});
        const auto grabNow = [&](const std::string& name) {
            if (!shots.isEmpty())
                ok(alice, json{{"method", "grabWindow"}, {"path", QDir(shots).filePath(QString::fromStdString(name) + ".png").toStdString()}});
        };
        grabNow("theme-switching-" + theme);
        // Asked as often as the window answers until the body draws in the new look.
        int missing = 0;
        json line;
        const bool dark = theme == "dark";
        QElapsedTimer asking;
        asking.start();
        for (;;) {
            line = ok(alice, {{"method", "editorLineRect"}, {"text", "Line 1"}});
            if (!line.value("shown", false)) ++missing;
            if (line.value("shown", false) && line.value("dark", !dark) == dark) break;
            if (asking.elapsed() > 30000) grabNow("theme-switched-" + theme);
            ASSERT_LT(asking.elapsed(), 30000) << line.dump() << alice.log().toStdString();
        }
        grabNow("theme-switched-" + theme);
        EXPECT_EQ(missing, 0) << "times the body showed no line after the switch";
        const QString typed = QStringLiteral("Line %1").arg(next++);
        type(window, typed);
        EXPECT_TRUE(until([&] { return lineShows(alice, typed.toUtf8().constData()); }, 30000)) << "the keyboard stayed in the body";
        keys(window, QStringLiteral("Return"));
    }
}

// The stand-in refuses the next change of the body: the page says so, and the line is the
// stand-in's version again.
TEST_F(DocumentPageAcrossProcesses, ARefusedChangeOfTheBodyIsShownAndTheLineGoesBack) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_TRUE(signedIn(alice)) << alice.log().toStdString();
    const std::string list = newId();
    QString window;
    ASSERT_NO_FATAL_FAILURE(openNewList(alice, "light", list, window));
    const auto serverBody = [&] { return server_.control("delta-state", {{"uuid", list}, {"type", 0}}).json(); };
    ASSERT_NO_FATAL_FAILURE(typeLines(alice, window, shownControl(alice, "ZynDocumentEditorView"), 0));
    type(window, QStringLiteral("before"));
    ASSERT_TRUE(until([&] { return serverBody().dump().find("before") != std::string::npos; }, 30000)) << serverBody().dump() << alice.log().toStdString();
    const int version = serverBody()["version"].get<int>();

    server_.control("fault", {{"action", "reject"}, {"kind", "delta-documents"}, {"count", 1}});
    type(window, QStringLiteral(" after"));
    ASSERT_TRUE(snackbarShown(alice, "Could not apply your changes - sorry about that.")) << alice.log().toStdString();
    grab(alice, QStringLiteral("page-refused-light"));
    EXPECT_EQ(serverBody()["version"].get<int>(), version) << logsOfEveryDevice();
    EXPECT_EQ(serverBody().dump().find("after"), std::string::npos);
    const auto lineShows = [&](const char* text) { return ok(alice, {{"method", "editorLineRect"}, {"text", text}}).value("shown", false); };
    EXPECT_TRUE(until([&] { return lineShows("before") && !lineShows("after"); }, 30000)) << "the line is the stand-in's version again";
}

// Bob opens the list Alice shared with him at its address: each one's line shows in the other's
// window.
TEST_F(DocumentPageAcrossProcesses, BobOpensTheSharedListAndEachSeesTheOthersLine) {
    const auto pair = aliceAndBob();
    auto& bobId = std::get<0>(pair);
    auto& alicePtr = std::get<1>(pair);
    auto& bobPtr = std::get<2>(pair);
    ASSERT_TRUE(alicePtr && bobPtr);
    Device& alice = *alicePtr;
    Device& bob = *bobPtr;
    const std::string list = newId();
    QString aliceWindow;
    ASSERT_NO_FATAL_FAILURE(openNewList(alice, "light", list, aliceWindow));
    EXPECT_EQ(shownControl(alice, "documentPage").value("count", 0), 1) << "one page for the list";
    EXPECT_EQ(shownControl(alice, "ZynDocumentEditorView").value("count", 0), 1) << "one editor in it";
    // What the list holds before it is shared: a task typed into its draft task line, and a file
    // pasted below it as a file manager copies one.
    const json aliceEditor = shownControl(alice, "ZynDocumentEditorView");
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(aliceEditor.value("x", 0) + 120), QString::number(aliceEditor.value("y", 0) + 30)});
    xdotool(xvfb_.display(), {"click", "1"});
    ASSERT_TRUE(until([&] { return ok(alice, {{"method", "editorLineRect"}, {"index", 0}}).value("draft", false); }, 30000)) << inputTrace(alice);
    type(aliceWindow, QStringLiteral("Book the ferry"));
    keys(aliceWindow, QStringLiteral("Return BackSpace"));
    const QString copied = alice.runtime.home.filePath("ferry-times.txt");
    {
        QFile file(copied);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("08:15, 12:40\n");
        QFile uris(alice.runtime.home.filePath("copied.uris"));
        ASSERT_TRUE(uris.open(QIODevice::WriteOnly));
        uris.write(QUrl::fromLocalFile(copied).toEncoded());
    }
    ASSERT_EQ(runOnDisplay(xvfb_.display(), "xclip", {"-selection", "clipboard", "-t", "text/uri-list", "-i", alice.runtime.home.filePath("copied.uris")}), 0);
    keys(aliceWindow, QStringLiteral("ctrl+v"));
    const QString listId = QString::fromStdString(list);
    const auto heldTask = [&](Device& device) {
        return databaseValue(device.databaseFile(), QStringLiteral("SELECT count(*) FROM tasks AS t JOIN documents_tasks AS dt ON dt.task_id = t.id "
                                                                   "WHERE dt.document_id = ? AND t.title = 'Book the ferry'"), listId);
    };
    const auto heldFile = [&](Device& device) {
        return databaseValue(device.databaseFile(), QStringLiteral("SELECT a.file_name FROM attachments AS a JOIN documents_attachments AS da ON da.attachment_id = a.id WHERE da.document_id = ?"), listId);
    };
    ASSERT_TRUE(until([&] {
        return heldTask(alice) == json(1) && heldFile(alice) == "ferry-times.txt" &&
               databaseValue(alice.databaseFile(), "SELECT count(*) FROM jobs") == json(0);
    }, 60000)) << heldTask(alice).dump() << " " << heldFile(alice).dump() << databaseRows(alice.databaseFile(), "SELECT id, title FROM tasks").dump() << inputTrace(alice);
    EXPECT_TRUE(ok(alice, {{"method", "focus"}}).value("path", json::array()).dump().find("ZynDocumentEditorView") != std::string::npos)
        << ok(alice, {{"method", "focus"}}).dump();
    ok(alice, {{"method", "shareDocument"}, {"documentId", list}, {"userId", bobId}, {"email", "bob@example.com"}});
    ASSERT_TRUE(until([&] {
        return databaseValue(bob.databaseFile(), QStringLiteral("SELECT title FROM documents WHERE id = ?"), QString::fromStdString(list)) == "Trip";
    }, 30000)) << bob.log().toStdString();
    // The task and the file the list held before the share reach Bob's device with it.
    EXPECT_TRUE(until([&] { return heldTask(bob) == json(1) && heldFile(bob) == "ferry-times.txt"; }, 30000))
        << heldTask(bob).dump() << " " << heldFile(bob).dump() << "\n"
        << databaseRows(bob.databaseFile(), "SELECT * FROM documents_tasks").dump() << databaseRows(bob.databaseFile(), "SELECT id, title FROM tasks").dump()
        << databaseRows(alice.databaseFile(), "SELECT * FROM documents_tasks").dump() << databaseRows(alice.databaseFile(), "SELECT id, title FROM tasks").dump()
        << databaseRows(bob.databaseFile(), "SELECT id, file_name FROM attachments").dump() << bob.log().toStdString();

    // Bob opens the list at its address.
    ok(bob, {{"method", "navigate"}, {"path", "/lists/" + list}});
    ASSERT_TRUE(shownControl(bob, "ZynDocumentEditorView", 60000).value("shown", false)) << bob.log().toStdString();
    EXPECT_TRUE(shownControl(bob, "documentTitleField").value("shown", false));
    EXPECT_TRUE(until([&] { return lineShows(bob, "Book the ferry"); }, 15000)) << "Bob's page shows the task line Alice typed before the share";
    EXPECT_EQ(shownControl(bob, "documentPage").value("count", 0), 1) << "one page for the list";
    EXPECT_EQ(shownControl(bob, "ZynDocumentEditorView").value("count", 0), 1) << "one editor in it";
    // Bob's face in Alice's Share button is opaque while his page is open (as is hers, once her
    // device knows her).
    const auto faces = [&](Device& device, const char* name) { return ok(device, {{"method", "controlRect"}, {"name", name}}).value("count", -1); };
    EXPECT_TRUE(until([&] { return faces(alice, "presentAvatar") >= 1 && faces(alice, "absentAvatar") == 0; }, 15000))
        << faces(alice, "presentAvatar") << " present, " << faces(alice, "absentAvatar") << " absent\n" << alice.log().toStdString() << "BOB\n" << bob.log().toStdString();
    const QString bobWindow = front(bob);
    ASSERT_NO_FATAL_FAILURE(typeLines(bob, bobWindow, shownControl(bob, "ZynDocumentEditorView"), 0));
    keys(bobWindow, QStringLiteral("End Return"));
    type(bobWindow, QStringLiteral("Tickets from Bob"));
    EXPECT_TRUE(until([&] { return lineShows(alice, "Tickets from Bob"); }, 60000)) << "Alice's window shows Bob's line\n" << alice.log().toStdString();
    grab(bob, QStringLiteral("page-bob-light"));

    front(alice);
    ASSERT_NO_FATAL_FAILURE(typeLines(alice, aliceWindow, shownControl(alice, "ZynDocumentEditorView"), 0));
    keys(aliceWindow, QStringLiteral("End Return"));
    type(aliceWindow, QStringLiteral("Passports from Alice"));
    EXPECT_TRUE(until([&] { return lineShows(bob, "Passports from Alice"); }, 15000)) << "Bob's window shows Alice's line\n" << bob.log().toStdString();
    EXPECT_TRUE(lineShows(alice, "Tickets from Bob")) << "Bob's line stays";
    grab(alice, QStringLiteral("page-alice-and-bob-light"));

    // Bob's page closed: his face is at 40 %.
    ok(bob, {{"method", "replaceRoute"}, {"path", "/inbox"}});
    EXPECT_TRUE(until([&] { return faces(alice, "absentAvatar") == 1; }, 15000))
        << faces(alice, "presentAvatar") << " present, " << faces(alice, "absentAvatar") << " absent\n" << alice.log().toStdString() << "BOB\n" << bob.log().toStdString();

    // Bob, who did not make the list, may leave it (his device knows him): More's "Leave shared
    // list" ends on Inbox, and the list leaves his device.
    ok(bob, {{"method", "navigate"}, {"path", "/lists/" + list}});
    ASSERT_TRUE(shownControl(bob, "ZynDocumentEditorView", 60000).value("shown", false)) << bob.log().toStdString();
    front(bob);
    click(shownControl(bob, "documentMoreButton"));
    ASSERT_TRUE(shownControl(bob, "documentMorePopover").value("shown", false)) << bob.log().toStdString();
    EXPECT_FALSE(ok(bob, {{"method", "controlRect"}, {"name", "documentMoreTile:Delete list"}}).value("shown", false));
    click(shownControl(bob, "documentMoreTile:Leave shared list"));
    const auto route = [&] { return command(bob, {{"method", "shell"}}).value("shell", json::object()).value("route", std::string()); };
    EXPECT_TRUE(until([&] { return route() == "/inbox"; }, 30000)) << route();
    EXPECT_TRUE(until([&] {
        return databaseValue(bob.databaseFile(), QStringLiteral("SELECT count(*) FROM documents WHERE id = ? AND deleted_at IS NULL"),
                             QString::fromStdString(list)) == json(0);
    }, 30000)) << databaseRows(bob.databaseFile(), QStringLiteral("SELECT id, deleted_at, title FROM documents")).dump() << bob.log().toStdString();
}

// A list whose link lets anyone in (chosen in the share popover's link settings): Copy link puts "<app URL>/lists/<id>?token=" and the list's
// 24-character token on the clipboard; Carol opening the list with that token becomes a
// collaborator, and a wrong token is refused.
TEST_F(DocumentPageAcrossProcesses, CarolJoinsByTheListsLinkAndAWrongTokenIsRefused) {
    ASSERT_EQ(server_.control("remote-config", {{"entries", {{"shareListLinkSetting", true}}}}).status, 200);
    ASSERT_FALSE(registeredAccount(QStringLiteral("carol@example.com"), "Carol", "Cook").empty());
    Device& alice = firstDeviceOfAlice("alice");
    Device& carol = nextDevice(QStringLiteral("Carol"), QStringLiteral("carol@example.com"));
    ASSERT_TRUE(signedIn(alice)) << alice.log().toStdString();
    ASSERT_TRUE(signedIn(carol)) << carol.log().toStdString();
    const std::string list = newId();
    QString window;
    ASSERT_NO_FATAL_FAILURE(openNewList(alice, "light", list, window));
    // The link's setting in the share popover (its flag is on): anyone with the link may edit.
    click(shownControl(alice, "documentShareButton"));
    click(shownControl(alice, "shareLinkSettingButton"));
    const json settings = shownControl(alice, "shareLinkSettingPopover");
    ASSERT_TRUE(settings.value("shown", false)) << inputTrace(alice);
    grab(alice, QStringLiteral("share-link-settings-light"));
    if (!qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) {
        // The open popovers take the dark theme as it comes.
        ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        until([&] { return command(alice, {{"method", "shell"}}).value("shell", json::object()).value("dark", false); }, 10000);
        grab(alice, QStringLiteral("share-link-settings-dark"));
        ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "light"}});
        until([&] { return !command(alice, {{"method", "shell"}}).value("shell", json::object()).value("dark", true); }, 10000);
    }
    const json anyone = settings.value("tiles", json::object()).value("Anyone with this link can edit", json::object());
    ASSERT_FALSE(anyone.empty()) << settings.dump();
    click(anyone);
    EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "shareLinkSettingPopover"}}).value("shown", true); }, 10000));
    keys(window, QStringLiteral("Escape"));
    EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "shareDocumentPopover"}}).value("shown", true); }, 10000))
        << inputTrace(alice);
    const auto token = [&] {
        return databaseValue(alice.databaseFile(), QStringLiteral("SELECT share_link_token FROM documents WHERE id = ?"), QString::fromStdString(list));
    };
    ASSERT_TRUE(until([&] { return token().is_string(); }, 30000)) << token().dump() << alice.log().toStdString();
    EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "documentPrivateHint"}}).value("shown", true); }, 10000))
        << "a list with a link is not private";

    click(shownControl(alice, "documentShareButton"));
    click(shownControl(alice, "shareCopyLinkButton"));
    const QString prefix = QString::fromStdString("/lists/" + list + "?token=");
    QString copied;
    EXPECT_TRUE(until([&] {
        copied = clipboardText().trimmed();
        return copied.contains(prefix);
    }, 10000)) << copied.toStdString();
    const QString copiedToken = copied.mid(copied.indexOf(prefix) + prefix.size());
    EXPECT_EQ(copiedToken.size(), 24) << copied.toStdString();
    EXPECT_EQ(copiedToken.toStdString(), token().get<std::string>());
    keys(window, QStringLiteral("Escape"));

    // Carol opens the list with the token the link carries.
    ok(carol, {{"method", "navigate"}, {"path", "/lists/" + list + "?token=" + copiedToken.toStdString()}});
    EXPECT_TRUE(snackbarShown(carol, "You're now a collaborator on this list")) << carol.log().toStdString();
    EXPECT_TRUE(shownControl(carol, "ZynDocumentEditorView", 60000).value("shown", false)) << "the list opens for her\n" << carol.log().toStdString();
    grab(carol, QStringLiteral("page-carol-joined-light"));

    // Another list of Alice's with a link, and a token that is not its own.
    const std::string other = newId();
    ok(alice, {{"method", "createDocument"}, {"documentId", other}, {"title", "Other"}});
    ok(alice, {{"method", "enableShareLink"}, {"documentId", other}});
    ASSERT_TRUE(until([&] {
        return databaseValue(alice.databaseFile(), QStringLiteral("SELECT share_link_token FROM documents WHERE id = ?"), QString::fromStdString(other)).is_string();
    }, 30000));
    ok(carol, {{"method", "navigate"}, {"path", "/lists/" + other + "?token=AAAAAAAAAAAAAAAAAAAAAAAA"}});
    EXPECT_TRUE(snackbarShown(carol, "The link is invalid or has expired")) << carol.log().toStdString();
}

// Cut off from the stand-in (sockets dropped, reconnects refused), sharing with Bob says that
// Alice seems to be offline.
TEST_F(DocumentPageAcrossProcesses, SharingWhileOfflineSaysSo) {
    const std::string bobId = registeredAccount(QStringLiteral("bob@example.com"), "Bob", "Builder");
    ASSERT_FALSE(bobId.empty());
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_TRUE(signedIn(alice)) << alice.log().toStdString();
    // Bob becomes someone Alice knows: another list shared with him while she is online, as the
    // share's search found him (with his name, which the search offline matches). A share is
    // sent at once or refused as offline: it waits until the list has reached the stand-in, which
    // tells that the connection a sign-in starts is up (a loaded machine can take longer to make
    // it than the test takes to get here).
    const std::string first = newId();
    ok(alice, {{"method", "createDocument"}, {"documentId", first}, {"title", "First"}});
    ASSERT_TRUE(sentEverything(alice)) << alice.log().toStdString();
    ok(alice, {{"method", "shareDocument"}, {"documentId", first}, {"userId", bobId}, {"email", "bob@example.com"}, {"firstName", "Bob"},
               {"lastName", "Builder"}});
    ASSERT_TRUE(until([&] {
        return databaseValue(alice.databaseFile(), QStringLiteral("SELECT count(*) FROM users WHERE id = ? AND first_name = 'Bob'"),
                             QString::fromStdString(bobId)) == json(1);
    }, 30000)) << databaseRows(alice.databaseFile(), QStringLiteral("SELECT id, first_name, last_name FROM users")).dump() << alice.log().toStdString();
    const std::string list = newId();
    QString window;
    ASSERT_NO_FATAL_FAILURE(openNewList(alice, "light", list, window));

    ASSERT_EQ(server_.control("refuse-connects", {{"count", 1000000}}).status, 200);
    ASSERT_EQ(server_.control("drop", {{"userId", userId_}}).status, 200);
    const auto offline = [&] { return command(alice, {{"method", "shell"}}).value("shell", json::object()).value("offline", false); };
    ASSERT_TRUE(until(offline, 30000)) << command(alice, {{"method", "shell"}}).dump();
    click(shownControl(alice, "documentShareButton"));
    ASSERT_TRUE(shownControl(alice, "shareDocumentPopover").value("shown", false));
    ASSERT_TRUE(untilSharePopoverHasTheKeyboard(alice)) << inputTrace(alice);
    type(window, QStringLiteral("Bob"));
    ASSERT_TRUE(shownControl(alice, "shareResult:" + bobId).value("shown", false)) << alice.log().toStdString();
    keys(window, QStringLiteral("Return"));
    EXPECT_TRUE(snackbarShown(alice, "It seems you are offline. Please try again once you are online again.")) << alice.log().toStdString();
    grab(alice, QStringLiteral("share-offline-light"));
    EXPECT_EQ(databaseValue(alice.databaseFile(), QStringLiteral("SELECT count(*) FROM documents_subscribers WHERE document_id = ?"), QString::fromStdString(list)),
              json(0))
        << "not shared";
    ASSERT_EQ(server_.control("reset").status, 200);
}

// A new list from the sidebar takes the keyboard in its title: typing "Trip" titles the window and
// the list. Enter, arrow down, arrow up and Backspace move the keyboard between title and body.
TEST_F(DocumentPageAcrossProcesses, ANewListFromTheSidebarTakesItsTitle) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_TRUE(signedIn(alice)) << alice.log().toStdString();
    const QString window = front(alice);
    const auto shell = [&] { return command(alice, {{"method", "shell"}}).value("shell", json::object()); };
    // The header's buttons show while the pointer is over the sidebar.
    hover(shownControl(alice, "sidebarPage:today"));
    click(shownControl(alice, "sidebarNewListButton"));
    std::string route;
    ASSERT_TRUE(until([&] {
        route = shell().value("route", std::string());
        return route.rfind("/lists/", 0) == 0;
    }, 30000)) << route;
    const QString list = QString::fromStdString(route.substr(std::string("/lists/").size()));
    ASSERT_TRUE(shownControl(alice, "ZynDocumentEditorView", 60000).value("shown", false)) << alice.log().toStdString();
    // One page for the list, one editor in it.
    EXPECT_EQ(shownControl(alice, "documentPage").value("count", 0), 1);
    EXPECT_EQ(shownControl(alice, "ZynDocumentEditorView").value("count", 0), 1);
    // The new list's body is one empty draft task line, and no task exists yet.
    json first;
    EXPECT_TRUE(until([&] {
        first = ok(alice, {{"method", "editorLineRect"}, {"index", 0}});
        return first.value("shown", false) && first.value("task", false) && first.value("draft", false);
    }, 30000)) << first.dump();
    EXPECT_FALSE(ok(alice, {{"method", "editorLineRect"}, {"index", 1}}).value("shown", false)) << "one line only";
    grabBoth(alice, QStringLiteral("page-new-list-draft"));
    type(window, QStringLiteral("Trip"));
    const auto screen = [&] { return command(alice, {{"method", "screen"}}); };
    EXPECT_TRUE(until([&] { return screen().dump().find("\"title\":\"Quillane | Trip\"") != std::string::npos; }, 30000)) << screen().dump();
    EXPECT_TRUE(until([&] { return databaseValue(alice.databaseFile(), QStringLiteral("SELECT title FROM documents WHERE id = ?"), list) == "Trip"; }, 30000))
        << databaseValue(alice.databaseFile(), QStringLiteral("SELECT title FROM documents WHERE id = ?"), list).dump();
    grab(alice, QStringLiteral("page-new-list-light"));

    // Enter takes the caret into the new list's one empty task, and makes no second one.
    keys(window, QStringLiteral("Return"));
    EXPECT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "ZynDocumentEditorView"}}).value("focused", false); }, 10000))
        << inputTrace(alice);
    type(window, QStringLiteral("Passports"));
    json line;
    EXPECT_TRUE(until([&] {
        line = ok(alice, {{"method", "editorLineRect"}, {"text", "Passports"}});
        return line.value("shown", false) && line.contains("checkbox") && !line.value("draft", true);
    }, 30000)) << line.dump() << alice.log().toStdString();
    const auto tasksOfList = [&] {
        return databaseValue(alice.databaseFile(), QStringLiteral("SELECT count(*) FROM documents_tasks WHERE document_id = ?"), list);
    };
    EXPECT_TRUE(until([&] { return tasksOfList() == json(1); }, 30000)) << tasksOfList().dump();
    // The draft took the typed title: the body still has one line.
    first = ok(alice, {{"method", "editorLineRect"}, {"index", 0}});
    EXPECT_TRUE(first.value("task", false)) << first.dump();
    EXPECT_FALSE(ok(alice, {{"method", "editorLineRect"}, {"index", 1}}).value("shown", false)) << "the typed task is the list's only line";
    QThread::msleep(1500);
    EXPECT_EQ(tasksOfList(), json(1)) << "no second task";
    EXPECT_EQ(databaseValue(alice.databaseFile(), QStringLiteral("SELECT title FROM documents WHERE id = ?"), list), json("Trip")) << "the title kept no new line";
    grab(alice, QStringLiteral("page-new-list-first-task-light"));

    // In a list with lines, Enter in the title puts a new empty task at the top, the caret in it.
    const json title = shownControl(alice, "documentTitleField");
    xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(title.value("x", 0) + title.value("width", 0) - 20),
                              QString::number(title.value("y", 0) + title.value("height", 0) / 2)});
    xdotool(xvfb_.display(), {"click", "1"});
    EXPECT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "documentTitleField"}}).value("focused", false); }, 10000));
    keys(window, QStringLiteral("End Return"));
    type(window, QStringLiteral("Tickets"));
    EXPECT_TRUE(until([&] { return tasksOfList() == json(2); }, 30000)) << tasksOfList().dump();
    json tickets;
    EXPECT_TRUE(until([&] {
        tickets = ok(alice, {{"method", "editorLineRect"}, {"text", "Tickets"}});
        line = ok(alice, {{"method", "editorLineRect"}, {"text", "Passports"}});
        return tickets.contains("checkbox") && line.value("shown", false) && tickets.value("y", 0) < line.value("y", 0);
    }, 15000)) << tickets.dump() << line.dump();
    EXPECT_EQ(databaseValue(alice.databaseFile(), QStringLiteral("SELECT title FROM documents WHERE id = ?"), list), json("Trip"));
    // Arrow up on the first line goes back to the title.
    keys(window, QStringLiteral("Up"));
    const auto titleFocused = [&] { return ok(alice, {{"method", "controlRect"}, {"name", "documentTitleField"}}).value("focused", false); };
    EXPECT_TRUE(until(titleFocused, 10000)) << inputTrace(alice);
    // Down goes to the body's start. Backspace there makes the task line a plain line first, and
    // a second one takes the caret to the end of the title.
    keys(window, QStringLiteral("Down"));
    EXPECT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "ZynDocumentEditorView"}}).value("focused", false); }, 10000))
        << inputTrace(alice);
    keys(window, QStringLiteral("BackSpace"));
    EXPECT_TRUE(until([&] {
        tickets = ok(alice, {{"method", "editorLineRect"}, {"text", "Tickets"}});
        return tickets.value("shown", false) && !tickets.contains("checkbox");
    }, 15000)) << tickets.dump() << inputTrace(alice);
    EXPECT_FALSE(titleFocused()) << "the task line's Backspace stays in the body";
    keys(window, QStringLiteral("BackSpace"));
    EXPECT_TRUE(until(titleFocused, 10000)) << inputTrace(alice);
    type(window, QStringLiteral("s"));
    EXPECT_TRUE(until([&] { return databaseValue(alice.databaseFile(), QStringLiteral("SELECT title FROM documents WHERE id = ?"), list) == "Trips"; }, 30000))
        << databaseValue(alice.databaseFile(), QStringLiteral("SELECT title FROM documents WHERE id = ?"), list).dump();
}

// "/" Sublist in a list makes the sublist and adds it; in the tenth of a chain of lists, whose
// breadcrumbs share their room (a long title among them hides the middle ones behind "..."),
// one more level is refused with the message.
TEST_F(DocumentPageAcrossProcesses, ASublistLineMakesItsListAndTheEleventhLevelIsRefused) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_TRUE(signedIn(alice)) << alice.log().toStdString();
    std::vector<std::string> chain;
    for (int level = 0; level < 10; ++level) {
        chain.push_back(newId());
        const std::string title = "Level " + std::to_string(level) + (level == 4 ? ": the long way round by the coast" : "");
        ok(alice, {{"method", "createDocument"}, {"documentId", chain.back()}, {"title", title}});
        if (level > 0) ok(alice, {{"method", "moveSublist"}, {"sublistId", chain.back()}, {"targetParentId", chain[size_t(level - 1)]}, {"index", 1}});
    }
    const auto sublistsOf = [&](const std::string& list) {
        return databaseValue(alice.databaseFile(), QStringLiteral("SELECT count(*) FROM documents_sublists WHERE document_id = ?"), QString::fromStdString(list));
    };
    ASSERT_TRUE(until([&] { return sublistsOf(chain[8]) == json(1); }, 60000)) << alice.log().toStdString();
    ASSERT_TRUE(sentEverything(alice)) << alice.log().toStdString();
    const QString window = front(alice);
    const auto route = [&] { return command(alice, {{"method", "shell"}}).value("shell", json::object()).value("route", std::string()); };
    // "/<word>" typed where the caret stands, committed by Enter once its menu shows.
    const auto slashCommand = [&](const QString& word) {
        type(window, word);
        // The typed tag's anchor shows once the window has read it (its menu opens on it).
        const bool menu = until([&] {
            return lineShows(alice, word.toUtf8().constData()) && ok(alice, {{"method", "controlRect"}, {"name", "tagAnchor"}}).value("shown", false);
        }, 15000);
        ASSERT_TRUE(menu) << lineShows(alice, word.toUtf8().constData()) << ok(alice, {{"method", "controlRect"}, {"name", "tagAnchor"}}).dump();
        keys(window, QStringLiteral("Return"));
    };
    const auto focusEmptyLineOf = [&](const std::string& list) {
        ok(alice, {{"method", "replaceRoute"}, {"path", "/lists/" + list}});
        ASSERT_TRUE(until([&] { return route() == "/lists/" + list; }, 30000)) << route();
        ASSERT_TRUE(shownControl(alice, "ZynDocumentEditorView", 60000).value("shown", false)) << alice.log().toStdString();
        ASSERT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "documentTitleField"}}).value("shown", false); }, 30000));
        // Into the body's one empty line, once it shows.
        json first;
        ASSERT_TRUE(until([&] {
            first = ok(alice, {{"method", "editorLineRect"}, {"text", ""}});
            return first.value("shown", false);
        }, 30000)) << first.dump();
        const auto focused = [&] { return ok(alice, {{"method", "controlRect"}, {"name", "ZynDocumentEditorView"}}).value("focused", false); };
        for (int attempt = 0; attempt < 3 && !focused(); ++attempt) {
            xdotool(xvfb_.display(), {"mousemove", "--sync", QString::number(first.value("x", 0) + 40), QString::number(first.value("y", 0) + first.value("height", 0) / 2)});
            xdotool(xvfb_.display(), {"click", "1"});
            until(focused, 3000);
        }
        ASSERT_TRUE(focused()) << first.dump() << inputTrace(alice);
    };
    const auto newSublistIn = [&](const std::string& list) {
        ASSERT_NO_FATAL_FAILURE(focusEmptyLineOf(list));
        ASSERT_NO_FATAL_FAILURE(slashCommand(QStringLiteral("/sublist")));
    };
    // A list of its own takes a sublist, made with its line.
    const std::string single = newId();
    ok(alice, {{"method", "createDocument"}, {"documentId", single}, {"title", "Trip"}});
    ASSERT_NO_FATAL_FAILURE(newSublistIn(single));
    EXPECT_TRUE(until([&] { return sublistsOf(single) == json(1); }, 30000))
        << databaseRows(alice.databaseFile(), QStringLiteral("SELECT * FROM documents_sublists")).dump() << alice.log().toStdString();
    grab(alice, QStringLiteral("page-new-sublist-light"));
    if (!qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) {
        ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        until([&] { return command(alice, {{"method", "shell"}}).value("shell", json::object()).value("dark", false); }, 10000);
        until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "ZynDocumentEditorView"}}).value("shown", false); }, 10000);
        grab(alice, QStringLiteral("page-new-sublist-dark"));
        ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "light"}});
        until([&] { return !command(alice, {{"method", "shell"}}).value("shell", json::object()).value("dark", true); }, 10000);
    }
    // A task line turned into a sublist line makes its list, titled as the task and held by the
    // list, in place of the task line.
    const std::string packing = newId();
    ok(alice, {{"method", "createDocument"}, {"documentId", packing}, {"title", "Packing"}});
    ASSERT_NO_FATAL_FAILURE(focusEmptyLineOf(packing));
    // The new list's one line is its draft task line: typed into, it is a task.
    type(window, QStringLiteral("Pack bags"));
    ASSERT_TRUE(until([&] { return databaseValue(alice.databaseFile(), QStringLiteral("SELECT count(*) FROM tasks WHERE title = 'Pack bags'")) == json(1); }, 30000))
        << alice.log().toStdString();
    ASSERT_NO_FATAL_FAILURE(slashCommand(QStringLiteral(" /sublist")));
    EXPECT_TRUE(until([&] { return sublistsOf(packing) == json(1); }, 30000))
        << databaseRows(alice.databaseFile(), QStringLiteral("SELECT * FROM documents_sublists")).dump() << alice.log().toStdString();
    const QString madeTitle = QStringLiteral("SELECT d.title FROM documents d JOIN documents_sublists s ON s.sublist_id = d.id WHERE s.document_id = ?");
    EXPECT_TRUE(until([&] { return databaseValue(alice.databaseFile(), madeTitle, QString::fromStdString(packing)) == json("Pack bags"); }, 30000))
        << databaseValue(alice.databaseFile(), madeTitle, QString::fromStdString(packing)).dump();
    EXPECT_FALSE(lineShows(alice, "Pack bags")) << "no task line is left";
    grab(alice, QStringLiteral("page-task-to-sublist-light"));
    // The sublist's share popover says that it is shared as its parent is.
    const json sublist = databaseValue(alice.databaseFile(), QStringLiteral("SELECT sublist_id FROM documents_sublists WHERE document_id = ?"),
                                       QString::fromStdString(single));
    ASSERT_TRUE(sublist.is_string()) << sublist.dump();
    ok(alice, {{"method", "replaceRoute"}, {"path", "/lists/" + sublist.get<std::string>()}});
    ASSERT_TRUE(until([&] { return route() == "/lists/" + sublist.get<std::string>(); }, 30000)) << route();
    click(shownControl(alice, "documentShareButton"));
    EXPECT_TRUE(shownControl(alice, "shareParentBanner").value("shown", false)) << alice.log().toStdString();
    grab(alice, QStringLiteral("share-sublist-banner-light"));
    // Its field is off (the parent decides), so a click beside it closes it.
    const json page = shownControl(alice, "documentPage");
    click(json{{"x", page.value("x", 0) + page.value("width", 0) / 2}, {"y", page.value("y", 0) + page.value("height", 0) - 60}, {"width", 2}, {"height", 2}});
    EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "shareDocumentPopover"}}).value("shown", true); }, 10000));
    // The tenth of the chain (nine above it) takes none.
    ASSERT_NO_FATAL_FAILURE(newSublistIn(chain[9]));
    EXPECT_TRUE(snackbarShown(alice, "At the moment it's not possible to nest more than 10 lists")) << alice.log().toStdString();
    const auto crumbs = [&] { return ok(alice, {{"method", "controlRect"}, {"name", "documentBreadcrumbs"}}).value("text", std::string()); };
    EXPECT_TRUE(until([&] { return crumbs() == "Level 0 / ... / Level 8"; }, 10000)) << crumbs();
    grab(alice, QStringLiteral("page-breadcrumbs-nesting-limit-light"));
    if (!qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) {
        ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        until([&] { return command(alice, {{"method", "shell"}}).value("shell", json::object()).value("dark", false); }, 10000);
        until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "documentBreadcrumbs"}}).value("shown", false); }, 10000);
        grab(alice, QStringLiteral("page-breadcrumbs-nesting-limit-dark"));
        ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "light"}});
    }
    QThread::msleep(1000);
    EXPECT_EQ(sublistsOf(chain[9]), json(0)) << "no eleventh level";
}

// A team's list shows the team before its title. With the personal space switched off in the
// spaces menu, a new list from the sidebar asks which of the two teams it goes to; with the list's
// team switched off too, the list's page says that its space is hidden.
TEST_F(DocumentPageAcrossProcesses, ATeamsListInASwitchedOffSpaceShowsTheHiddenSpacePage) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_TRUE(signedIn(alice)) << alice.log().toStdString();
    const std::string team = newId();
    const std::string other = newId();
    ok(alice, {{"method", "createTeam"}, {"teamId", team}, {"name", "Team T"}});
    ok(alice, {{"method", "createTeam"}, {"teamId", other}, {"name", "Team U"}});
    ASSERT_TRUE(until([&] { return databaseValue(alice.databaseFile(), QStringLiteral("SELECT count(*) FROM teams")) == json(2); }, 30000))
        << alice.log().toStdString();
    const std::string list = newId();
    ok(alice, {{"method", "createDocument"}, {"documentId", list}, {"title", "Team trip"}, {"teamId", team}});
    ok(alice, {{"method", "replaceRoute"}, {"path", "/lists/" + list}});
    ASSERT_TRUE(shownControl(alice, "ZynDocumentEditorView", 60000).value("shown", false)) << alice.log().toStdString();
    EXPECT_FALSE(ok(alice, {{"method", "controlRect"}, {"name", "documentSpaceDisabled"}}).value("shown", true));
    const QString window = front(alice);
    grab(alice, QStringLiteral("page-team-light"));

    // The share popover's space row: the team's name, and "Shared with the team", whose switch
    // shares the list with its team (with its snackbar) and unshares it again; the space button's
    // "Location" lists the spaces, and choosing the other team moves the list there (and back).
    {
        const QString listId = QString::fromStdString(list);
        const auto sharedWithTeam = [&] {
            const json teams = databaseValue(alice.databaseFile(), QStringLiteral("SELECT group_concat(team_id) FROM documents_teams WHERE document_id = ?"), listId);
            return json(teams.is_string() && teams.get<std::string>().find(team) != std::string::npos ? 1 : 0);
        };
        const auto owner = [&] { return databaseValue(alice.databaseFile(), QStringLiteral("SELECT owner_id FROM documents WHERE id = ?"), listId); };
        const auto toggleChecked = [&] { return ok(alice, {{"method", "controlRect"}, {"name", "documentSpaceShareWithTeamToggle"}}).value("checked", false); };
        click(shownControl(alice, "documentShareButton"));
        ASSERT_TRUE(shownControl(alice, "shareDocumentPopover").value("shown", false)) << inputTrace(alice);
        EXPECT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "documentSpaceTitle"}}).value("text", std::string()).find("Team T") != std::string::npos; }, 10000))
            << ok(alice, {{"method", "controlRect"}, {"name", "documentSpaceTitle"}}).dump();
        const bool wasShared = sharedWithTeam() == json(1);
        EXPECT_EQ(toggleChecked(), wasShared) << sharedWithTeam().dump();
        for (int press = 0; press < 2; ++press) {
            const bool sharing = (press == 0) != wasShared;
            click(shownControl(alice, "documentSpaceShareWithTeamToggle"));
            EXPECT_TRUE(until([&] { return sharedWithTeam() == json(sharing ? 1 : 0) && toggleChecked() == sharing; }, 30000))
                << sharedWithTeam().dump() << inputTrace(alice);
            if (sharing) {
                EXPECT_TRUE(snackbarShown(alice, "Team trip has been shared with Team T")) << alice.log().toStdString();
            }
        }
        const auto chooseSpace = [&](const std::string& name) {
            click(shownControl(alice, "documentSpaceButton"));
            json spaces;
            ASSERT_TRUE(until([&] {
                spaces = ok(alice, {{"method", "controlRect"}, {"name", "documentSpacePopover"}});
                return spaces.value("shown", false) && spaces.value("tiles", json::object()).contains(name);
            }, 10000)) << spaces.dump() << inputTrace(alice);
            click(spaces["tiles"][name]);
            EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "documentSpacePopover"}}).value("shown", true); }, 10000));
        };
        ASSERT_NO_FATAL_FAILURE(chooseSpace("Team U"));
        EXPECT_TRUE(until([&] { return owner() == json(other); }, 30000)) << owner().dump() << alice.log().toStdString();
        EXPECT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "documentSpaceTitle"}}).value("text", std::string()).find("Team U") != std::string::npos; }, 30000))
            << ok(alice, {{"method", "controlRect"}, {"name", "documentSpaceTitle"}}).dump();
        ASSERT_NO_FATAL_FAILURE(chooseSpace("Team T"));
        EXPECT_TRUE(until([&] { return owner() == json(team); }, 30000)) << owner().dump() << alice.log().toStdString();
        keys(window, QStringLiteral("Escape"));
        EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "shareDocumentPopover"}}).value("shown", true); }, 10000))
            << inputTrace(alice);
    }

    const auto switchOff = [&](const std::string& space) {
        click(ok(alice, {{"method", "controlRect"}, {"name", "com.quillane.toolbar.settings_page_button"}}));
        const std::string toggle = "spaceToggle:" + space;
        ASSERT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", toggle}}).value("shown", false); }, 10000)) << toggle;
        click(ok(alice, {{"method", "controlRect"}, {"name", toggle}}));
        QThread::msleep(300);
        keys(window, QStringLiteral("Escape"));
        EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "sidebarMenuPopover"}}).value("shown", true); }, 10000));
    };
    ASSERT_NO_FATAL_FAILURE(switchOff("personal_space"));
    for (const std::string theme : {"light", "dark"}) {
        ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", theme}});
        until([&] { return command(alice, {{"method", "shell"}}).value("shell", json::object()).value("dark", false) == (theme == "dark"); }, 10000);
        hover(shownControl(alice, "sidebarPage:today"));
        click(shownControl(alice, "sidebarNewListButton"));
        ASSERT_TRUE(shownControl(alice, "selectDocumentOwnerPopover").value("shown", false)) << inputTrace(alice);
        EXPECT_TRUE(shownControl(alice, "selectDocumentOwnerRow:" + team).value("shown", false));
        EXPECT_TRUE(shownControl(alice, "selectDocumentOwnerRow:" + other).value("shown", false));
        EXPECT_TRUE(shownControl(alice, "selectDocumentOwnerFooter").value("shown", false)) << "the hidden personal space";
        grab(alice, QString::fromStdString("owner-" + theme));
        keys(window, QStringLiteral("Escape"));
        EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "selectDocumentOwnerPopover"}}).value("shown", true); }, 10000));
    }
    ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "light"}});
    until([&] { return !command(alice, {{"method", "shell"}}).value("shell", json::object()).value("dark", true); }, 10000);

    // By the keys: Enter before a row has the keyboard picks nothing; Down, Down and Up come back
    // to the first row, and Enter makes the new list in its team, the keyboard in the new title.
    {
        const auto shellRoute = [&] { return command(alice, {{"method", "shell"}}).value("shell", json::object()).value("route", std::string()); };
        const auto rowFocused = [&](const std::string& id) {
            return ok(alice, {{"method", "controlRect"}, {"name", "selectDocumentOwnerRow:" + id}}).value("focused", false);
        };
        hover(shownControl(alice, "sidebarPage:today"));
        click(shownControl(alice, "sidebarNewListButton"));
        ASSERT_TRUE(shownControl(alice, "selectDocumentOwnerPopover").value("shown", false)) << inputTrace(alice);
        const bool teamFirst = shownControl(alice, "selectDocumentOwnerRow:" + team).value("y", 0) <
                               shownControl(alice, "selectDocumentOwnerRow:" + other).value("y", 0);
        const std::string first = teamFirst ? team : other, second = teamFirst ? other : team;
        EXPECT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "selectDocumentOwnerPopover"}}).value("focused", false); }, 10000))
            << "the popover takes the keyboard" << inputTrace(alice);
        keys(window, QStringLiteral("Return"));
        keys(window, QStringLiteral("Down"));
        EXPECT_TRUE(until([&] { return rowFocused(first); }, 10000)) << inputTrace(alice);
        EXPECT_TRUE(shownControl(alice, "selectDocumentOwnerPopover").value("shown", false)) << "Enter without a row picked nothing";
        EXPECT_EQ(shellRoute(), "/lists/" + list);
        keys(window, QStringLiteral("Down"));
        EXPECT_TRUE(until([&] { return rowFocused(second); }, 10000)) << inputTrace(alice);
        keys(window, QStringLiteral("Up"));
        EXPECT_TRUE(until([&] { return rowFocused(first); }, 10000)) << inputTrace(alice);
        keys(window, QStringLiteral("Return"));
        std::string made;
        EXPECT_TRUE(until([&] {
            made = shellRoute();
            return made.rfind("/lists/", 0) == 0 && made != "/lists/" + list;
        }, 30000)) << made << inputTrace(alice);
        const QString madeId = QString::fromStdString(made.substr(std::string("/lists/").size()));
        EXPECT_TRUE(until([&] {
            return databaseValue(alice.databaseFile(), QStringLiteral("SELECT owner_id FROM documents WHERE id = ?"), madeId) == json(first);
        }, 30000)) << databaseValue(alice.databaseFile(), QStringLiteral("SELECT owner_id, owner_type FROM documents WHERE id = ?"), madeId).dump();
        EXPECT_TRUE(until([&] { return !ok(alice, {{"method", "controlRect"}, {"name", "selectDocumentOwnerPopover"}}).value("shown", true); }, 10000));
        EXPECT_TRUE(until([&] { return ok(alice, {{"method", "controlRect"}, {"name", "documentTitleField"}}).value("focused", false); }, 30000))
            << inputTrace(alice);
        // Back on the team's list for the switch below.
        ok(alice, {{"method", "replaceRoute"}, {"path", "/lists/" + list}});
        ASSERT_TRUE(until([&] { return shellRoute() == "/lists/" + list; }, 30000));
        ASSERT_TRUE(shownControl(alice, "ZynDocumentEditorView", 60000).value("shown", false)) << alice.log().toStdString();
    }

    ASSERT_NO_FATAL_FAILURE(switchOff(team));
    ASSERT_TRUE(shownControl(alice, "documentSpaceDisabled", 30000).value("shown", false)) << alice.log().toStdString();
    EXPECT_FALSE(ok(alice, {{"method", "controlRect"}, {"name", "ZynDocumentEditorView"}}).value("shown", true)) << "no body";
    grab(alice, QStringLiteral("hidden-space-light"));
    if (!qEnvironmentVariable("QUILLANE_E2E_SHOTS").isEmpty()) {
        ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
        until([&] { return command(alice, {{"method", "shell"}}).value("shell", json::object()).value("dark", false); }, 10000);
        shownControl(alice, "documentSpaceDisabled", 10000);
        grab(alice, QStringLiteral("hidden-space-dark"));
    }
}

// A list opened by its link on a device that has not got it yet waits for the server's answer
// in its loading skeleton: the stand-in holds Carol's request for access back, and the page shows
// the skeleton, with no toolbar and no body (light, then dark on a new page), until the request
// gives up.
TEST_F(DocumentPageAcrossProcesses, AListOpenedByItsLinkWaitsForTheServerInItsLoadingSkeleton) {
    const std::string carolId = registeredAccount(QStringLiteral("carol@example.com"), "Carol", "Cook");
    ASSERT_FALSE(carolId.empty());
    Device& alice = firstDeviceOfAlice("alice");
    Device& carol = nextDevice(QStringLiteral("Carol"), QStringLiteral("carol@example.com"));
    ASSERT_TRUE(signedIn(alice)) << alice.log().toStdString();
    ASSERT_TRUE(signedIn(carol)) << carol.log().toStdString();
    const std::string list = newId();
    ok(alice, {{"method", "createDocument"}, {"documentId", list}, {"title", "Held back"}});
    ok(alice, {{"method", "enableShareLink"}, {"documentId", list}});
    json token;
    ASSERT_TRUE(until([&] {
        token = databaseValue(alice.databaseFile(), QStringLiteral("SELECT share_link_token FROM documents WHERE id = ?"), QString::fromStdString(list));
        return token.is_string();
    }, 30000)) << alice.log().toStdString();
    ASSERT_EQ(server_.control("fault", {{"action", "withhold"}, {"kind", "lists"}, {"event", "Event"}, {"userId", carolId}, {"count", 1000}}).status,
              200);
    for (const std::string theme : {"light", "dark"}) {
        if (theme == "dark") {
            ok(carol, json{{"method", "changeAccountSettings"}, {"appearance", "dark"}});
            ASSERT_TRUE(until([&] { return command(carol, {{"method", "shell"}}).value("shell", json::object()).value("dark", false); }, 10000));
            // A new page for the list, with a new request.
            ok(carol, {{"method", "navigate"}, {"path", "/inbox"}});
        }
        ok(carol, {{"method", "navigate"}, {"path", "/lists/" + list + "?token=" + token.get<std::string>()}});
        ASSERT_TRUE(shownControl(carol, "documentLoading", 30000).value("shown", false)) << carol.log().toStdString();
        EXPECT_FALSE(ok(carol, {{"method", "controlRect"}, {"name", "documentShareButton"}}).value("shown", true)) << "no toolbar while loading";
        EXPECT_FALSE(ok(carol, {{"method", "controlRect"}, {"name", "ZynDocumentEditorView"}}).value("shown", true)) << "no body while loading";
        // The shimmer shows half a second after the skeleton.
        QThread::msleep(800);
        grab(carol, QString::fromStdString("loading-skeleton-" + theme));
    }
    // A request the server never answers ends as one that could not reach it: the list is not
    // found and the snackbar says why.
    EXPECT_TRUE(snackbarShown(carol, "We couldn't reach our servers")) << carol.log().toStdString();
    EXPECT_TRUE(shownControl(carol, "documentNotFoundIndicator", 60000).value("shown", false)) << carol.log().toStdString();
}

TEST_F(DocumentPageAcrossProcesses, AnUnknownListShowsNotFoundOnceLoaded) {
    Device& alice = firstDeviceOfAlice("alice");
    ASSERT_TRUE(signedIn(alice)) << alice.log().toStdString();
    for (const std::string theme : {"light", "dark"}) {
        if (theme == "dark") ok(alice, json{{"method", "changeAccountSettings"}, {"appearance", theme}});
        ok(alice, {{"method", "replaceRoute"}, {"path", "/lists/" + newId()}});
        ASSERT_TRUE(shownControl(alice, "documentNotFoundIndicator", 60000).value("shown", false)) << alice.log().toStdString();
        EXPECT_FALSE(ok(alice, {{"method", "controlRect"}, {"name", "documentShareButton"}}).value("shown", true)) << "no toolbar for no list";
        grab(alice, QString::fromStdString("not-found-" + theme));
    }
}

}  // namespace
}  // namespace quillane::host::e2e
