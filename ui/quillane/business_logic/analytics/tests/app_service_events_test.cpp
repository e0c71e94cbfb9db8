/*
 * Pins the names and properties of several groups of app events by comparing each event's text
 * form with the expected one.
 */
#include "ui/quillane/business_logic/analytics/app_service_events.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(AppServiceEventsTest, NamesAndPropertiesAsSent) {
    // Each text covers name and properties together. A missing widget kind yields an empty object,
    // printed as {}, while the cover image events have no properties at all and print null, so a
    // change from one form to the other fails here. opened() without an argument reports that no
    // shortcut was used.
    const std::vector<std::pair<AnalyticsEvent, const char*>> cases{
        {HomeWidgetsAnalyticsEvents::appOpened(QStringLiteral("tasks")), R"(AnalyticsEvent{name: Widget app opened, properties: {"widget_kind":"tasks"}})"},
        {HomeWidgetsAnalyticsEvents::appOpened(std::nullopt), R"(AnalyticsEvent{name: Widget app opened, properties: {}})"},
        {HomeWidgetsAnalyticsEvents::createTaskIntent(QStringLiteral("tasks")),
         R"(AnalyticsEvent{name: Widget create task intent, properties: {"widget_kind":"tasks"}})"},
        {BannerAnalyticsEvent::bannerDismissed(QStringLiteral("b1")), R"(AnalyticsEvent{name: Banner Dismissed, properties: {"banner_id":"b1"}})"},
        {BannerAnalyticsEvent::bannerActionLaunched(QStringLiteral("b1")),
         R"(AnalyticsEvent{name: Banner Action Launched, properties: {"banner_id":"b1"}})"},
        {QuickCreateAnalyticsEvent::opened(), R"(AnalyticsEvent{name: Quick create opened, properties: {"opened_using_shortcut":false}})"},
        {ShortcutUsedAnalyticsEvent::create(ShortcutUsedAnalyticsEvent::kTaskInputFocused),
         R"(AnalyticsEvent{name: Shortcut Used, properties: {"action":"Task Input Focused"}})"},
        {CoverImageAnalyticsEvents::hide(), "AnalyticsEvent{name: Hide cover image, properties: null}"},
        {CoverImageAnalyticsEvents::show(), "AnalyticsEvent{name: Show cover image, properties: null}"},
    };
    // EXPECT lets the loop go on, so one wrong row does not hide those after it.
    for (const auto& [event, text] : cases) EXPECT_EQ(event.toString(), QString::fromUtf8(text));
}

}  // namespace
}  // namespace quillane
