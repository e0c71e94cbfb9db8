/*
 * Converts activity-feed types and rows between C++ values and their JSON and SQL forms. An
 * UpdateType, whether read from JSON or made from a kind's own struct, goes through fromJson,
 * which checks it against the kinds table and rebuilds it with just that kind's keys. The
 * accessors, comparison, text and hash rely on that shape afterwards and don't check it again.
 * Update reads database rows and JSON through one shared template, with the type held as JSON text
 * in both.
 */
#include "ui/quillane/database/update.h"

#include "kit/async/exception.h"
#include "ui/quillane/database/row_fields.h"
#include "ui/quillane/database/row_values.h"

#include <array>
#include <functional>
#include <string_view>

using namespace Qt::Literals::StringLiterals;

namespace quillane {

namespace {

struct Kind {
    std::string_view runtimeType;
    std::array<std::string_view, 4> keys;  // in order; empty when the kind has fewer
};

// Rows stand in the order of UpdateType::Kind, because fromJson turns a row's index into the enum
// value and ofKind goes the other way. UpdateTaskReminderChanged is at index 4, as
// taskReminderChanged is in the enum; a row moved alone would give entries the wrong kind.
constexpr std::array<Kind, 8> kinds = {{
    {"UpdateNewMessage", {"taskId", "actorId", "text", "messageId"}},
    {"UpdateNewMention", {"taskId", "text", "actorId", "messageId"}},
    {"UpdateNewAssignment", {"taskId", "actorId"}},
    {"UpdateTaskCompleted", {"taskId", "actorId"}},
    {"UpdateTaskReminderChanged", {"taskId", "reminderOffset"}},
    {"UpdateNewListInvite", {"listId", "actorId"}},
    {"UpdateJoinedList", {"listId", "actorId"}},
    {"UpdateInvitedToTeam", {"teamId", "actorId"}},
}};

constexpr std::array<std::string_view, 4> offsetUnits = {"minute", "hour", "day", "week"};

void checkValue(std::string_view key, const kit::Json& value) {
    bool ok = false;
    if (key == "messageId") {
        ok = value.is_null() || value.is_string();
    } else if (key == "reminderOffset") {
        // The order of the tests matters: each key is looked up only after contains has found it.
        // The value must be an integer, so {"type": "day", "value": 2} passes and a value of 1.5
        // doesn't.
        ok = value.is_object() && value.contains("type") && value["type"].is_string() && value.contains("value") &&
             value["value"].is_number_integer() &&
             std::find(offsetUnits.begin(), offsetUnits.end(), value["type"].get<std::string>()) != offsetUnits.end();
    } else {
        ok = value.is_string();
    }
    if (!ok) {
        throw kit::StateError(QStringLiteral("Unexpected value under \"%1\": %2")
                                  .arg(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())), kit::dumpJsonText(value)));
    }
}

}  // namespace

UpdateType UpdateType::fromJson(const kit::Json& json) {
    // Covers input that is no object or has no runtimeType, which then fails as "Unknown
    // runtimeType: null". A runtimeType that isn't a string is shown as its JSON, so 5 gives
    // "Unknown runtimeType: 5".
    std::string type = "null";
    if (json.is_object() && json.contains("runtimeType")) {
        type = json["runtimeType"].is_string() ? json["runtimeType"].get<std::string>() : kit::dumpJson(json["runtimeType"]);
    }
    for (const auto& kind : kinds) {
        if (kind.runtimeType != type) continue;
        // Built afresh so that keys the kind doesn't know are dropped and the rest are added in
        // the table's order, whatever order the input had.
        kit::Json normalised{{"runtimeType", type}};
        const auto index = static_cast<std::size_t>(&kind - kinds.data());
        for (auto key : kind.keys) {
            if (key.empty()) break;
            const std::string name(key);
            // A missing message id is an absent one.
            const kit::Json value = json.contains(name) ? json[name] : kit::Json();
            // A missing key arrives here as null, which only messageId may be: an
            // UpdateNewAssignment without actorId throws StateError.
            checkValue(key, value);
            normalised[name] = value;
        }
        // Inside this class Kind is the public enum, not the table's struct of the same name.
        return UpdateType(static_cast<Kind>(index), std::move(normalised));
    }
    throw kit::Exception(QStringLiteral("Unknown runtimeType: %1").arg(QString::fromStdString(type)));
}

UpdateType UpdateType::ofKind(Kind kind, kit::Json fields) {
    kit::Json json{{"runtimeType", std::string(kinds[static_cast<std::size_t>(kind)].runtimeType)}};
    for (auto it = fields.begin(); it != fields.end(); ++it) json[it.key()] = *it;
    // Because of this call, a kind's struct with a malformed reminderOffset throws too, out of the
    // UpdateType constructor.
    return fromJson(json);
}

QString UpdateType::runtimeType() const { return QString::fromStdString((*json_)["runtimeType"].get<std::string>()); }

std::optional<QString> UpdateType::textOf(const char* key) const {
    const auto it = json_->find(key);
    if (it == json_->end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QString> UpdateType::taskId() const {
    const auto withTask = as<UpdateTypeWithTask>();
    return withTask ? std::optional(withTask->taskId()) : std::nullopt;
}

std::optional<QString> UpdateType::listId() const {
    const auto withList = as<UpdateTypeWithList>();
    return withList ? std::optional(withList->listId()) : std::nullopt;
}

std::optional<QString> UpdateType::messageId() const {
    const auto withMessage = as<UpdateTypeWithMessage>();
    return withMessage ? withMessage->messageId() : std::nullopt;
}

std::optional<QString> UpdateType::teamId() const { return textOf("teamId"); }
std::optional<QString> UpdateType::actorId() const { return textOf("actorId"); }
std::optional<QString> UpdateType::text() const { return textOf("text"); }

kit::Json UpdateType::reminderOffset() const {
    const auto it = json_->find("reminderOffset");
    return it == json_->end() ? kit::Json() : *it;
}

kit::Json UpdateType::comparable() const {
    kit::Json json = *json_;
    if (UpdateTypeWithMessage::includes(kind_)) json.erase("messageId");
    return json;
}

bool UpdateType::sameFieldsAs(const UpdateType& other) const {
    if (json_ == other.json_) return true;
    if (kind_ != other.kind_) return false;
    const kit::Json& mine = *json_;
    const kit::Json& theirs = *other.json_;
    // Both hold their kind's keys in its order (fromJson writes every one), so the fields pair up
    // by position.
    if (mine.size() != theirs.size()) return false;
    // With this skip the result is the same as comparing comparable() of both sides, which hash
    // depends on: two new messages with equal taskId, actorId and text are equal even if one has
    // the id m1 and the other none.
    const bool skipMessageId = UpdateTypeWithMessage::includes(kind_);
    for (auto a = mine.begin(), b = theirs.begin(); a != mine.end(); ++a, ++b) {
        if (a.key() != b.key()) return false;
        if (skipMessageId && a.key() == "messageId") continue;
        if (*a != *b) return false;
    }
    return true;
}

QString UpdateType::toString() const {
    // The message kinds show taskId, text, actorId in that order, whichever order they store.
    static const std::array<std::string_view, 3> messageKeys = {"taskId", "text", "actorId"};
    const kit::Json fields = comparable();
    QStringList parts;
    const auto add = [&](std::string_view key) {
        const std::string name(key);
        const kit::Json& value = fields[name];
        QString shown;
        if (value.is_string()) {
            shown = QString::fromStdString(value.get<std::string>());
        } else if (key == "reminderOffset") {
            // An offset of {"type": "hour", "value": 2} on task t ends up as
            // "UpdateTaskReminderChanged{taskId: t, reminderOffset: ReminderOffset(type: hour,
            // value: 2)}".
            shown = QStringLiteral("ReminderOffset(type: %1, value: %2)")
                        .arg(QString::fromStdString(value["type"].get<std::string>()))
                        .arg(value["value"].get<std::int64_t>());
        } else {
            shown = kit::dumpJsonText(value);
        }
        parts << QString::fromStdString(name) + QStringLiteral(": ") + shown;
    };
    if (UpdateTypeWithMessage::includes(kind_)) {
        for (auto key : messageKeys) add(key);
    } else {
        for (const auto& [key, value] : fields.items())
            if (key != "runtimeType") add(key);
    }
    return runtimeType() + u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

// Equal values hold the same keys in the same order, so they dump to the same text. The message id
// has to stay out, or two messages equal by == could hash apart.
std::size_t UpdateType::hash() const { return std::hash<std::string>{}(kit::dumpJson(comparable())); }

// Writes the whole object, message id included, so the stored text keeps the id that == ignores.
QString UpdateTypeTypeConverter::toSql(const UpdateType& type) { return kit::dumpJsonText(type.toJson()); }

UpdateType UpdateTypeTypeConverter::fromSql(const QString& text) { return UpdateType::fromJson(kit::parseJson(text)); }

namespace {

template <typename Reader>
Update readUpdate(const Reader& r, const QString& typeText) {
    // The braces fill Update's members by position, so this order must follow the struct's. An
    // unknown kind or a bad value in typeText throws, and no Update is returned.
    return {r.text("id"),
            r.integerOrNull("sequence_id"),
            UpdateTypeTypeConverter::fromSql(typeText),
            r.booleanOrNull("read"),
            r.dateTime("timestamp"),
            r.dateTimeOrNull("deleted_at"),
            r.booleanOrNull("quick_action_done")};
}

}  // namespace

Update Update::fromRow(const kit::SqlRow& row, const QString& prefix) {
    const RowReader r(row, prefix);
    return readUpdate(r, r.text("type"));
}

Update Update::fromJson(const kit::Json& json) {
    const JsonReader r(json);
    return readUpdate(r, r.text("type"));
}

Companion::ColumnValues Update::toColumns() const {
    return ColumnWriter()
        .add(u"id"_s, id)
        .addOptional(u"sequence_id"_s, sequenceId)
        .add(u"type"_s, UpdateTypeTypeConverter::toSql(type))
        .addOptional(u"read"_s, read)
        .addDateTime(u"timestamp"_s, timestamp)
        .addOptionalDateTime(u"deleted_at"_s, deletedAt)
        .addOptional(u"quick_action_done"_s, quickActionDone)
        .take();
}

kit::Json Update::toJson() const {
    // These keys are the ones readUpdate asks for, so a rename has to be made in both places and
    // in toColumns.
    return kit::Json{{"id", id},
                     {"sequence_id", zynDatabaseJson.toJson(sequenceId)},
                     {"type", zynDatabaseJson.toJson(type)},
                     {"read", zynDatabaseJson.toJson(read)},
                     {"timestamp", zynDatabaseJson.toJson(timestamp)},
                     {"deleted_at", zynDatabaseJson.toJson(deletedAt)},
                     {"quick_action_done", zynDatabaseJson.toJson(quickActionDone)}};
}

// A member added to Update needs an entry here as well as in readUpdate, toColumns and toJson. The
// type compares through UpdateType's ==, so two rows that differ only in a message id are equal.
const std::tuple updateFields{QUILLANE_ROW_FIELD(Update, id),
                                   QUILLANE_ROW_FIELD(Update, sequenceId),
                                   QUILLANE_ROW_FIELD(Update, type),
                                   QUILLANE_ROW_FIELD(Update, read),
                                   QUILLANE_ROW_FIELD(Update, timestamp),
                                   QUILLANE_ROW_FIELD(Update, deletedAt),
                                   QUILLANE_ROW_FIELD(Update, quickActionDone)};
QUILLANE_ROW_VALUE_BEHAVIOUR(Update, updateFields)

}  // namespace quillane
