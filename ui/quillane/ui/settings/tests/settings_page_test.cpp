// The settings page in a themed window: the tabs switch the content without a route, a new tab
// from the route selects it, and "Sign out" asks "You have unsaved changes" only with queued jobs.
#include "ui/quillane/ui/settings/settings_page.h"

#include "ui/quillane/ui/settings/tests/settings_test_support.h"

#include "kit/async/fake_clock.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>

namespace quillane {
namespace {

// The page gets services that only record: built lists the tabs whose content was asked for, and
// loggedOut counts the sign-outs. The flag pending decides what the page hears about unsent jobs.
class SettingsPageTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    // The scope refers to the clock and so is declared after it. The window comes after both,
    // which means its widgets are destroyed while the fake clock is still in force.
    kit::ClockScope scope{clock, clock};
    QWidget window;
    bool pending = false;
    int loggedOut = 0;
    std::vector<SettingsTab> built;

    void SetUp() override {
        window.resize(1000, 700);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        new QVBoxLayout(&window);
    }
    // Runs before the members are destroyed, so timers and closing animations still waiting on the
    // fake clock can finish while the window exists.
    void TearDown() override { clock.elapse(std::chrono::seconds(2)); }

    SettingsPage* open(SettingsTab tab) {
        SettingsViewModel::Services s;
        // Neither coroutine awaits anything, so it finishes within the call, and pending is read
        // each time the page asks. A test can therefore change the flag after the page is open.
        s.hasPendingJobs = [this]() -> QCoro::Task<bool> { co_return pending; };
        s.logout = [this]() -> QCoro::Task<> {
            ++loggedOut;
            co_return;
        };
        SettingsPage::Services services;
        services.model = std::make_shared<SettingsViewModel>(std::move(s));
        // Names each content after its tab's title, which lets a test tell by objectName() which
        // one is shown without building the real tabs.
        services.makeTabContent = [this](SettingsTab shown, QWidget* parent) -> QWidget* {
            built.push_back(shown);
            auto* content = new QWidget(parent);
            content->setObjectName(settingsTabTitle(shown));
            return content;
        };
        auto* page = new SettingsPage(tab, std::move(services), &window);
        window.layout()->addWidget(page);
        window.show();
        // Makes the window the active one explicitly, since key input and focus depend on it and a
        // test run may have no window manager to do so.
        QApplication::setActiveWindow(&window);
        return page;
    }
    // Null when no dialog is open, which the tests use as the sign that nothing was asked or that
    // the dialog has closed.
    zyn::ModalDialog* dialog() { return testing::openModalDialog(window); }
    void clickSignOut(SettingsPage* page) {
        QTest::mouseClick(page->signOutButton(), Qt::LeftButton, {}, page->signOutButton()->rect().center());
    }
};

TEST_F(SettingsPageTest, TabsSwitchTheContentAndTheRoutesTabSelectsIt) {
    SettingsPage* page = open(SettingsTab::features);
    EXPECT_EQ(page->shownTab(), SettingsTab::features);
    ASSERT_NE(page->tabContent(), nullptr);
    EXPECT_EQ(page->tabContent()->objectName(), "Features");
    const auto tiles = page->tabBar()->tiles();
    ASSERT_EQ(tiles.size(), 3u);
    // The third tile is integrations. The click changes the tab from inside the page, whereas
    // setTab() below stands for a route arriving from outside.
    QTest::mouseClick(tiles[2], Qt::LeftButton, {}, tiles[2]->rect().center());
    EXPECT_EQ(page->shownTab(), SettingsTab::integrations);
    EXPECT_EQ(page->tabContent()->objectName(), "Integrations");
    page->setTab(SettingsTab::profile);
    EXPECT_EQ(page->tabContent()->objectName(), "Profile");
    // One content alive at a time.
    EXPECT_EQ(page->findChildren<QWidget*>("Features").size(), 0);
    // Exactly one build for each switch, in order. A tab built ahead of time or built twice would
    // add an entry.
    EXPECT_EQ(built, (std::vector<SettingsTab>{SettingsTab::features, SettingsTab::integrations, SettingsTab::profile}));
    EXPECT_EQ(settingsTabOfPageKind("settings/integrations"), SettingsTab::integrations);
}

TEST_F(SettingsPageTest, SignOutAsksOnlyWhileChangesAreUnsent) {
    SettingsPage* page = open(SettingsTab::profile);
    clickSignOut(page);
    // With pending false the sign-out happens straight from the click, without the clock being
    // moved.
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(loggedOut, 1);

    pending = true;
    // Each case gives one way to answer the dialog and the number of sign-outs it must cause. Only
    // the primary button may cause one; the other three just close the dialog.
    struct Case {
        const char* name;
        std::function<void(zyn::ModalDialog*)> answer;
        int loggedOut;
    } cases[] = {
        {"Cancel", [](zyn::ModalDialog* d) { QTest::mouseClick(d->secondaryButton(), Qt::LeftButton, {}, d->secondaryButton()->rect().center()); }, 0},
        {"the barrier", [this](zyn::ModalDialog*) {
             // Clicks near the corner of the top route and not at its middle, so that the press
             // lands on the barrier around the dialog.
             QTest::mouseClick(kit::WindowContext::of(&window).overlay().topRoute(), Qt::LeftButton, {}, {10, 10});
         }, 0},
        {"Escape", [](zyn::ModalDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, 0},
        {"Sign out", [](zyn::ModalDialog* d) { QTest::mouseClick(d->primaryButton(), Qt::LeftButton, {}, d->primaryButton()->rect().center()); }, 1},
    };
    for (const auto& c : cases) {
        // All cases share one page, so the count starts again here, and each case must leave no
        // dialog behind for the next.
        loggedOut = 0;
        clickSignOut(page);
        zyn::ModalDialog* d = dialog();
        ASSERT_NE(d, nullptr) << c.name;
        c.answer(d);
        // Closing takes time on the fake clock, so the dialog is looked for only after a second
        // has passed.
        clock.elapse(std::chrono::seconds(1));
        EXPECT_EQ(dialog(), nullptr) << c.name;
        EXPECT_EQ(loggedOut, c.loggedOut) << c.name;
    }
}

}  // namespace
}  // namespace quillane
