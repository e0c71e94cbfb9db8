/*
 * Holds the app, device and operating system facts that go along with an analytics event, as plain
 * values that can be compared, hashed and printed. AnalyticsContext nests the other three as
 * optionals, so a whole group can be absent, which differs from a present group with no field set.
 * Equality is defaulted and picks up a new member by itself, whereas toString and qHash list their
 * fields by hand and must be extended with it.
 */
#pragma once

#include "kit/json/json.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace quillane {

// The small context every analytics event travels with. Fields the program does not set stay
// absent. Text forms list every field as "name: value" in declaration order ("null" when absent).

struct AnalyticsApp {
    std::optional<QString> build;
    std::optional<QString> name;
    // The underscore avoids the C++ keyword; the text form calls the field "namespace".
    std::optional<QString> namespace_;
    std::optional<QString> version;

    QString toString() const;
    friend bool operator==(const AnalyticsApp&, const AnalyticsApp&) = default;
};

struct AnalyticsDevice {
    std::optional<bool> adTrackingEnabled;
    std::optional<QString> advertisingId;
    std::optional<QString> id;
    std::optional<QString> manufacturer;
    std::optional<QString> model;
    std::optional<QString> name;
    std::optional<QString> token;
    std::optional<QString> type;
    std::optional<QString> version;

    QString toString() const;
    friend bool operator==(const AnalyticsDevice&, const AnalyticsDevice&) = default;
};

struct AnalyticsOperatingSystem {
    std::optional<QString> name;
    std::optional<QString> version;

    QString toString() const;
    friend bool operator==(const AnalyticsOperatingSystem&, const AnalyticsOperatingSystem&) = default;
};

struct AnalyticsContext {
    std::optional<AnalyticsApp> app;
    std::optional<AnalyticsDevice> device;
    std::optional<AnalyticsOperatingSystem> os;
    std::optional<QString> userAgent;
    std::optional<kit::Json> userAgentData;

    QString toString() const;
    friend bool operator==(const AnalyticsContext&, const AnalyticsContext&) = default;
};

std::size_t qHash(const AnalyticsApp& value, std::size_t seed = 0) noexcept;
std::size_t qHash(const AnalyticsDevice& value, std::size_t seed = 0) noexcept;
std::size_t qHash(const AnalyticsOperatingSystem& value, std::size_t seed = 0) noexcept;
std::size_t qHash(const AnalyticsContext& value, std::size_t seed = 0) noexcept;

}  // namespace quillane

// Lets the standard unordered containers use a context as a key. It stands outside the quillane
// namespace because a specialization of std::hash can't be declared inside it.
template <>
struct std::hash<quillane::AnalyticsContext> {
    std::size_t operator()(const quillane::AnalyticsContext& value) const noexcept { return quillane::qHash(value); }
};
