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

// A user map's fields where they lie; none when the map is not one User::fromJson reads without
// a fault (then that reading says why).
class UserMapReader {
public:
    explicit UserMapReader(const ValueMap& map) : map_(map) {}

    std::optional<User> read() const {
        // ipcValueToJson refuses a key that is not text anywhere in the map.
        for (const auto& [key, value] : map_) {
            if (key.type() != IpcValue::Type::String) return std::nullopt;
        }
        User user;
        const std::int64_t* status = integer(kStatus);
        if (!text(kId, user.id) || !text(kEmail, user.email) || !text(kFirstName, user.firstName) ||
            !text(kLastName, user.lastName) || !text(kPhotoUrl, user.photoUrl) || !status || *status < 0 || *status > 2) {
            return std::nullopt;
        }
        user.status = UserStatus(*status);
        const IpcValue* service = find(kServiceAccount);
        if (service && !service->is_null()) {
            if (!service->as_bool()) return std::nullopt;
            user.serviceAccount = *service->as_bool();
        }
        const IpcValue* updated = find(kUpdatedAt);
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
    const IpcValue* find(const char* key) const { return map_.find_key(key); }
    bool text(const char* key, QString& out) const {
        const IpcValue* value = find(key);
        const auto bytes = value ? value->string_view() : std::nullopt;
        if (!bytes) return false;
        out = QString::fromUtf8(bytes->data(), qsizetype(bytes->size()));
        return true;
    }
    const std::int64_t* integer(const char* key) const {
        const IpcValue* value = find(key);
        return value ? value->as_i64() : nullptr;
    }

    const ValueMap& map_;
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
            for (const char* key : {kId, kEmail, kFirstName, kLastName, kPhotoUrl, kStatus, kServiceAccount, kUpdatedAt}) {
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
                lastTimeValue = IpcValue(utf8Of(converters::dateTimeToSql(*read)));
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
