/*
 * Turns feed events into JSON, text and hashes and back from JSON, and makes changed copies. The
 * case of an event is the position of its variant alternative, and one table of names links that
 * position to the runtimeType tag in both directions. A created event is the special case
 * throughout: it alone carries a type, and reading or copying it keeps its sequence id and
 * timestamp present.
 */
#include "ui/quillane/business_logic/updates/update_event.h"

#include "kit/json/json_union.h"
#include "ui/quillane/business_logic/event_sourcing/event_json_fields.h"

#include <QHashFunctions>

#include <array>
#include <string_view>

namespace quillane {

namespace {

constexpr std::string_view kClassName = "UpdateEvent";
// Must follow the order of the alternatives in Case, since caseName indexes it with event_.index()
// and the switch in fromJson uses the same positions. For example, "read" is at 2 in both.
// Renaming an entry makes JSON already stored under the old name unreadable.
constexpr std::array<std::string_view, 5> kCaseNames = {"sequenceIdChanged", "created", "read", "unread", "deletedPermanently"};

std::optional<zyn::UtcDateTime> timestampOf(const kit::Json& json) { return event_json::optionalTimestamp(kClassName, json); }

}  // namespace

UpdateEvent::UpdateEvent(Case event, QString id, std::optional<std::int64_t> sequenceId, std::optional<zyn::UtcDateTime> timestamp,
                         std::optional<QString> origin)
    : id_(std::move(id)), origin_(std::move(origin)), sequenceId_(sequenceId), timestamp_(std::move(timestamp)), event_(std::move(event)) {}

QString UpdateEvent::caseName() const {
    const std::string_view name = kCaseNames[event_.index()];
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

UpdateEvent UpdateEvent::copyWith(const Changes& changes) const {
    UpdateEvent copy = *this;
    const bool created = std::holds_alternative<Created>(event_);
    if (changes.id) copy.id_ = *changes.id;
    if (changes.origin) copy.origin_ = *changes.origin;
    // The outer optional says whether to change the field, the inner one holds the new value.
    // Clearing the number of a Read that has 4 leaves it empty, but a Created with 4 keeps 4.
    if (changes.sequenceId && (*changes.sequenceId || !created)) copy.sequenceId_ = *changes.sequenceId;
    if (changes.timestamp && (*changes.timestamp || !created)) copy.timestamp_ = *changes.timestamp;
    // A new type given for any other case is ignored without an error.
    if (changes.type && created) copy.event_ = Created{*changes.type};
    return copy;
}

kit::Json UpdateEvent::toJson() const {
    kit::Json json = kit::Json::object();
    json["id"] = id_;
    json["origin"] = event_json::optionalJson(origin_);
    json["sequenceId"] = sequenceId_ ? kit::Json(*sequenceId_) : kit::Json(nullptr);
    json["timestamp"] = timestamp_ ? kit::Json(timestamp_->toIso8601String()) : kit::Json(nullptr);
    if (const auto* created = as<Created>()) json["type"] = UpdateTypeJsonConverter::toJson(created->type);
    json["runtimeType"] = caseName();
    return json;
}

UpdateEvent UpdateEvent::fromJson(const kit::Json& json) {
    const kit::Json* tag = kit::detail::findRuntimeType(json, kClassName);
    // The table's size, 5, means that no name has matched yet.
    std::size_t index = kCaseNames.size();
    if (tag && tag->is_string()) {
        const auto& name = tag->get_ref<const std::string&>();
        for (std::size_t i = 0; i < kCaseNames.size(); ++i)
            if (kCaseNames[i] == name) index = i;
    }
    if (index == kCaseNames.size()) kit::detail::throwUnknownUnionCase(kClassName, tag);

    const QString id = event_json::requiredText(kClassName, json, "id");
    const auto origin = event_json::optionalText(kClassName, json, "origin");
    const auto sequenceId = event_json::optionalSequenceId(kClassName, json);
    const auto timestamp = timestampOf(json);
    Case event;
    switch (index) {
    case 0: event = SequenceIdChanged{}; break;
    case 1: {
        // The shared parsing above accepts a missing number or time, so the stricter rule for
        // created is enforced here.
        if (!sequenceId) event_json::wrongType(kClassName, "sequenceId", "a number");
        if (!timestamp) event_json::wrongType(kClassName, "timestamp", "a string");
        const kit::Json* type = event_json::valueOf(json, "type");
        if (!type || !type->is_object()) event_json::wrongType(kClassName, "type", "an object");
        event = Created{UpdateTypeJsonConverter::fromJson(*type)};
        break;
    }
    case 2: event = Read{}; break;
    case 3: event = Unread{}; break;
    // Only index 4 gets here, as an unknown tag was rejected before the switch.
    default: event = DeletedPermanently{}; break;
    }
    return UpdateEvent(std::move(event), id, sequenceId, timestamp, origin);
}

QString UpdateEvent::toString() const {
    // The formatter runs only when a value is present, so an empty optional is never dereferenced.
    const auto shown = [](const auto& value, auto text) { return value ? text(*value) : QStringLiteral("null"); };
    QString fields = QStringLiteral("id: ") + id_ + QStringLiteral(", origin: ") + origin_.value_or(QStringLiteral("null")) +
                     QStringLiteral(", sequenceId: ") + shown(sequenceId_, [](std::int64_t v) { return QString::number(v); }) +
                     QStringLiteral(", timestamp: ") + shown(timestamp_, [](const zyn::UtcDateTime& t) { return t.toIso8601String(); });
    if (const auto* created = as<Created>()) fields += QStringLiteral(", type: ") + created->type.toString();
    return baseName() + u'.' + caseName() + u'(' + fields + u')';
}

std::size_t UpdateEvent::hash() const {
    const std::size_t type = as<Created>() ? as<Created>()->type.hash() : 0;
    // Absent fields hash as fixed substitutes, such as -1 for the sequence id. Equal events
    // therefore hash alike, while an absent origin and an empty one merely collide and are told
    // apart by operator==.
    return qHashMulti(0, event_.index(), id_, origin_.value_or(QString()), sequenceId_.value_or(-1),
                      timestamp_ ? timestamp_->toIso8601String() : QString(), type);
}

}  // namespace quillane
