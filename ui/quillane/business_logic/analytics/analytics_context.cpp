/*
 * Gives the analytics context types their text forms and hashes. Both work field by field through
 * overload sets, text() for printing and hashOf() for hashing, with a template in each set that
 * forwards to the nested type's own toString or qHash. So AnalyticsContext prints and hashes its
 * app, device and operating system through the same code that serves them alone. An absent field
 * takes part too, as "null" in the text and as -1 in the hash.
 */
#include "ui/quillane/business_logic/analytics/analytics_context.h"

#include <QHashFunctions>
#include <QStringList>

namespace quillane {

namespace {

// The text() overloads have to stay above Form: its field() template finds them by ordinary
// lookup, which sees just what is declared before it.
QString text(const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); }
QString text(const std::optional<bool>& value) {
    return value ? (*value ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null");
}
QString text(const std::optional<kit::Json>& value) { return value ? kit::dumpJsonText(*value) : QStringLiteral("null"); }
template <class T>
QString text(const std::optional<T>& value) {
    // Reached for the nested context types; the plain overloads above win for strings, flags and
    // JSON because a non-template is preferred on an equal match.
    return value ? value->toString() : QStringLiteral("null");
}

// "<type>{a: x, b: y}"
class Form {
public:
    explicit Form(QString type) : type_(std::move(type)) {}
    template <class V>
    Form& field(const char* name, const V& value) {
        // A name of "x" with no version becomes "AnalyticsOperatingSystem{name: x, version:
        // null}". Values are not quoted, so a stored text "null" looks the same as an absent one.
        parts_ << QString::fromLatin1(name) + QStringLiteral(": ") + text(value);
        return *this;
    }
    QString str() const { return type_ + QLatin1Char('{') + parts_.join(QStringLiteral(", ")) + QLatin1Char('}'); }

private:
    QString type_;
    QStringList parts_;
};

std::size_t hashOf(const std::optional<QString>& v, std::size_t seed) { return v ? ::qHash(*v, seed) : ::qHash(-1, seed); }
// The flag is hashed as 0 or 1 and absence as -1, which keeps "not set" a different input from
// "false".
std::size_t hashOf(const std::optional<bool>& v, std::size_t seed) { return v ? ::qHash(int(*v), seed) : ::qHash(-1, seed); }
std::size_t hashOf(const std::optional<kit::Json>& v, std::size_t seed) {
    return v ? ::qHash(QByteArray::fromStdString(kit::dumpJson(*v)), seed) : ::qHash(-1, seed);
}
template <class T>
std::size_t hashOf(const std::optional<T>& v, std::size_t seed) {
    return v ? qHash(*v, seed) : ::qHash(-1, seed);
}
template <class... Fields>
std::size_t combine(std::size_t seed, const Fields&... fields) {
    // Each step reads the previous h twice, as the seed of the field's hash and multiplied by 31,
    // so the order of the fields matters. From seed 0 the first step gives hashOf(first, 0) ^ 0,
    // and the second seeds its hash with that result. The multiplication may overflow; unsigned
    // arithmetic wraps.
    std::size_t h = seed;
    ((h = hashOf(fields, h) ^ (h * 31)), ...);
    return h;
}

}  // namespace

QString AnalyticsApp::toString() const {
    return Form(QStringLiteral("AnalyticsApp")).field("build", build).field("name", name).field("namespace", namespace_)
        .field("version", version).str();
}

QString AnalyticsDevice::toString() const {
    return Form(QStringLiteral("AnalyticsDevice"))
        .field("adTrackingEnabled", adTrackingEnabled).field("advertisingId", advertisingId).field("id", id)
        .field("manufacturer", manufacturer).field("model", model).field("name", name).field("token", token)
        .field("type", type).field("version", version).str();
}

QString AnalyticsOperatingSystem::toString() const {
    return Form(QStringLiteral("AnalyticsOperatingSystem")).field("name", name).field("version", version).str();
}

QString AnalyticsContext::toString() const {
    return Form(QStringLiteral("AnalyticsContext")).field("app", app).field("device", device).field("os", os)
        .field("userAgent", userAgent).field("userAgentData", userAgentData).str();
}

std::size_t qHash(const AnalyticsApp& v, std::size_t seed) noexcept {
    return combine(seed, v.build, v.name, v.namespace_, v.version);
}
std::size_t qHash(const AnalyticsDevice& v, std::size_t seed) noexcept {
    return combine(seed, v.adTrackingEnabled, v.advertisingId, v.id, v.manufacturer, v.model, v.name, v.token, v.type, v.version);
}
std::size_t qHash(const AnalyticsOperatingSystem& v, std::size_t seed) noexcept { return combine(seed, v.name, v.version); }
std::size_t qHash(const AnalyticsContext& v, std::size_t seed) noexcept {
    return combine(seed, v.app, v.device, v.os, v.userAgent, v.userAgentData);
}

}  // namespace quillane
