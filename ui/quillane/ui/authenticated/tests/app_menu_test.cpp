/*
 * Checks the menu model built from plain flags and callbacks, without showing a menu. The input
 * helper records navigation only, in a vector that each test owns, and entries are looked up by
 * menu and title. One test covers which menus exist and what is enabled, the other the shortcuts
 * and the paths handed to goTo.
 */
#include "ui/quillane/ui/authenticated/app_menu.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using panecraft::client::Accelerator;

// The goTo lambda keeps the raw pointer, so the vector has to outlive the menus whose actions are
// run. The other callbacks are set but do nothing.
AppMenuInputs inputs(bool ok, bool staff, bool back, bool forward, std::vector<QString>* went) {
    AppMenuInputs in;
    in.ok = ok;
    in.isQuillaneEmployee = staff;
    in.canGoBack = back;
    in.canGoForward = forward;
    in.checkForUpdates = [] {};
    in.goTo = [went](const QString& path) { went->push_back(path); };
    in.closeWindow = [] {};
    in.back = [] {};
    in.forward = [] {};
    in.openHelpCenter = [] {};
    in.reportIssue = [] {};
    return in;
}

// Returns a reference into the list, so the menus must be held in a variable that outlives the
// result. A missing entry throws, which fails the test with a message naming it.
const AppMenuEntry& find(const std::vector<AppMenu>& menus, const QString& menu, const QString& title) {
    for (const AppMenu& m : menus)
        if (m.title == menu)
            for (const AppMenuEntry& e : m.entries)
                if (e.title == title) return e;
    throw std::runtime_error(("no item " + menu + " > " + title).toStdString());
}

TEST(AppMenu, MenusByStateAndStaffFlag) {
    std::vector<QString> went;
    const auto titles = [](const std::vector<AppMenu>& menus) {
        std::vector<QString> out;
        for (const AppMenu& m : menus) out.push_back(m.title);
        return out;
    };
    EXPECT_EQ(titles(buildAppMenuModel(inputs(true, false, false, false, &went))),
              (std::vector<QString>{"App", "File", "Edit", "View", "Window", "Help"}));
    EXPECT_EQ(titles(buildAppMenuModel(inputs(true, true, false, false, &went))),
              (std::vector<QString>{"App", "File", "Edit", "View", "Window", "Dev", "Help"}));

    for (bool ok : {false, true}) {
        // Back is off and forward is on in both rounds, which shows that these two follow their
        // own flags and not the ok flag.
        const auto menus = buildAppMenuModel(inputs(ok, false, false, true, &went));
        for (const char* title : {"Inbox", "Today", "Updates", "Tasks", "Lists"}) EXPECT_EQ(find(menus, "View", title).enabled(), ok) << title;
        EXPECT_EQ(find(menus, "App", "Preferences").enabled(), ok);
        EXPECT_FALSE(find(menus, "View", "Back").enabled());
        EXPECT_TRUE(find(menus, "View", "Forward").enabled());
        EXPECT_TRUE(find(menus, "Help", "Third-Party Licenses").enabled());
        EXPECT_TRUE(find(menus, "File", "Close").enabled());
        // Index 3 is View in the order checked above: App 0, File 1, Edit 2.
        EXPECT_TRUE(menus[3].entries.back().separator) << "the View menu ends with a separator";
    }
}

TEST(AppMenu, AcceleratorsAndRelativePaths) {
    std::vector<QString> went;
    const auto menus = buildAppMenuModel(inputs(true, true, true, true, &went));
    struct Case {
        const char* menu;
        const char* title;
        Accelerator keys;
        const char* path;
    } cases[] = {
        {"View", "Inbox", {"1", false, false, true, false}, "inbox"},
        {"View", "Today", {"2", false, false, true, false}, "today"},
        {"View", "Updates", {"3", false, false, true, false}, "updates"},
        {"View", "Tasks", {"4", false, false, true, false}, "all-tasks"},
        {"View", "Lists", {"5", false, false, true, false}, "all-lists"},
        {"App", "Preferences", {",", false, false, true, false}, "settings"},
        {"View", "Back", {"[", false, false, true, false}, nullptr},
        {"View", "Forward", {"]", false, false, true, false}, nullptr},
        {"File", "Close", {"w", false, false, true, false}, nullptr},
        {"Dev", "Feature Flags", {"f", true, false, true, true}, nullptr},
        {"Dev", "Notifications", {"n", true, false, true, true}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const AppMenuEntry& entry = find(menus, c.menu, c.title);
        // An assertion rather than an expectation, because the next line dereferences the
        // accelerator; a failure ends the test and leaves the later rows unchecked.
        ASSERT_TRUE(entry.accelerator);
        EXPECT_EQ(*entry.accelerator, c.keys);
        if (c.path) {
            // Emptied for each row, or the paths of earlier rows would still be in the compared
            // list. Rows with a null path do not run their action.
            went.clear();
            entry.action();
            EXPECT_EQ(went, (std::vector<QString>{c.path}));
        }
    }
    EXPECT_FALSE(find(menus, "Dev", "Showcase").accelerator);
    EXPECT_EQ(menus[4].role, panecraft::client::MenuRole::window);
}

}  // namespace
}  // namespace quillane
