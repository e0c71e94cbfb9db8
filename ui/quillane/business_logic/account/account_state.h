#pragma once

#include "kit/json/json.h"
#include "ui/quillane/business_logic/account/account_settings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace quillane {

// The signed-in account's local state, kept whole under the preferences key "account".
struct AccountState {
    // The account aggregate's sequence number as last applied here; 0 before any.
    std::int64_t sequenceId = 0;
    // Absent before sign-in and after clearing.
    std::optional<QString> accountId;
    // Absent until the first settings arrive or are changed here.
    std::optional<AccountSettings> accountSettings;
    // The dismissed banners, a set in insertion order; absent until the first is stored.
    std::optional<QStringList> dismissedBannerIds;
    bool initialSyncDone = false;

    // Every field equal; the banner ids compare as sets.
    friend bool operator==(const AccountState& a, const AccountState& b);

    // {"sequenceId", "accountId", "accountSettings", "dismissedBannerIds", "initialSyncDone"},
    // every key written, absent values as null.
    kit::Json toJson() const;
    // "sequenceId" is required (any number, truncated); the others may be missing or null; other
    // keys are ignored. Fails with kit::FormatException otherwise.
    static AccountState fromJson(const kit::Json& json);
    QString toString() const;
};

}  // namespace quillane
