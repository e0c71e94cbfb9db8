/*
 * Checks which widgets a page stack view builds, keeps and hands over while a router moves. The
 * factories count the pages made, so a reused widget shows as a count that does not grow.
 */
#include "kit/router/widget/page_stack_view.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace kit::router {
namespace {

RouteMap stackTable() {
    auto relative = std::make_shared<RouteMap>();
    relative->add("inbox", [](const RouteData&) { return Page{"inbox", {}, {}, {}}; });
    relative->add("tasks/:taskId", [](const RouteData&) { return Page{"task", {}, {}, {}}; });
    RouteMap root;
    root.add("/", [](const RouteData&) { return Page{"root", {}, {}, QString("inbox")}; })
        .add("/*", [relative](const RouteData&) { return NestedMap{relative}; });
    return root;
}

TEST(PageStackView, KeepsTheViewOfAPageWhileItsNameStays) {
    Router router(stackTable());
    int made = 0;
    // The stack starts as the root and "/inbox" and the view has one entry, so with 1 here the
    // root page gets no widget.
    PageStackView view(router, 1, [&](const Page& page, QWidget* parent) {
        ++made;
        return new QLabel(page.name, parent);
    });
    view.resize(300, 200);
    ASSERT_EQ(view.entries().size(), 1u);
    QPointer<QWidget> inbox = view.entries()[0].widget;

    // Joined to the current "/inbox" this is "/inbox/tasks/T", so the inbox page stays in the
    // stack below the task and keeps its name.
    router.push("tasks/T");
    ASSERT_EQ(view.entries().size(), 2u);
    EXPECT_EQ(view.entries()[0].widget, inbox);
    EXPECT_EQ(made, 2);
    // isVisibleTo() asks relative to the view, as the view itself is never shown.
    EXPECT_TRUE(view.entries()[1].widget->isVisibleTo(&view));
    EXPECT_FALSE(inbox->isVisibleTo(&view));
    EXPECT_EQ(view.entries()[1].widget->size(), QSize(300, 200));

    QPointer<QWidget> task = view.entries()[1].widget;
    std::vector<QWidget*> removed;
    view.setPresenter([&](const std::vector<PageStackView::Entry>&, std::vector<QWidget*> gone) {
        removed.insert(removed.end(), gone.begin(), gone.end());
    });
    router.back();
    EXPECT_EQ(removed, std::vector<QWidget*>{task.data()});
    EXPECT_EQ(view.entries().size(), 1u);
    EXPECT_EQ(made, 2);
    // The presenter only noted the widget, so the test deletes it; the QPointer gives null had it
    // gone already.
    delete task.data();
}

// A view that stopped following keeps what it shows and makes no page for later routes.
TEST(PageStackView, AViewThatStoppedFollowingMakesNoMorePages) {
    Router router(stackTable());
    int made = 0;
    PageStackView view(router, 1, [&](const Page& page, QWidget* parent) {
        ++made;
        return new QLabel(page.name, parent);
    });
    ASSERT_EQ(view.entries().size(), 1u);
    QPointer<QWidget> inbox = view.entries()[0].widget;
    EXPECT_TRUE(view.isFollowing());
    view.stopFollowing();
    EXPECT_FALSE(view.isFollowing());
    router.push("tasks/T");
    EXPECT_EQ(made, 1);
    ASSERT_EQ(view.entries().size(), 1u);
    EXPECT_EQ(view.entries()[0].widget, inbox) << "what it showed stays";
    // Stopping a second time must do no harm.
    view.stopFollowing();
}

}  // namespace
}  // namespace kit::router
