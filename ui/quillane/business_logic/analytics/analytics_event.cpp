/*
 * Compares analytics events by content, prints them and builds the search-term event. Event
 * equality checks the names first and leaves the properties to the recursive JSON comparison.
 */
#include "ui/quillane/business_logic/analytics/analytics_event.h"

namespace quillane {

bool jsonEqualIgnoringKeyOrder(const kit::Json& a, const kit::Json& b) {
    // Numbers come before the type check because signed and unsigned integers can be distinct JSON
    // types: 1 equals 1 in either form, but 1 and 1.0 differ.
    if (a.is_number() && b.is_number()) return a.is_number_float() == b.is_number_float() && a == b;
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        // With equal sizes and unique keys, finding each key of a in b is enough; b can't hold an
        // extra one.
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !jsonEqualIgnoringKeyOrder(it.value(), *other)) return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!jsonEqualIgnoringKeyOrder(a[i], b[i])) return false;
        }
        return true;
    }
    return a == b;
}

bool operator==(const AnalyticsEvent& a, const AnalyticsEvent& b) {
    // Absent properties differ from an empty object. Past this line both sides have properties or
    // neither has.
    if (a.name != b.name || a.properties.has_value() != b.properties.has_value()) return false;
    return !a.properties || jsonEqualIgnoringKeyOrder(*a.properties, *b.properties);
}

QString AnalyticsEvent::toString() const {
    // Both values go into one arg call, so a "%2" inside the event's name is not taken for a
    // placeholder.
    return QStringLiteral("AnalyticsEvent{name: %1, properties: %2}")
        .arg(name, properties ? kit::dumpJsonText(*properties) : QStringLiteral("null"));
}

AnalyticsEvent SearchTermChangedAnalyticsEvent::forPage(const QString& page) {
    return AnalyticsEvent{kName, kit::Json{{"page", page.toStdString()}}};
}

}  // namespace quillane
