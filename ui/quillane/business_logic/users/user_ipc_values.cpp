#include "ui/quillane/business_logic/users/user_ipc_values.h"

#include "kit/async/exception.h"
#include "kit/codec/standard_codec.h"
#include "kit/sql/sql_row_reader.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/zyn_utils/date_converters.h"

#include <optional>
#include <string_view>

namespace quillane {

namespace {

using panecraft::ValueMap;

// Text as UTF-8 in one step for the usual ASCII text; other text as Qt writes it.
std::string utf8Of(const QString& text) {
    const qsizetype size = text.size();
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    std::string out;
    out.resize(std::size_t(size));
    for (qsizetype i = 0; i < size; ++i) {
        if (units[i] >= 0x80) return text.toStdString();
        out[std::size_t(i)] = char(units[i]);
    }
    return out;
}

bool validUtf8(std::string_view text) {
    return panecraft::is_valid_utf8(panecraft::ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The entries of the user map in User::toJson's order.
constexpr const char* kId = "id";
constexpr const char* kEmail = "email";
constexpr const char* kFirstName = "first_name";
constexpr const char* kLastName = "last_name";
constexpr const char* kPhotoUrl = "photo_url";
constexpr const char* kStatus = "status";
constexpr const char* kServiceAccount = "service_account";
constexpr const char* kUpdatedAt = "updated_at";
constexpr std::size_t kUserEntries = 8;
// The text entries, first in the map.
constexpr const char* kUserKeys[] = {kId, kEmail, kFirstName, kLastName, kPhotoUrl};
constexpr const char* kAllKeys[] = {kId, kEmail, kFirstName, kLastName, kPhotoUrl, kStatus, kServiceAccount, kUpdatedAt};

// A user map's fields where they lie; none when the map is not one User::fromJson reads without
// a fault (then that reading says why).
class UserMapReader {
public:
    explicit UserMapReader(const ValueMap& map) : map_(map) {
        // ipcValueToJson refuses a key that is not text anywhere in the map.
        inOrder_ = map_.size() == kUserEntries;
        for (std::size_t i = 0; i < map_.size(); ++i) {
            const auto key = map_.entries()[i].first.string_view();
            keysAreText_ = keysAreText_ && key;
            inOrder_ = inOrder_ && key && *key == kAllKeys[i];
        }
    }

    std::optional<User> read() const {
        if (!keysAreText_) return std::nullopt;
        User user;
        const IpcValue* status = entry(Field::status);
        const std::int64_t* index = status ? status->as_i64() : nullptr;
        if (!text(Field::id, user.id) || !text(Field::email, user.email) || !text(Field::firstName, user.firstName) ||
            !text(Field::lastName, user.lastName) || !text(Field::photoUrl, user.photoUrl) || !index || *index < 0 || *index > 2) {
            return std::nullopt;
        }
        user.status = UserStatus(*index);
        const IpcValue* service = entry(Field::serviceAccount);
        if (service && !service->is_null()) {
            if (!service->as_bool()) return std::nullopt;
            user.serviceAccount = *service->as_bool();
        }
        const IpcValue* updated = entry(Field::updatedAt);
        if (updated && !updated->is_null()) {
            const auto iso = updated->string_view();
            if (!iso) return std::nullopt;
            const auto read = zyn::readIso8601(QString::fromUtf8(iso->data(), qsizetype(iso->size())));
            if (!read) return std::nullopt;
            user.updatedAt = *read;
        }
        return user;
    }

private:
    // Positions in kAllKeys.
    enum class Field : std::size_t { id, email, firstName, lastName, photoUrl, status, serviceAccount, updatedAt };

    // A map as userToIpcValue writes it holds its entries in kAllKeys' order and no others, and
    // is read by place; any other is searched.
    const IpcValue* entry(Field field) const {
        const auto at = std::size_t(field);
        return inOrder_ ? &map_.entries()[at].second : map_.find_key(kAllKeys[at]);
    }
    bool text(Field field, QString& out) const {
        const IpcValue* value = entry(field);
        const auto bytes = value ? value->string_view() : std::nullopt;
        if (!bytes) return false;
        out = QString::fromUtf8(bytes->data(), qsizetype(bytes->size()));
        return true;
    }

    const ValueMap& map_;
    bool keysAreText_ = true;
    bool inOrder_ = false;
};

// The reading every malformed answer gets.
std::vector<User> usersFromJson(const kit::Json& json, const QString& name) {
    if (!json.is_array()) throw kit::ArgumentError(kit::dumpJsonText(json), name, QStringLiteral("Expected a list of users"));
    std::vector<User> users;
    users.reserve(json.size());
    for (const auto& user : json) {
        if (!user.is_object()) throw kit::ArgumentError(kit::dumpJsonText(user), name, QStringLiteral("Expected a user map"));
        users.push_back(User::fromJson(user));
    }
    return users;
}

}  // namespace

IpcValue userToIpcValue(const User& user) {
    ValueMap map;
    map.reserve(kUserEntries);
    map.insert(kId, utf8Of(user.id));
    map.insert(kEmail, utf8Of(user.email));
    map.insert(kFirstName, utf8Of(user.firstName));
    map.insert(kLastName, utf8Of(user.lastName));
    map.insert(kPhotoUrl, utf8Of(user.photoUrl));
    map.insert(kStatus, std::int64_t(user.status));
    map.insert(kServiceAccount, user.serviceAccount ? IpcValue(*user.serviceAccount) : IpcValue());
    map.insert(kUpdatedAt, user.updatedAt ? IpcValue(utf8Of(converters::dateTimeToSql(*user.updatedAt))) : IpcValue());
    return map;
}

IpcValue usersToIpcValue(const std::vector<User>& users) {
    IpcValue::List list;
    list.reserve(users.size());
    for (const User& user : users) list.push_back(userToIpcValue(user));
    return list;
}

std::optional<IpcValue> readUsersAsIpcValue(kit::SqlDatabase& database, const QString& sql) {
    IpcValue::List list;
    bool plain = true;
    // The column of each entry, in the map's order; found on the first row.
    std::vector<int> columns;
    // Rows written together share their update time: the last text and the map value it gives.
    std::string lastTime;
    IpcValue lastTimeValue;
    kit::readRows(database, sql, [&](const kit::SqlRowView& row) {
        if (columns.empty()) {
            for (const char* key : kAllKeys) {
                columns.push_back(row.column(key));
                if (columns.back() < 0) return plain = false;
            }
        }
        ValueMap map;
        map.reserve(kUserEntries);
        for (std::size_t i = 0; i < 5; ++i) {
            // The type first: reading the text converts a value of another type in place.
            if (row.type(columns[i]) != kit::SqlType::text) return plain = false;
            const std::string_view text = row.utf8(columns[i]);
            if (!validUtf8(text)) return plain = false;
            map.insert(kUserKeys[i], std::string(text));
        }
        const int status = columns[5];
        if (row.type(status) != kit::SqlType::integer || row.integer(status) < 0 || row.integer(status) > 2) return plain = false;
        map.insert(kStatus, row.integer(status));
        const int service = columns[6];
        if (row.type(service) == kit::SqlType::null) {
            map.insert(kServiceAccount, IpcValue());
        } else if (row.type(service) == kit::SqlType::integer) {
            map.insert(kServiceAccount, row.integer(service) != 0);
        } else {
            return plain = false;
        }
        const int updated = columns[7];
        if (row.type(updated) == kit::SqlType::null) {
            map.insert(kUpdatedAt, IpcValue());
        } else if (row.type(updated) == kit::SqlType::text) {
            const std::string_view text = row.utf8(updated);
            if (!validUtf8(text)) return plain = false;
            if (lastTimeValue.is_null() || text != lastTime) {
                const auto read = zyn::readIso8601(QString::fromUtf8(text.data(), qsizetype(text.size())));
                if (!read) return plain = false;
                lastTime.assign(text);
                // Shared storage: the rows that repeat it copy a reference, not the text.
                lastTimeValue = IpcValue::shared_text_unchecked(panecraft::SharedBytes::of(converters::dateTimeToSql(*read).toUtf8()));
            }
            map.insert(kUpdatedAt, lastTimeValue);
        } else {
            return plain = false;
        }
        list.push_back(std::move(map));
        return true;
    });
    if (!plain) return std::nullopt;
    return IpcValue(std::move(list));
}

std::vector<User> usersFromIpcValue(const IpcValue& value, const QString& name) {
    if (const IpcValue::List* list = value.as_list()) {
        std::vector<User> users;
        users.reserve(list->size());
        for (const IpcValue& item : *list) {
            const ValueMap* map = item.as_map();
            std::optional<User> user = map ? UserMapReader(*map).read() : std::nullopt;
            if (!user) break;
            users.push_back(std::move(*user));
        }
        if (users.size() == list->size()) return users;
    }
    return usersFromJson(ipcValueToJson(value), name);
}

}  // namespace quillane
