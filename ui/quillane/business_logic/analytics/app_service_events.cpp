/*
 * Builds the named events for widgets, banners, quick create, shortcuts and the cover image. The
 * functions keep no state and send nothing; they return an event for the caller to track.
 * Properties take one of three shapes: an object with one entry, an empty object, or none at all.
 */
#include "ui/quillane/business_logic/analytics/app_service_events.h"

namespace quillane {

namespace {

AnalyticsEvent withKind(const char* name, const std::optional<QString>& kind) {
    // Starts as an object so that a missing kind leaves {} and not null. Such an event is not
    // equal to one with the same name and absent properties.
    kit::Json properties = kit::Json::object();
    if (kind) properties["widget_kind"] = kind->toStdString();
    return AnalyticsEvent{QString::fromLatin1(name), std::move(properties)};
}

AnalyticsEvent withBanner(const char* name, const QString& bannerId) {
    return AnalyticsEvent{QString::fromLatin1(name), kit::Json{{"banner_id", bannerId.toStdString()}}};
}

}  // namespace

AnalyticsEvent HomeWidgetsAnalyticsEvents::appOpened(const std::optional<QString>& kind) { return withKind("Widget app opened", kind); }
AnalyticsEvent HomeWidgetsAnalyticsEvents::createTaskIntent(const std::optional<QString>& kind) {
    return withKind("Widget create task intent", kind);
}
AnalyticsEvent BannerAnalyticsEvent::bannerActionLaunched(const QString& bannerId) { return withBanner("Banner Action Launched", bannerId); }
AnalyticsEvent BannerAnalyticsEvent::bannerDismissed(const QString& bannerId) { return withBanner("Banner Dismissed", bannerId); }
AnalyticsEvent QuickCreateAnalyticsEvent::opened() {
    // The flag is fixed, so this event stands for an opening without the shortcut.
    return AnalyticsEvent{QStringLiteral("Quick create opened"), kit::Json{{"opened_using_shortcut", false}}};
}
AnalyticsEvent ShortcutUsedAnalyticsEvent::create(const QString& action) {
    // The action goes out exactly as passed; kTaskInputFocused is a ready label for it.
    return AnalyticsEvent{kName, kit::Json{{"action", action.toStdString()}}};
}
// These two carry their whole meaning in the name, so the properties are absent, not empty.
AnalyticsEvent CoverImageAnalyticsEvents::hide() { return AnalyticsEvent{QStringLiteral("Hide cover image"), std::nullopt}; }
AnalyticsEvent CoverImageAnalyticsEvents::show() { return AnalyticsEvent{QStringLiteral("Show cover image"), std::nullopt}; }

}  // namespace quillane
