#pragma once

#include "ui/zyn_utils/utc_date_time.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace quillane {

// The device this installation registers with the account.
struct AccountDevice {
    // The push device token; absent when the platform gives none.
    std::optional<QString> deviceId;
    zyn::UtcDateTime lastUsed{1970};
    // The operating system's name as the backend knows it ("macos").
    QString platform;

    friend bool operator==(const AccountDevice&, const AccountDevice&) = default;
    // The three fields' hashes combined by exclusive or.
    std::size_t hash() const;
    // "AccountDevice{deviceId: <id>, lastUsed: <time>, platform: <name>}".
    QString toString() const;
};

}  // namespace quillane
