/*
 * Turns stored feed rows into the values shown on screen. Building a model and copying it both
 * remove repeated sibling ids, so the list keeps the first of each id whichever way it was set.
 */
#include "ui/quillane/business_logic/updates/update_model.h"

namespace quillane {

namespace {

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

zyn::UtcDateTime utcOf(const DateTime& time) {
    if (const auto* utc = std::get_if<zyn::UtcDateTime>(&time)) return *utc;
    // DateTime holds one of two alternatives; what is not UTC must be local here, or std::get
    // throws.
    return std::get<zyn::LocalDateTime>(time).toUtcDateTime();
}

UpdateModel UpdateModel::fromUpdate(const Update& row, QStringList siblingIds) {
    siblingIds.removeDuplicates();
    // A null flag in the row counts as false, so a row never marked shows as unread with its quick
    // action open.
    return UpdateModel{row.id, row.type, row.read.value_or(false), std::move(siblingIds), utcOf(row.timestamp), row.quickActionDone.value_or(false)};
}

UpdateModel UpdateModel::copyWith(std::optional<QStringList> pastSiblingIds, std::optional<zyn::UtcDateTime> time) const {
    UpdateModel copy = *this;
    // No value keeps the present siblings, while an empty list clears them.
    if (pastSiblingIds) {
        copy.siblingIds = std::move(*pastSiblingIds);
        copy.siblingIds.removeDuplicates();
    }
    if (time) copy.timestamp = *time;
    return copy;
}

QString UpdateModel::toString() const {
    // One arg() call fills all the places in a single pass, so a "%2" inside an id stays as it is.
    return QStringLiteral("UpdateModel{id: %1, type: %2, read: %3, quickActionDone: %4, siblingIds: {%5}, timestamp: %6}")
        .arg(id, type.toString(), boolText(read), boolText(quickActionDone), siblingIds.join(QStringLiteral(", ")),
             timestamp.toIso8601String());
}

}  // namespace quillane
