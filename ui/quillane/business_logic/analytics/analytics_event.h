#pragma once

#include "kit/json/json.h"

#include <QString>

#include <optional>

namespace quillane {

// One product-analytics event: a name and an optional string-keyed map of properties. Two events
// are equal when their names are and their maps hold the same entries, in whatever order.
struct AnalyticsEvent {
    QString name;
    std::optional<kit::Json> properties;  // a JSON object when present

    // "AnalyticsEvent{name: <name>, properties: <properties as JSON, or null>}"
    QString toString() const;
    friend bool operator==(const AnalyticsEvent& a, const AnalyticsEvent& b);
};

// The page a search term was typed on.
struct SearchTermChangedAnalyticsEvent {
    static inline const QString kName = QStringLiteral("Search Term Changed");
    static AnalyticsEvent forPage(const QString& page);
};

// Tracked once per run by the server engine.
struct AppOpenedAnalyticsEvent {
    static inline const QString kName = QStringLiteral("App Opened");
    static AnalyticsEvent create() { return AnalyticsEvent{kName, std::nullopt}; }
};

// Deep equality of JSON values where objects compare as sets of entries (key order ignored) and
// arrays element by element; integers and reals stay apart as the JSON keeps them.
bool jsonEqualIgnoringKeyOrder(const kit::Json& a, const kit::Json& b);

}  // namespace quillane
