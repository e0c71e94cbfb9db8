// The widgets' create-task links and the no-op service of this desktop.
#include "ui/quillane/business_logic/home_widgets/home_widget_use_cases.h"

#include "kit/async/wait.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(HomeWidgetLinksTest, OnlyCreateTaskLinksOfTheirTargetPass) {
    struct Case {
        const char* link;
        bool inbox;
        bool today;
        bool listA;
    };
    // The near misses matter most: "TRUE" fails because the comparison is case-sensitive,
    // "widget/a" ends in the right id but has no "lists" before it, "widget/" leaves no segments,
    // and the unclosed bracket in the last link makes it an invalid URL.
    const std::vector<Case> cases{
        {"quillane://widget/inbox?createNewTask=true&kind=taskList", true, false, false},
        {"quillane://widget/today?createNewTask=true", false, true, false},
        {"quillane://widget/inbox", false, false, false},
        {"quillane://widget/inbox?createNewTask=false", false, false, false},
        {"quillane://widget/inbox?createNewTask=TRUE", false, false, false},
        {"quillane://widget/lists/a?createNewTask=true", false, false, true},
        {"quillane://widget/lists/b?createNewTask=true", false, false, false},
        {"quillane://widget/lists/a", false, false, false},
        {"quillane://widget/a?createNewTask=true", false, false, false},
        {"quillane://widget/?createNewTask=true", false, false, false},
        {"http://[::1/inbox?createNewTask=true", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const QString link = QString::fromLatin1(c.link);
        // Every link goes through all three checks, so a link meant for one target is also shown
        // not to match the others.
        EXPECT_EQ(isCreateOnInboxLink(link, WatchHomeWidgetMode::inbox), c.inbox);
        EXPECT_EQ(isCreateOnInboxLink(link, WatchHomeWidgetMode::today), c.today);
        EXPECT_EQ(isCreateNewTaskInListLink(link, QStringLiteral("a")), c.listA);
    }
}

TEST(NoopHomeWidgetServiceTest, CompletesEverythingAtOnceAndNeverDeliversAnything) {
    const auto service = std::make_shared<NoopHomeWidgetService>();
    // All five listeners share these two, so a single event or end from any stream shows up in the
    // checks below.
    int events = 0;
    bool ended = false;
    WatchCreateOnInboxFromHomeWidgetUseCase inbox(service);
    WatchCreateNewTaskFromHomeWidgetUseCase list(service);
    WatchHomeWidgetBackgroundActionsUseCase actions(service);
    // Listening starts before the operations run, so that anything they sent out would be counted.
    auto a = inbox.call(WatchHomeWidgetMode::inbox).listen([&](const QString&) { ++events; }, nullptr, [&] { ended = true; });
    auto b = inbox.call(WatchHomeWidgetMode::today).listen([&](const QString&) { ++events; }, nullptr, [&] { ended = true; });
    auto c = list.call(QStringLiteral("a")).listen([&](const QString&) { ++events; }, nullptr, [&] { ended = true; });
    auto d = actions.call().listen([&](const HomeWidgetBackgroundAction&) { ++events; }, nullptr, [&] { ended = true; });
    // A second listener beside the first: the background actions can be watched more than once.
    auto e = actions.call().listen([&](const HomeWidgetBackgroundAction&) { ++events; }, nullptr, [&] { ended = true; });
    // The temporary use case lives until the end of the full expression, and so until the wait has
    // returned.
    kit::runPostedUntilDone(SetupHomeWidgetsUseCase(service).call());
    kit::runPostedUntilDone(UpdateWidgetEnabledUseCase(service).call(HomeWidgetKind::taskList, true));
    kit::runPostedUntilDone(RequestUpdateAllWidgetsUseCase(service).call());
    kit::runPostedUntilDone(UpdateHomeWidgetAllListsUseCase(service).call({{QStringLiteral("a"), QStringLiteral("Groceries")}}));
    // Lets events still waiting in the queue run first, so a late delivery would be seen by the
    // checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(kit::runPostedUntilDone(service->getInstalledWidgetsInfo()).empty());
    EXPECT_EQ(kit::runPostedUntilDone(service->getLaunchLink()), std::nullopt);
}

}  // namespace
}  // namespace quillane
