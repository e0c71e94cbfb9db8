#pragma once

// The analytics events of the home widgets, the educational banners, the quick-create dialog,
// the keyboard shortcuts and the cover-image setting. Each call builds a new event.
#include "ui/quillane/business_logic/analytics/analytics_event.h"

#include <optional>

namespace quillane {

struct HomeWidgetsAnalyticsEvents {
    // "Widget app opened" {"widget_kind": kind}; without a kind, no properties.
    static AnalyticsEvent appOpened(const std::optional<QString>& kind);
    // "Widget create task intent", likewise.
    static AnalyticsEvent createTaskIntent(const std::optional<QString>& kind);
};

struct BannerAnalyticsEvent {
    static AnalyticsEvent bannerActionLaunched(const QString& bannerId);
    static AnalyticsEvent bannerDismissed(const QString& bannerId);
};

struct QuickCreateAnalyticsEvent {
    // "Quick create opened" {"opened_using_shortcut": false}
    static AnalyticsEvent opened();
};

// "Shortcut Used" {"action": <label>}.
struct ShortcutUsedAnalyticsEvent {
    static inline const QString kName = QStringLiteral("Shortcut Used");
    static inline const QString kTaskInputFocused = QStringLiteral("Task Input Focused");
    static AnalyticsEvent create(const QString& action);
};

struct CoverImageAnalyticsEvents {
    static AnalyticsEvent hide();  // "Hide cover image"
    static AnalyticsEvent show();  // "Show cover image"
};

}  // namespace quillane
