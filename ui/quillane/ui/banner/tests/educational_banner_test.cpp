/*
 * Checks the banner's controllers against a fake account, and the banner widget against a fake
 * clock. Account gives the factory services that write dismissals, opened links and tracked events
 * into one list, so a test can compare both what happened and in which order. A test plays the
 * account by adding to a banner's subject, and completes a sent dismissal by hand to look at the
 * state in between. The services point back at the Account, so it must outlive the controllers.
 */
#include "ui/quillane/ui/banner/educational_banner.h"
#include "ui/quillane/ui/banner/educational_banner_controller.h"

#include "kit/async/completer.h"
#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QApplication>
#include <QStringList>
#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace quillane {
namespace {

using namespace std::chrono_literals;

// The account's dismissed states per banner, the sent dismissals, the opened links and the
// tracked events.
struct Account {
    std::map<QString, kit::PublishSubject<bool>> dismissed;
    QStringList calls;
    bool linksFail = false;
    std::optional<kit::Completer<void>> pendingDismissal;

    EducationalBannerControllerFactory factory() {
        EducationalBannerControllerFactory::Services s;
        // operator[] makes the subject on first use, so the controller and the test's later
        // `dismissed[id].add(...)` meet at the same one. A std::map keeps it in place when other
        // banners are added.
        s.watchBannerIsDismissed = [this](QString id) { return dismissed[id].stream(); };
        // The call is noted at once, but the task stays open until the test completes it. Each
        // dismissal gets a new completer in place of the one before.
        s.dismissBanner = [this](QString id) -> QCoro::Task<> {
            calls << "dismiss " + id;
            pendingDismissal.emplace();
            return pendingDismissal->future();
        };
        s.openUrl = [this](QString url) {
            if (linksFail) throw kit::Exception("Could not open " + url);
            calls << "open " + url;
        };
        s.track = [this](AnalyticsEvent e) { calls << e.toString(); };
        s.helpCenterUrl = "https://help.example.org/";
        return EducationalBannerControllerFactory(std::move(s));
    }
};

// Turns a failing task into one that ends normally, with the exception kept in `out` for the test
// to examine. The coroutine holds `out` by reference, so it must outlive the returned task.
QCoro::Task<> failureOf(QCoro::Task<> task, std::exception_ptr& out) {
    try {
        co_await std::move(task);
    } catch (...) {
        out = std::current_exception();
    }
}

TEST(EducationalBannerControllerTest, TheKindsTheirTextsAndLinks) {
    Account account;
    const auto factory = account.factory();
    QStringList links;
    for (const auto& kind : educationalBannerKinds()) links << kind.bannerId + " " + factory.linkFor(kind.articlePath);
    EXPECT_EQ(links, QStringList({"inbox-introduction https://help.example.org/articles/73472",
                                  "today-introduction https://help.example.org/articles/78868",
                                  "alltasks-introduction https://help.example.org/articles/10058",
                                  "alllists-introduction https://help.example.org/articles/22661"}));
    EXPECT_EQ(educationalBannerKind("today-introduction").text(), QString("See what’s due today and review any overdue tasks"));
    EXPECT_THROW(educationalBannerKind("nope"), kit::ArgumentError);
}

TEST(EducationalBannerControllerTest, DismissedUntilKnownThenFollowsTheAccount) {
    Account account;
    const auto factory = account.factory();
    auto inbox = factory.create("inbox-introduction");
    auto today = factory.create("today-introduction");
    int changes = 0;
    inbox->addListener([&] { ++changes; });
    EXPECT_TRUE(inbox->bannerIsDismissed());
    EXPECT_FALSE(inbox->known());
    // Going from the initial true to false is the one change counted; the second false below adds
    // none.
    account.dismissed["inbox-introduction"].add(false);
    EXPECT_FALSE(inbox->bannerIsDismissed());
    EXPECT_TRUE(inbox->known());
    EXPECT_FALSE(today->known()) << "each banner hears its own answer";
    account.dismissed["inbox-introduction"].add(false);
    EXPECT_EQ(changes, 1) << "only a different value notifies";

    // Pressing dismiss sends it and tracks it; the banner stays until the account says so.
    auto dismissing = inbox->onBannerDismissed();
    // The whole list is compared: while the dismissal is pending there is no analytics entry, so
    // tracking waits for its completion.
    EXPECT_EQ(account.calls, QStringList({"dismiss inbox-introduction"}));
    EXPECT_FALSE(inbox->bannerIsDismissed());
    account.pendingDismissal->complete();
    EXPECT_TRUE(dismissing.isReady());
    EXPECT_EQ(account.calls.last(), "AnalyticsEvent{name: Banner Dismissed, properties: {\"banner_id\":\"inbox-introduction\"}}");
    account.dismissed["inbox-introduction"].add(true);
    EXPECT_TRUE(inbox->bannerIsDismissed());
    account.dismissed["today-introduction"].add(false);
    EXPECT_FALSE(today->bannerIsDismissed()) << "banners are independent";

    inbox->dispose();
    // The last value heard was true, so a controller still listening would turn false here.
    account.dismissed["inbox-introduction"].add(false);
    EXPECT_TRUE(inbox->bannerIsDismissed()) << "a disposed controller no longer listens";
}

TEST(EducationalBannerControllerTest, LearnMoreOpensTheArticleThenTracks) {
    Account account;
    const auto factory = account.factory();
    auto banner = factory.create("alllists-introduction");
    // The address ends in a slash and this path starts with one, yet the link expected below has
    // just one between them.
    auto launching = banner->onActionLaunched(factory.linkFor("/articles/22661"));
    ASSERT_TRUE(launching.isReady());
    EXPECT_EQ(account.calls, QStringList({"open https://help.example.org/articles/22661",
                                          "AnalyticsEvent{name: Banner Action Launched, properties: {\"banner_id\":\"alllists-introduction\"}}"}));
    account.calls.clear();
    account.linksFail = true;
    std::exception_ptr failure;
    auto failing = failureOf(banner->onActionLaunched("https://help.example.org/articles/22661"), failure);
    ASSERT_TRUE(failing.isReady());
    // An ASSERT, as std::rethrow_exception must not be given a null pointer.
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const kit::Exception& e) {
        EXPECT_EQ(e.message(), "Could not open https://help.example.org/articles/22661");
    }
    EXPECT_TRUE(account.calls.isEmpty()) << "nothing tracked for a link that did not open";
}

class EducationalBannerViewTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the scope is given this clock, and the window is made
    // and destroyed within the scope.
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    void SetUp() override {
        window.resize(600, 300);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        window.show();
    }
};

TEST_F(EducationalBannerViewTest, ExpandsOver250msOnceKnownAndCollapsesWhenDismissed) {
    Account account;
    const auto factory = account.factory();
    auto controller = factory.create("inbox-introduction");
    auto* banner = new EducationalBanner({controller.get(), "Manage all new and incoming tasks", "https://help.example.org/a"}, &window);
    banner->setGeometry(0, 0, 600, 0);
    banner->show();
    EXPECT_EQ(banner->visibility(), 0);
    EXPECT_EQ(banner->heightForWidth(600), 0) << "no room while the state is unknown";
    account.dismissed["inbox-introduction"].add(false);
    // Half of the 250 ms, so strictly between hidden and shown.
    clock.elapse(125ms);
    EXPECT_GT(banner->visibility(), 0);
    EXPECT_LT(banner->visibility(), 1);
    // 125 + 150 = 275 ms, past the end of the 250 ms.
    clock.elapse(150ms);
    EXPECT_EQ(banner->visibility(), 1);
    const int full = banner->heightForWidth(600);
    EXPECT_GT(full, 16);
    account.dismissed["inbox-introduction"].add(true);
    clock.elapse(300ms);
    EXPECT_EQ(banner->visibility(), 0);
    EXPECT_EQ(banner->heightForWidth(600), 0);

    // Another controller: its state at once.
    auto other = factory.create("today-introduction");
    // The answer reaches the controller before the banner has that controller, so setProps must
    // take up the state already there; no further answer follows.
    account.dismissed["today-introduction"].add(false);
    banner->setProps({other.get(), "See what’s due today", "https://help.example.org/b"});
    clock.elapse(300ms);
    EXPECT_EQ(banner->visibility(), 1);
    // The window belongs to the fixture and outlives the controllers, which are locals here.
    // Deleting the banner now keeps it from outliving the controller it was given.
    delete banner;
}

}  // namespace
}  // namespace quillane
