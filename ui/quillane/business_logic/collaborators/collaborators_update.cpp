/*
 * Turns a collaborators message into users and collaborator-teams rows, and those rows into JSON
 * or text and back. decodeCollaboratorsUpdate is the way in from the server; toJson and fromJson
 * are a matching pair that must agree on the keys "users" and "collaboratorTeams". The templates
 * in the unnamed namespace treat both row types alike, relying on the toJson, fromJson and
 * toString of each.
 */
#include "ui/quillane/business_logic/collaborators/collaborators_update.h"

#include "kit/async/exception.h"
#include "ui/quillane/database/row_text.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_proto/proto/collaborators/actions.pb.h"
#include "ui/zyn_proto/protobuf_event_deserializer.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QStringList>

#include <optional>

namespace quillane {

namespace {

// Starts from an explicit array, so no rows gives [] rather than null, which rowsOf would refuse
// on the way back.
template <class Row>
kit::Json rowsJson(const std::vector<Row>& rows) {
    kit::Json list = kit::Json::array();
    for (const Row& row : rows) list.push_back(row.toJson());
    return list;
}

template <class Row>
std::vector<Row> rowsOf(const kit::Json& json, const char* key) {
    const auto it = json.is_object() ? json.find(key) : json.end();
    // The order of the tests matters: the iterator is compared and read only once the value is
    // known to be an object. A missing key and a value that is not a list fail alike; an empty
    // list passes.
    if (!json.is_object() || it == json.end() || !it->is_array()) {
        throw kit::FormatException(QStringLiteral("Expected a list \"%1\"").arg(QLatin1String(key)), kit::dumpJsonText(json));
    }
    std::vector<Row> rows;
    rows.reserve(it->size());
    for (const auto& row : *it) rows.push_back(Row::fromJson(row));
    return rows;
}

template <class Row>
QString listText(const std::vector<Row>& rows) {
    QStringList parts;
    for (const Row& row : rows) parts << row.toString();
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

// "Received <count> <what>\n[row, row, ...]", each row's text written straight into the one
// line: an update may name thousands of people. The line is sized once from the first row, with
// room to spare for longer ones, so it is not copied again and again while it grows.
template <class Row>
QString receivedLine(const char* what, const std::vector<Row>& rows) {
    QString line;
    line += QLatin1String("Received ");
    line += QString::number(rows.size());
    line += QLatin1Char(' ');
    line += QLatin1String(what);
    line += QLatin1String("\n[");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) line += QLatin1String(", ");
        const qsizetype before = line.size();
        appendRowText(line, rows[i]);
        if (i == 0 && rows.size() > 1) {
            // The 2 stands for the ", " separator. If the first of 101 rows takes 40 characters,
            // each is 42, and room is added for 100 * (42 + 10 + 16) + 1 = 6801 more characters,
            // the last one for the closing bracket.
            const qsizetype each = line.size() - before + 2;
            line.reserve(line.size() + static_cast<qsizetype>(rows.size() - 1) * (each + each / 4 + 16) + 1);
        }
    }
    line += QLatin1Char(']');
    return line;
}

QString collaboratorText(const std::string& value) { return QString::fromStdString(value); }

// The default branch also catches status numbers unknown to this build, which proto3 enums can
// hold. The caller must handle the empty result.
std::optional<UserStatus> userStatusOf(collaborators::StatusType status) {
    switch (status) {
    case collaborators::PENDING: return UserStatus::pending;
    case collaborators::ACTIVE: return UserStatus::active;
    case collaborators::DELETED: return UserStatus::deleted;
    default: return std::nullopt;
    }
}

}  // namespace

kit::Json CollaboratorsUpdate::toJson() const {
    return kit::Json{{"users", rowsJson(users)}, {"collaboratorTeams", rowsJson(collaboratorTeams)}};
}

CollaboratorsUpdate CollaboratorsUpdate::fromJson(const kit::Json& json) {
    // Both lists are required. Braced initialisers run left to right, so when both are missing the
    // error names "users".
    return CollaboratorsUpdate{rowsOf<User>(json, "users"), rowsOf<CollaboratorTeam>(json, "collaboratorTeams")};
}

QString CollaboratorsUpdate::toString() const {
    return QStringLiteral("CollaboratorsUpdate{users: %1, collaboratorTeams: %2}").arg(listText(users), listText(collaboratorTeams));
}

CollaboratorsUpdate decodeCollaboratorsUpdate(const kit::Json& payload) {
    zyn::ProtobufEventDeserializer<collaborators::Updates> reader;
    // The message is held by reference, so the reader stays in scope until its texts have been
    // copied into rows.
    const collaborators::Updates& message = reader.call(payload);
    // Read once, so people from one message share the same updatedAt. It is this machine's clock,
    // not a time from the server.
    const DateTime now = zyn::UtcDateTime::now();
    CollaboratorsUpdate update;
    // An upper bound, since people of an unmapped status are skipped below.
    update.users.reserve(message.collaborators_size());
    for (const auto& person : message.collaborators()) {
        const auto status = userStatusOf(person.status());
        if (!status) {
            eventSourcingLogger().warning(QStringLiteral("Skipped collaborator %1 of status %2")
                                              .arg(collaboratorText(person.uuid()), collaboratorText(collaborators::StatusType_Name(person.status()))));
            continue;
        }
        User user;
        user.id = collaboratorText(person.uuid());
        user.email = collaboratorText(person.email());
        user.firstName = collaboratorText(person.first_name());
        user.lastName = collaboratorText(person.last_name());
        user.photoUrl = collaboratorText(person.photo_url());
        user.status = *status;
        bool serviceAccount = false;
        // True as soon as one label is exactly "service_account"; other labels have no effect, and
        // no labels gives false.
        for (const auto& label : person.labels()) serviceAccount = serviceAccount || label == "service_account";
        user.serviceAccount = serviceAccount;
        user.updatedAt = now;
        update.users.push_back(std::move(user));
    }
    update.collaboratorTeams.reserve(message.teams_size());
    for (const auto& team : message.teams()) {
        CollaboratorTeam row;
        row.id = collaboratorText(team.uuid());
        row.name = collaboratorText(team.name());
        row.avatarUrl = collaboratorText(team.avatar_url());
        if (team.status() == collaborators::Updates_Team::ACTIVE) {
            row.status = CollaboratorTeamStatus::active;
        } else if (team.status() == collaborators::Updates_Team::DELETED) {
            row.status = CollaboratorTeamStatus::deleted;
        } else {
            // Throwing drops the local update, including the people already converted above, so
            // the caller has nothing to write from this message.
            throw kit::ArgumentError(QString::number(team.status()), QStringLiteral("collaboratorTeamStatus"),
                                     QStringLiteral("Unknown collaborator team status"));
        }
        update.collaboratorTeams.push_back(std::move(row));
    }
    // Built only when someone gets INFO records of this logger: the lines name every person.
    zyn::Logger& logger = eventSourcingLogger();
    if (logger.isHeard(zyn::Level::INFO)) {
        logger.info(receivedLine("updates", update.users));
        logger.info(receivedLine("collaborator teams", update.collaboratorTeams));
    }
    return update;
}

}  // namespace quillane
