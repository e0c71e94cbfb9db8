#include "ui/quillane/ui/home_widgets/home_widget_view_model.h"

#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "kit/async/wait.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;

// The widget service's side as the tests script it: the installed widgets, the lists' stored
// bodies, and what the view model asked for, in order.
struct HomeWidgetFixture : ::testing::Test {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    std::vector<HomeWidgetConfigurationInfo> installed;
    std::map<QString, QStringList> bodies;
    QStringList calls;
    std::vector<std::map<QString, QStringList>> orders;
    std::unique_ptr<HomeWidgetViewModel> model;

    HomeWidgetFixture() {
        HomeWidgetViewModel::Services s;
        s.installedWidgets = [this]() -> QCoro::Task<std::vector<HomeWidgetConfigurationInfo>> {
            calls << QStringLiteral("installed");
            // A copy: the task takes what it returns by moving it.
            std::vector<HomeWidgetConfigurationInfo> widgets = installed;
            co_return widgets;
        };
        s.listTaskIds = [this](QString listId) -> QCoro::Task<std::optional<QStringList>> {
            calls << QStringLiteral("body of ") + listId;
            const auto found = bodies.find(listId);
            if (found == bodies.end()) co_return std::nullopt;
            std::optional<QStringList> ids = found->second;
            co_return ids;
        };
        s.saveTaskOrder = [this](std::map<QString, QStringList> order) -> QCoro::Task<> {
            calls << QStringLiteral("task order");
            orders.push_back(std::move(order));
            co_return;
        };
        s.updateWidgetsOfKind = [this](HomeWidgetKind) -> QCoro::Task<> {
            calls << QStringLiteral("update task lists");
            co_return;
        };
        s.updateAllWidgets = [this]() -> QCoro::Task<> {
            calls << QStringLiteral("update all");
            co_return;
        };
        model = std::make_unique<HomeWidgetViewModel>(std::move(s));
    }
    void lifecycleChanged() { kit::runPostedUntilDone(model->onLifecycleChanged()); }
};

TEST_F(HomeWidgetFixture, TenRequestsWithinTheQuietTimeRefreshOnceFiveSecondsAfterTheLast) {
    for (int i = 0; i < 10; ++i) {
        model->requestUpdateWidgets(HomeWidgetKind::taskList);
        clock.elapse(400ms);
    }
    model->requestUpdateAllWidgets();
    clock.elapse(4999ms - 400ms);
    EXPECT_TRUE(calls.isEmpty());
    clock.elapse(400ms);
    EXPECT_EQ(calls, QStringList{"update task lists"}) << "5 s after the last request of its kind";
    clock.elapse(1ms);
    EXPECT_EQ(calls, (QStringList{"update task lists", "update all"})) << "each kind and all widgets wait apart";
    clock.elapse(20s);
    EXPECT_EQ(calls.size(), 2);
}

// This desktop reports no widgets: a lifecycle change reads none, computes no task order and
// ends with one all-widgets refresh, five seconds later.
TEST_F(HomeWidgetFixture, ALifecycleChangeWithoutWidgetsOnlyRefreshesAllWidgetsOnce) {
    lifecycleChanged();
    lifecycleChanged();
    EXPECT_EQ(calls, (QStringList{"installed", "installed"}));
    EXPECT_TRUE(model->taskListWidgetDocuments().empty());
    clock.elapse(5s);
    EXPECT_EQ(calls, (QStringList{"installed", "installed", "update all"}));
    EXPECT_TRUE(orders.empty());
}

// Where widgets are installed: the task-list widgets configured with a list name the lists; the
// task order of each list with a stored body is sent, then the task-list widgets refresh; the
// same lists again send nothing new.
TEST_F(HomeWidgetFixture, TheInstalledTaskListWidgetsListsGetTheirTaskOrderWhenTheyChange) {
    installed = {{HomeWidgetKind::taskList, QStringLiteral("l2")},
                 {HomeWidgetKind::taskList, std::nullopt},
                 {HomeWidgetKind::taskList, QStringLiteral("l1")},
                 {HomeWidgetKind::taskList, QStringLiteral("l2")},
                 {HomeWidgetKind::taskList, QStringLiteral("gone")}};
    bodies = {{QStringLiteral("l1"), {"t1", "t2"}}, {QStringLiteral("l2"), {"t3"}}};
    lifecycleChanged();
    EXPECT_EQ(model->taskListWidgetDocuments(), (std::set<QString>{"gone", "l1", "l2"}));
    EXPECT_EQ(calls, (QStringList{"installed", "body of gone", "body of l1", "body of l2", "task order"}));
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0], (std::map<QString, QStringList>{{"l1", {"t1", "t2"}}, {"l2", {"t3"}}})) << "no body, no entry";
    clock.elapse(5s);
    EXPECT_EQ(calls.mid(5), (QStringList{"update task lists", "update all"}));

    calls.clear();
    lifecycleChanged();
    EXPECT_EQ(calls, QStringList{"installed"}) << "the same lists: no task order";
    installed.pop_back();
    lifecycleChanged();
    EXPECT_EQ(orders.size(), 2u);
    EXPECT_EQ(model->taskListWidgetDocuments(), (std::set<QString>{"l1", "l2"}));
}

TEST_F(HomeWidgetFixture, DisposingEndsThePendingRefreshesAndASecondDisposeFails) {
    // Never asked for anything: disposing succeeds (and may be repeated, as nothing was made).
    HomeWidgetViewModel unused(HomeWidgetViewModel::Services{});
    EXPECT_NO_THROW(unused.dispose());
    EXPECT_TRUE(unused.isDisposed());

    model->requestUpdateAllWidgets();
    model->requestUpdateWidgets(HomeWidgetKind::taskList);
    model->dispose();
    EXPECT_TRUE(model->isDisposed());
    clock.elapse(10s);
    EXPECT_TRUE(calls.isEmpty()) << "nothing runs after dispose";
    EXPECT_THROW(model->dispose(), kit::StateError);
}

}  // namespace
}  // namespace quillane
