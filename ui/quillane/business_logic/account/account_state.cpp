/*
 * Compares account states and converts them to and from the JSON text form kept in the
 * preferences, and to a readable text. The nested settings are handed to AccountSettings for both
 * directions. Absent values are written as null and read back as absent, so no known settings stay
 * distinct from default ones. The dismissed banner ids are held as a list but treated as a set
 * when read and compared.
 */
#include "ui/quillane/business_logic/account/account_state.h"

#include "kit/async/exception.h"

#include <QSet>

#include <cmath>

namespace quillane {

namespace {

// Throws with the whole state as text, whichever key was wrong; it never returns, so the code
// after a check can use the value directly.
[[noreturn]] void badState(const kit::Json& json, const char* problem) {
    throw kit::FormatException(QStringLiteral("Invalid account state: ") + QString::fromLatin1(problem), kit::dumpJsonText(json));
}

// Order and repeats do not count: [a, b] equals [b, a]. Absent and empty differ, though, since
// absent means that no banner was ever dismissed.
bool sameSet(const std::optional<QStringList>& a, const std::optional<QStringList>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return QSet<QString>(a->begin(), a->end()) == QSet<QString>(b->begin(), b->end());
}

}  // namespace

bool operator==(const AccountState& a, const AccountState& b) {
    // Any new field must be added here by hand, or two states that differ only in it would count
    // as equal and a watcher that skips equal states would miss the change.
    return a.sequenceId == b.sequenceId && a.accountId == b.accountId && a.accountSettings == b.accountSettings &&
           sameSet(a.dismissedBannerIds, b.dismissedBannerIds) && a.initialSyncDone == b.initialSyncDone;
}

kit::Json AccountState::toJson() const {
    kit::Json json = kit::Json::object();
    json["sequenceId"] = sequenceId;
    json["accountId"] = accountId ? kit::Json(*accountId) : kit::Json(nullptr);
    json["accountSettings"] = accountSettings ? accountSettings->toJson() : kit::Json(nullptr);
    if (dismissedBannerIds) {
        kit::Json ids = kit::Json::array();
        for (const QString& id : *dismissedBannerIds) ids.push_back(id);
        json["dismissedBannerIds"] = std::move(ids);
    } else {
        json["dismissedBannerIds"] = nullptr;
    }
    json["initialSyncDone"] = initialSyncDone;
    return json;
}

AccountState AccountState::fromJson(const kit::Json& json) {
    if (!json.is_object()) badState(json, "not an object");
    AccountState state;
    const auto sequence = json.find("sequenceId");
    // The one key that must be present; the others may be missing or null.
    if (sequence == json.end() || !sequence->is_number()) badState(json, "sequenceId");
    if (sequence->is_number_float()) {
        const double value = sequence->get<double>();
        if (!std::isfinite(value)) badState(json, "sequenceId");
        // A number written with a fraction loses it towards zero: 7.9 gives 7 and -7.9 gives -7.
        // Infinity and NaN are refused before, as they have no integer value to cast to.
        state.sequenceId = static_cast<std::int64_t>(std::trunc(value));
    } else {
        state.sequenceId = sequence->get<std::int64_t>();
    }
    if (const auto id = json.find("accountId"); id != json.end() && !id->is_null()) {
        if (!id->is_string()) badState(json, "accountId");
        state.accountId = QString::fromStdString(id->get<std::string>());
    }
    if (const auto settings = json.find("accountSettings"); settings != json.end() && !settings->is_null()) {
        // Malformed settings fail the whole state, with the exception that AccountSettings raises.
        state.accountSettings = AccountSettings::fromJson(*settings);
    }
    if (const auto banners = json.find("dismissedBannerIds"); banners != json.end() && !banners->is_null()) {
        if (!banners->is_array()) badState(json, "dismissedBannerIds");
        QStringList ids;
        for (const auto& id : *banners) {
            if (!id.is_string()) badState(json, "dismissedBannerIds");
            const QString text = QString::fromStdString(id.get<std::string>());
            // Repeats are dropped and the first position is kept: ["a", "b", "a"] gives a, b.
            if (!ids.contains(text)) ids.push_back(text);
        }
        // Set even when the array was empty, so [] stays an empty list and does not turn into
        // absent.
        state.dismissedBannerIds = std::move(ids);
    }
    // Missing or null keeps the value the new state started with.
    if (const auto done = json.find("initialSyncDone"); done != json.end() && !done->is_null()) {
        if (!done->is_boolean()) badState(json, "initialSyncDone");
        state.initialSyncDone = done->get<bool>();
    }
    return state;
}

QString AccountState::toString() const {
    // Banner ids appear in braces, so an empty list shows as {} and an absent one as null.
    return QStringLiteral("AccountState(sequenceId: %1, accountId: %2, accountSettings: %3, dismissedBannerIds: %4, initialSyncDone: %5)")
        .arg(QString::number(sequenceId), accountId.value_or(QStringLiteral("null")),
             accountSettings ? accountSettings->toString() : QStringLiteral("null"),
             dismissedBannerIds ? QStringLiteral("{") + dismissedBannerIds->join(QStringLiteral(", ")) + QStringLiteral("}")
                                : QStringLiteral("null"),
             initialSyncDone ? QStringLiteral("true") : QStringLiteral("false"));
}

}  // namespace quillane
