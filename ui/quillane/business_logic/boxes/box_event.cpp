/*
 * Converts box events to and from one flat JSON object, in which the shared event fields, the
 * active case's own keys and its tag sit side by side. A to_json and from_json pair handles the
 * keys of a single case, kBoxEventJson picks the case by its tag, and BoxEvent::toJson and
 * fromJson add the shared fields. The text form and the hash are built from that same JSON, so a
 * changed key affects stored events, text and hash together.
 */
#include "ui/quillane/business_logic/boxes/box_event.h"

#include "kit/json/json_union.h"
#include "ui/quillane/business_logic/event_sourcing/event_json_fields.h"

#include <QHash>

#include <cmath>

namespace quillane {

namespace {

constexpr std::string_view kBoxEventClass = "BoxEvent";

QString text(const kit::Json& json, std::string_view key) { return event_json::requiredText(kBoxEventClass, json, key); }

// Any finite number, a fraction dropped; none when missing or null.
std::optional<std::int64_t> optionalIndex(const kit::Json& json, std::string_view key) {
    const kit::Json* value = event_json::valueOf(json, key);
    if (!value) return std::nullopt;
    // The code after each wrongType call relies on it throwing: here the value is read as a number
    // straight away.
    if (!value->is_number()) event_json::wrongType(kBoxEventClass, key, "a number");
    // Integers are not passed through double, which is exact only up to 2^53: 9007199254740993
    // would come out one lower.
    if (!value->is_number_float()) return value->get<std::int64_t>();
    const double number = value->get<double>();
    // Converting NaN or an infinity to an integer is undefined, so both are refused before the
    // cast. Truncation goes towards zero: 2.9 gives 2 and -0.5 gives 0.
    if (!std::isfinite(number)) event_json::wrongType(kBoxEventClass, key, "a finite number");
    return static_cast<std::int64_t>(std::trunc(number));
}

}  // namespace

void to_json(kit::Json& json, const BoxEvent::Snapshot& c) {
    kit::Json tasks = kit::Json::array();
    for (const auto& task : c.tasks) tasks.push_back(task.toJson());
    json = kit::Json{{"tasks", tasks}};
}
void from_json(const kit::Json& json, BoxEvent::Snapshot& c) {
    const kit::Json* tasks = event_json::valueOf(json, "tasks");
    if (!tasks || !tasks->is_array()) event_json::wrongType(kBoxEventClass, "tasks", "a list of tasks");
    // Tasks are appended, so `c` has to start out empty. An empty array is valid and means a box
    // without tasks.
    for (const auto& task : *tasks) c.tasks.push_back(TaskInBox::fromJson(task));
}
void to_json(kit::Json& json, const BoxEvent::TaskAdded& c) {
    json = kit::Json{{"taskId", c.taskId}, {"reasonInBox", c.reasonInBox}, {"position", c.position}};
}
void from_json(const kit::Json& json, BoxEvent::TaskAdded& c) {
    c.taskId = text(json, "taskId");
    c.reasonInBox = text(json, "reasonInBox");
    // A missing or null position puts the task at the front, index 0. TaskRearranged below refuses
    // the same input, as a move without a target says nothing.
    c.position = optionalIndex(json, "position").value_or(0);
}
void to_json(kit::Json& json, const BoxEvent::TaskRemoved& c) { json = kit::Json{{"taskId", c.taskId}}; }
void from_json(const kit::Json& json, BoxEvent::TaskRemoved& c) { c.taskId = text(json, "taskId"); }
void to_json(kit::Json& json, const BoxEvent::TaskRearranged& c) { json = kit::Json{{"taskId", c.taskId}, {"position", c.position}}; }
void from_json(const kit::Json& json, BoxEvent::TaskRearranged& c) {
    c.taskId = text(json, "taskId");
    const auto position = optionalIndex(json, "position");
    if (!position) event_json::wrongType(kBoxEventClass, "position", "a number");
    c.position = *position;
}

namespace {

// Types and tags are paired by position, so both lists must change together and keep the same
// order. The tags are part of stored events: renaming one makes events already written under the
// old tag unreadable. SequenceIdChanged has no converter pair above because it has no fields.
inline constexpr kit::JsonUnion<BoxEvent::Snapshot, BoxEvent::SequenceIdChanged, BoxEvent::TaskAdded, BoxEvent::TaskRemoved,
                                BoxEvent::TaskRearranged>
    kBoxEventJson{kBoxEventClass, {"snapshot", "sequenceIdChanged", "taskAdded", "taskRemoved", "taskRearranged"}};

}  // namespace

BoxEvent::BoxEvent(Case event, QString id, std::optional<std::int64_t> sequenceId, std::optional<zyn::UtcDateTime> timestamp,
                   std::optional<QString> origin, std::optional<QString> actorId)
    : EventCommonFields(std::move(id), sequenceId, std::move(timestamp), std::move(origin), std::move(actorId)), event_(std::move(event)) {}

QString BoxEvent::caseName() const {
    // The name is a string_view, which need not end in a null character, so its length is passed
    // along.
    const std::string_view name = kBoxEventJson.caseName(event_);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

BoxEvent BoxEvent::copyWith(std::optional<QString> actorId, std::optional<zyn::UtcDateTime> timestamp) const {
    BoxEvent copy = *this;
    copy.actorId_ = std::move(actorId);
    copy.timestamp_ = std::move(timestamp);
    return copy;
}

BoxEvent BoxEvent::withSequenceId(std::optional<std::int64_t> sequenceId) const {
    BoxEvent copy = *this;
    copy.sequenceId_ = sequenceId;
    return copy;
}

kit::Json BoxEvent::toJson() const {
    kit::Json json = kit::Json::object();
    // The snapshot declares actor and time before the sequence id.
    event_json::writeCommonFields(json, id_, origin_, sequenceId_, actorId_, timestamp_, std::holds_alternative<Snapshot>(event_));
    // The case's keys are written after the shared ones and would overwrite a shared key of the
    // same name, so no case may have a field called "id" or "origin", for example. `own` is a
    // named variable because items() refers to it during the loop.
    const kit::Json own = kBoxEventJson.toJson(event_);
    for (const auto& [key, value] : own.items()) json[key] = value;
    return json;
}

BoxEvent BoxEvent::fromJson(const kit::Json& json) {
    // The tag and the case's own keys are read first, so an unknown tag is reported even when "id"
    // is missing as well. The shared fields are then read as constructor arguments, in no fixed
    // order, so which of two bad ones is reported is not certain.
    Case event = kBoxEventJson.fromJson(json);
    return BoxEvent(std::move(event), text(json, "id"), event_json::optionalSequenceId(kBoxEventClass, json),
                    event_json::optionalTimestamp(kBoxEventClass, json), event_json::optionalText(kBoxEventClass, json, "origin"),
                    event_json::optionalText(kBoxEventClass, json, "actorId"));
}

QString BoxEvent::toString() const { return event_json::eventText(baseName(), caseName(), toJson()); }

// Equal events give equal JSON and so equal hashes. Each call serialises the whole event, which
// for a snapshot means all its tasks.
std::size_t BoxEvent::hashCode() const { return qHash(kit::dumpJsonText(toJson())); }

}  // namespace quillane
