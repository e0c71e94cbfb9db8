/*
 * Converts user and team rows between SQL rows, JSON and column lists, and gives them text and
 * copying. Both row types follow one path: a reader template fills the struct from either source,
 * while toColumns and toJson write it back out. The same column names are spelled in the reader,
 * toColumns and toJson, so a renamed or added column has to change in all three. The field tuples
 * further down serve the value behaviour and text, apart from storage.
 */
#include "ui/quillane/database/user.h"

#include "kit/async/exception.h"
#include "ui/quillane/database/row_fields.h"
#include "ui/quillane/database/row_text.h"
#include "ui/quillane/database/row_values.h"

using namespace Qt::Literals::StringLiterals;

namespace quillane {

namespace {

UserStatus statusAt(std::int64_t index) {
    // The cast below accepts numbers that have no enumerator, so the range is checked first: 2
    // gives deleted, 3 or -1 throws. The upper bound has to move when UserStatus gains a value,
    // and reordering the enum would change the meaning of rows already stored.
    if (index < 0 || index > 2) {
        throw kit::ArgumentError(QString::number(index), QStringLiteral("index"), QStringLiteral("No UserStatus at that index"));
    }
    return static_cast<UserStatus>(index);
}

template <typename Reader>
User readUser(const Reader& r) {
    // Members are filled by position, in the order User declares them. Five strings come first, so
    // swapping two of them would still compile and put values in the wrong fields.
    return {r.text("id"),         r.text("email"),
            r.text("first_name"), r.text("last_name"),
            r.text("photo_url"),  statusAt(r.integer("status")),
            r.booleanOrNull("service_account"), r.dateTimeOrNull("updated_at")};
}

template <typename Reader>
Team readTeam(const Reader& r) {
    return {r.text("id"),        r.integerOrNull("sequence_id"), r.text("name"),          r.text("author_id"),
            r.dateTimeOrNull("deleted_at"), r.text("avatar_image_id"), r.text("cover_image_id")};
}

}  // namespace

User User::fromRow(const kit::SqlRow& row, const QString& prefix) { return readUser(RowReader(row, prefix)); }
User User::fromJson(const kit::Json& json) { return readUser(JsonReader(json)); }

Companion::ColumnValues User::toColumns() const {
    // ZynDatabase::insertColumns matches names in the table's column order, and sends a list in
    // another order through Companion instead.
    return ColumnWriter()
        .add(u"id"_s, id)
        .add(u"email"_s, email)
        .add(u"first_name"_s, firstName)
        .add(u"last_name"_s, lastName)
        .add(u"photo_url"_s, photoUrl)
        .add(u"status"_s, static_cast<std::int64_t>(status))
        .addOptional(u"service_account"_s, serviceAccount)
        .addOptionalDateTime(u"updated_at"_s, updatedAt)
        .take();
}

kit::Json User::toJson() const {
    // The status goes out as its index, which fromJson passes back through statusAt: active is
    // written as 1 and read as active again.
    return kit::Json{{"id", id},
                     {"email", email},
                     {"first_name", firstName},
                     {"last_name", lastName},
                     {"photo_url", photoUrl},
                     {"status", static_cast<std::int64_t>(status)},
                     {"service_account", zynDatabaseJson.toJson(serviceAccount)},
                     {"updated_at", zynDatabaseJson.toJson(updatedAt)}};
}

Team Team::fromRow(const kit::SqlRow& row, const QString& prefix) { return readTeam(RowReader(row, prefix)); }
Team Team::fromJson(const kit::Json& json) { return readTeam(JsonReader(json)); }

Companion::ColumnValues Team::toColumns() const {
    return ColumnWriter()
        .add(u"id"_s, id)
        .addOptional(u"sequence_id"_s, sequenceId)
        .add(u"name"_s, name)
        .add(u"author_id"_s, authorId)
        .addOptionalDateTime(u"deleted_at"_s, deletedAt)
        .add(u"avatar_image_id"_s, avatarImageId)
        .add(u"cover_image_id"_s, coverImageId)
        .take();
}

kit::Json Team::toJson() const {
    return kit::Json{{"id", id},
                     {"sequence_id", zynDatabaseJson.toJson(sequenceId)},
                     {"name", name},
                     {"author_id", authorId},
                     {"deleted_at", zynDatabaseJson.toJson(deletedAt)},
                     {"avatar_image_id", avatarImageId},
                     {"cover_image_id", coverImageId}};
}

// The defaulted operator== compares every member without this list, so a field missing here would
// still count for equality but be absent from appendRowText's output.
const std::tuple userFields{QUILLANE_ROW_FIELD(User, id),
                                   QUILLANE_ROW_FIELD(User, email),
                                   QUILLANE_ROW_FIELD(User, firstName),
                                   QUILLANE_ROW_FIELD(User, lastName),
                                   QUILLANE_ROW_FIELD(User, photoUrl),
                                   QUILLANE_ROW_FIELD(User, status),
                                   QUILLANE_ROW_FIELD(User, serviceAccount),
                                   QUILLANE_ROW_FIELD(User, updatedAt)};
QUILLANE_ROW_VALUE_BEHAVIOUR(User, userFields)

void appendRowText(QString& out, const User& row) {
    out += QLatin1String("User(");
    appendRowFieldsText(out, row, userFields);
    out += QLatin1Char(')');
}

const std::tuple teamFields{QUILLANE_ROW_FIELD(Team, id),
                                   QUILLANE_ROW_FIELD(Team, sequenceId),
                                   QUILLANE_ROW_FIELD(Team, name),
                                   QUILLANE_ROW_FIELD(Team, authorId),
                                   QUILLANE_ROW_FIELD(Team, deletedAt),
                                   QUILLANE_ROW_FIELD(Team, avatarImageId),
                                   QUILLANE_ROW_FIELD(Team, coverImageId)};
QUILLANE_ROW_VALUE_BEHAVIOUR(Team, teamFields)

User User::copyWith(const Changes& changes) const {
    // Starting from a full copy carries over whatever Changes cannot name, including updatedAt,
    // which keeps its old time.
    auto copy = *this;
    replaceField(copy.firstName, changes.firstName);
    replaceField(copy.lastName, changes.lastName);
    return copy;
}

}  // namespace quillane
