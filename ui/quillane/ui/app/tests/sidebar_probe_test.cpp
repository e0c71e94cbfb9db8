// The sidebar probe's answer tells what the column shows, also in the moment after a rebuild
// while the rows it replaced still wait, hidden, for the event loop to delete them.
#include "ui/quillane/ui/app/sidebar_probe.h"

#include "kit/router/router.h"
#include "ui/quillane/ui/app/routes/routes.h"
#include "ui/quillane/ui/sidebar/testing/sidebar_fixture.h"
#include "ui/quillane/ui/sidebar/widgets/sidebar_page.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace quillane::testing {
namespace {

struct SidebarProbeTest : ::testing::Test, SidebarFixture {
    kit::router::Router router{routesBuilder({})};
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    SidebarPageContainer* container = nullptr;

    void show() {
        container = new SidebarPageContainer(model, {&router, nullptr, nullptr}, {}, window.get());
        container->setGeometry(0, 0, 260, 700);
        window->resize(260, 700);
        window->show();
        drain();
    }
    qsizetype recentHeaders() const { return container->findChildren<QWidget*>(QStringLiteral("sidebarRecentHeader")).size(); }
};

TEST_F(SidebarProbeTest, TheAnswerRightAfterARebuildReadsTheNewRowsNotThoseLeftToBeDeleted) {
    start();
    setGroups({{Id::topItems(), {page(SidebarPageType::inbox)}}, {Id::lastViewed(), {doc("A")}}, {Id::standaloneList(), {doc("B")}}});
    feed(chains({{"A"}, {"B"}}), {row("A", "Alpha"), row("B", "Beta")});
    show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const kit::Json settled = describeSidebar(*container);
    ASSERT_TRUE(settled.value("recent", false)) << settled.dump();
    ASSERT_NE(settled.value("header", std::string()), "") << "the lists' header shows its title: " << settled.dump();
    ASSERT_EQ(recentHeaders(), 1);

    // A touch menu's hold on the rows ends: the column is built again. Only the posted rebuild
    // runs, not the deletion of the rows it replaced (as when the probe's command comes in between).
    container->page()->holdRows();
    container->page()->releaseRows();
    QCoreApplication::sendPostedEvents(nullptr, 0);
    ASSERT_EQ(recentHeaders(), 2) << "the replaced Recent header still waits for its deletion";

    const kit::Json between = describeSidebar(*container);
    EXPECT_TRUE(between.value("recent", false)) << "Recent shows: " << between.dump();
    EXPECT_EQ(between["header"], settled["header"]) << between.dump();
    EXPECT_EQ(between["headerControls"], settled["headerControls"]) << between.dump();
    EXPECT_EQ(between["sections"], settled["sections"]) << between.dump();

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    drain();
    ASSERT_EQ(recentHeaders(), 1);
    const kit::Json after = describeSidebar(*container);
    EXPECT_EQ(between["recent"], after["recent"]);
    EXPECT_EQ(between["header"], after["header"]);
    EXPECT_EQ(between["rows"].size(), after["rows"].size()) << between.dump() << "\n" << after.dump();
}

}  // namespace
}  // namespace quillane::testing
