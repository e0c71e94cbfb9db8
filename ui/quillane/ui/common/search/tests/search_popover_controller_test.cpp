/*
 * Tests the search results' value semantics, the popover controller's selection and notifications,
 * and the delayed analytics event. The selection test runs a table of steps through a single
 * controller, so each row starts from the state the previous one left. The analytics tests run on
 * a fake clock that moves only when told to, which makes the two-second limit exact to the
 * millisecond.
 */
#include "ui/quillane/ui/common/search/search_popover_controller.h"
#include "ui/quillane/ui/common/search/search_term_analytics_reporter.h"

#include "kit/async/fake_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace quillane {
namespace {

using namespace std::chrono_literals;
using SearchItems = std::vector<std::shared_ptr<const SearchItem>>;

// Two calls with the same id give separate objects that compare equal, since every field is
// derived from the id or fixed.
std::shared_ptr<const SearchItem> user(const char* id) {
    return std::make_shared<SearchUser>(id, QStringLiteral("Name %1").arg(id), std::nullopt, QStringLiteral("%1@x.org").arg(id),
                                        UserStatus::active);
}

SearchItems users(std::initializer_list<const char*> ids) {
    SearchItems out;
    for (const char* id : ids) out.push_back(user(id));
    return out;
}

QString selectedId(const SearchPopoverController& c) { return c.selectedItem() ? c.selectedItem()->id : QStringLiteral("none"); }

TEST(SearchItemsTest, EqualityHashAndTextForms) {
    const SearchUser a("u1", "Ann Lee", QStringLiteral("https://p/a"), "ann@x.org", UserStatus::pending);
    const SearchUser b("u1", "Ann Lee", QStringLiteral("https://p/a"), "ann@x.org", UserStatus::pending);
    // Differs from `a` in the status alone, which shows that the status takes part in equality.
    const SearchUser active("u1", "Ann Lee", QStringLiteral("https://p/a"), "ann@x.org", UserStatus::active);
    const SearchTeam team("u1", "Ann Lee", QStringLiteral("https://p/a"), 3);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_FALSE(a == active);
    // Same id, name and picture, but another kind of result.
    EXPECT_FALSE(a == team);
    EXPECT_FALSE(team == a);
    EXPECT_FALSE(team == SearchTeam("u1", "Ann Lee", QStringLiteral("https://p/a"), 4));
    EXPECT_EQ(a.toString(), QStringLiteral("SearchUser{id: u1, name: Ann Lee, avatarUrl: https://p/a, email: ann@x.org, status: UserStatus.pending}"));
    EXPECT_EQ(SearchTeam("t", "Crew", std::nullopt, 2).toString(), QStringLiteral("SearchTeam{id: t, name: Crew, avatarUrl: null, memberCount: 2}"));
}

TEST(SearchItemsTest, AUserRowGivesItsDisplayNameAndPhoto) {
    User row;
    row.id = "u7";
    row.firstName = "Mia";
    // An empty last name must leave no trailing space: the expected display name is plain "Mia".
    row.lastName = "";
    row.email = "mia@x.org";
    row.photoUrl = "https://p/mia";
    row.status = UserStatus::deleted;
    const SearchUser item = SearchUser::fromUser(row);
    EXPECT_TRUE(item == SearchUser("u7", "Mia", QStringLiteral("https://p/mia"), "mia@x.org", UserStatus::deleted));
}

// Each step acts on the controller; the table gives the index and the selected id after it.
struct Step {
    // Printed when a check fails, to tell which step of the table went wrong.
    const char* what;
    std::function<void(SearchPopoverController&)> act;
    int index;
    const char* selected;
};

TEST(SearchPopoverControllerTest, SelectionFollowsTheKeysAndTheResults) {
    const auto abc = users({"a", "b", "c"});
    // `abc` is passed by value at several steps, so each time the controller gets a new list
    // object that holds the same items.
    const std::vector<Step> steps = {
        {"new: nothing selected", [](auto&) {}, -1, "none"},
        {"down without items stays", [](auto& c) { c.moveSelectionDown(); }, -1, "none"},
        {"first results select the first", [&](auto& c) { c.updateItems(abc); }, 0, "a"},
        {"up at the first stays", [](auto& c) { c.moveSelectionUp(); }, 0, "a"},
        {"down", [](auto& c) { c.moveSelectionDown(); }, 1, "b"},
        {"down", [](auto& c) { c.moveSelectionDown(); }, 2, "c"},
        {"down at the last stays", [](auto& c) { c.moveSelectionDown(); }, 2, "c"},
        {"new results keep the position", [](auto& c) { c.updateItems(users({"x", "y", "z", "w"})); }, 2, "z"},
        {"shorter results come back to the last", [](auto& c) { c.updateItems(users({"p", "q"})); }, 1, "q"},
        {"empty results select nothing", [](auto& c) { c.updateItems(SearchItems{}); }, -1, "none"},
        {"results after empty select the first", [&](auto& c) { c.updateItems(abc); }, 0, "a"},
        {"down again", [](auto& c) { c.moveSelectionDown(); }, 1, "b"},
        {"cancel", [](auto& c) { c.cancel(); }, -1, "none"},
        {"results after cancel select the first", [&](auto& c) { c.updateItems(abc); }, 0, "a"},
    };
    // One controller for the whole table: reordering or removing a step changes what the later
    // ones expect.
    SearchPopoverController c;
    for (const auto& step : steps) {
        step.act(c);
        EXPECT_EQ(c.selectedIndex(), step.index) << step.what;
        EXPECT_EQ(selectedId(c), QString::fromUtf8(step.selected)) << step.what;
        // Checks the bound after every step. The cast keeps the comparison signed, so -1 < 0 holds
        // for an empty list.
        EXPECT_LT(c.selectedIndex(), static_cast<int>(c.items()->size())) << step.what;
    }
}

TEST(SearchPopoverControllerTest, NotifiesOnlyOnChanges) {
    SearchPopoverController c;
    int indexChanges = 0, itemChanges = 0;
    c.selectedIndexChanged().addListener([&] { ++indexChanges; });
    c.itemsChanged().addListener([&] { ++itemChanges; });
    // Neither key can move here: -1 is not above 0, and with no items the last index is also -1.
    c.moveSelectionUp();
    c.moveSelectionDown();
    EXPECT_EQ(indexChanges, 0);
    // Built as a shared list so that the same pointer can be passed twice; the overload taking a
    // vector would wrap it in a new list each time and notify again.
    const auto list = std::make_shared<const SearchItems>(users({"a", "b"}));
    c.updateItems(list);
    EXPECT_EQ(indexChanges, 1);
    EXPECT_EQ(itemChanges, 1);
    c.updateItems(list);  // the same list, the same position
    EXPECT_EQ(indexChanges, 1);
    EXPECT_EQ(itemChanges, 1);
    // After dispose(), cancel() still empties the list and resets the index, but the counters must
    // stay as they are.
    c.dispose();
    c.cancel();
    EXPECT_EQ(indexChanges, 1);
    EXPECT_EQ(itemChanges, 1);
}

class SearchTermAnalyticsReporterTest : public ::testing::Test {
protected:
    // Members are initialised in this order: the scope and the start time both need the clock to
    // exist already.
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    std::vector<std::pair<QString, std::int64_t>> sent;
    const std::int64_t start = clock.nowMicros();
    SearchTermAnalyticsReporter::Track track() {
        // Stores the event's text with the milliseconds elapsed since the fixture was built.
        return [this](AnalyticsEvent e) { sent.emplace_back(e.toString(), (clock.nowMicros() - start) / 1000); };
    }
};

TEST_F(SearchTermAnalyticsReporterTest, OneEventPerPauseTwoSecondsAfterTheLastChange) {
    SearchTermAnalyticsReporter reporter(QStringLiteral("all-tasks"), track());
    reporter.scheduleSearchTermChangedAnalyticsEvent();
    clock.elapse(700ms);
    reporter.scheduleSearchTermChangedAnalyticsEvent();
    // 1900 ms is still inside the quiet period, so the next call restarts the wait instead of
    // following an event.
    clock.elapse(1900ms);
    reporter.scheduleSearchTermChangedAnalyticsEvent();
    clock.elapse(1999ms);
    EXPECT_TRUE(sent.empty());
    clock.elapse(1ms);
    const QString event = QStringLiteral("AnalyticsEvent{name: Search Term Changed, properties: {\"page\":\"all-tasks\"}}");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, event);
    // 700 + 1900 + 1999 + 1 = 4600: the last change came at 2600 and the event follows 2000 later.
    EXPECT_EQ(sent[0].second, 4600);
    // A sent event doesn't use the reporter up; the next change starts a new wait.
    reporter.scheduleSearchTermChangedAnalyticsEvent();
    clock.elapse(2s);
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(SearchTermAnalyticsReporterTest, AReporterThatGoesSendsNothingPending) {
    {
        // The inner block destroys the reporter while its event is pending, before the clock
        // passes the two seconds.
        SearchTermAnalyticsReporter reporter(QStringLiteral("search"), track());
        reporter.scheduleSearchTermChangedAnalyticsEvent();
    }
    clock.elapse(5s);
    EXPECT_TRUE(sent.empty());
}

}  // namespace
}  // namespace quillane
