#pragma once

#include "ui/quillane/database/update.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillane {

// A stored time as UTC (a time stored without zone is taken as local).
zyn::UtcDateTime utcOf(const DateTime& time);

// One feed entry as the screens show it: a stored entry with the ids of the older entries about
// the same thing that it stands for (`siblingIds`, in the order they were met, no repeats).
struct UpdateModel {
    QString id;
    UpdateType type;
    bool read = false;
    QStringList siblingIds;
    zyn::UtcDateTime timestamp;
    bool quickActionDone = false;

    static UpdateModel fromUpdate(const Update& row, QStringList siblingIds = {});
    // Replaces the sibling ids and the time where given.
    UpdateModel copyWith(std::optional<QStringList> pastSiblingIds, std::optional<zyn::UtcDateTime> timestamp = std::nullopt) const;
    // "UpdateModel{id: ..., type: ..., read: ..., quickActionDone: ..., siblingIds: ..., timestamp: ...}"
    QString toString() const;

    friend bool operator==(const UpdateModel&, const UpdateModel&) = default;
};

}  // namespace quillane
