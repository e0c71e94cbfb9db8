/*
 * Checks what PageSettingsWidgetHost does when one page's panel replaces another's. The scheduler
 * handed to the host only stores the work in `later`, so the test decides when notifications run,
 * and a remover takes effect only while its own panel is the current one.
 */
#include "ui/quillane/ui/home/page_settings_host.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(PageSettingsWidgetHost, TheNewestPanelStaysAndNotificationsComeAfterTheWork) {
    std::vector<std::function<void()>> later;
    PageSettingsWidgetHost host([&](std::function<void()> work) { later.push_back(std::move(work)); });
    int notified = 0;
    host.addListener([&] { ++notified; });
    QLabel a("A"), b("B");
    auto removeA = host.setPageSettingsWidget(&a);
    auto removeB = host.setPageSettingsWidget(&b);  // B registers before A is disposed
    EXPECT_EQ(notified, 0) << "never during the registering page's creation";
    // The exchange empties `later` before the loop, so work that schedules more cannot grow the
    // vector being walked.
    for (auto& work : std::exchange(later, {})) work();
    EXPECT_EQ(notified, 2) << "one notification per registration";
    EXPECT_EQ(host.pageSettingsWidget(), &b);
    removeA();
    EXPECT_EQ(host.pageSettingsWidget(), &b) << "the older page's remover leaves the newer panel";
    EXPECT_TRUE(later.empty());
    removeB();
    EXPECT_EQ(host.pageSettingsWidget(), nullptr);
    for (auto& work : std::exchange(later, {})) work();
    EXPECT_EQ(notified, 3);
    // Two registrations make 2; the removals do not count.
    EXPECT_EQ(host.generation(), 2);
    host.dispose();
}

}  // namespace
}  // namespace quillane
