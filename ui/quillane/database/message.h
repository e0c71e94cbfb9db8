#pragma once

#include "kit/json/json.h"
#include "kit/sql/sql_row.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/column_value.h"
#include "ui/quillane/database/companion.h"
#include "ui/quillane/database/integration.h"
#include "ui/quillane/database/message_type.h"

#include <QString>

#include <cstddef>

#include <optional>

namespace quillane {

// The row's symbols live in an inline namespace of their own, and code names it Message as
// ever: another quillane::Message of the program would be refused by the compiler in a unit that
// sees both, instead of being mixed with this one at link time.
inline namespace rows {

// One chat message of a task. Its JSON keys are the field names ("taskId").
struct Message {
    // The fields copyWith can replace, each left out by default (replaceField).
    struct Changes {
        std::optional<QString> content;
        ColumnValue<bool> read;
        ColumnValue<QString> dismissChoice;
    };
    QString uuid;
    QString taskId;
    QString authorId;
    bool isAuthorCurrentUser = false;
    DateTime createdAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0);
    std::optional<DateTime> updatedAt;
    QString content;
    std::optional<bool> read;
    MessageType messageType = MessageType::text;
    std::optional<QString> attachmentId;
    std::optional<QString> dismissChoice;

    bool operator==(const Message&) const = default;
    static Message fromRow(const kit::SqlRow& row, const QString& prefix = {});
    Companion::ColumnValues toColumns() const;
    kit::Json toJson() const;
    static Message fromJson(const kit::Json& json);
    // "Row(field: value, ...)" in field order.
    QString toString() const;
    // Agrees with ==.
    std::size_t hashCode() const;
    // A new row with the given fields replaced; this row stays as it was.
    Message copyWith(const Changes& changes) const;
};

}  // namespace rows

}  // namespace quillane
