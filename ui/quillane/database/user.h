#pragma once

#include "kit/json/json.h"
#include "kit/sql/sql_row.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/column_value.h"
#include "ui/quillane/database/companion.h"

#include <QString>

#include <cstddef>

#include <cstdint>
#include <optional>

namespace quillane {

// A user's status, stored (and sent in a row's JSON) by its index.
enum class UserStatus { pending, active, deleted };

// One row of the users table.
struct User {
    // The fields copyWith can replace, each left out by default (replaceField).
    struct Changes {
        std::optional<QString> firstName;
        std::optional<QString> lastName;
    };
    QString id;
    QString email;
    QString firstName;
    QString lastName;
    QString photoUrl;
    UserStatus status = UserStatus::active;
    std::optional<bool> serviceAccount;
    std::optional<DateTime> updatedAt;

    bool operator==(const User&) const = default;
    static User fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static User fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
    // A new row with the given fields replaced; this row stays as it was.
    User copyWith(const Changes& changes) const;
};

// One row of the teams table.
struct Team {
    QString id;
    std::optional<std::int64_t> sequenceId;
    QString name;
    QString authorId;
    std::optional<DateTime> deletedAt;
    QString avatarImageId;
    QString coverImageId;

    bool operator==(const Team&) const = default;
    static Team fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static Team fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
};

}  // namespace quillane
