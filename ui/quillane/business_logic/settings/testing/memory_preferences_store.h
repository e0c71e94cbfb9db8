/*
 * Keeps preferences in a hash that tests can read and fill directly through the public `values`,
 * without passing the `failing` check. While `failing` is set, the three changing calls throw and
 * reads go on as before.
 */
#pragma once

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/analytics/preferences_store.h"

#include <QHash>

namespace quillane::testing {

// Preferences kept in memory for tests; `failing` makes every change fail as a full disk would.
class MemoryPreferencesStore final : public PreferencesStore {
public:
    std::optional<QString> getString(const QString& key) override {
        const auto it = values.constFind(key);
        return it == values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    void setString(const QString& key, const QString& value) override {
        // Thrown before the hash is touched, so the old value stays;
        // StreamingPreferences::setString() turns the exception into false and adds no changed
        // key.
        if (failing) throw kit::StateError(QStringLiteral("Could not write the preferences"));
        values.insert(key, value);
    }
    void remove(const QString& key) override {
        if (failing) throw kit::StateError(QStringLiteral("Could not write the preferences"));
        values.remove(key);
    }

    QStringList keys() override { return values.keys(); }
    void clear() override {
        if (failing) throw kit::StateError(QStringLiteral("Could not write the preferences"));
        values.clear();
    }

    QHash<QString, QString> values;
    bool failing = false;
};

}  // namespace quillane::testing
