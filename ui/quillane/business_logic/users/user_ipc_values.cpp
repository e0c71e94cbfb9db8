#include "ui/quillane/business_logic/users/user_ipc_values.h"

#include "kit/async/exception.h"
#include "kit/codec/standard_codec.h"
#include "kit/codec/standard_tags.h"
#include "kit/sql/sql_row_reader.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/zyn_utils/date_converters.h"

#include <algorithm>
#include <atomic>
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

namespace {

// The codec's tags of the values a user map holds.
using namespace panecraft::standard_tags;

// The encoded keys of a user map, each as the codec writes it.
const std::vector<IpcBytes>& encodedKeys() {
    static const std::vector<IpcBytes> keys = [] {
        std::vector<IpcBytes> out;
        for (const char* key : kAllKeys) out.push_back(panecraft::StandardMethodCodec::encode_message(IpcValue(key)));
        return out;
    }();
    return keys;
}

void writeKey(panecraft::Writer& writer, std::size_t index) {
    const IpcBytes& key = encodedKeys()[index];
    writer.write_bytes(key.data(), key.size());
}

// The size of the last list written, so that the next one is written into room made once.
std::atomic<std::size_t> lastEncodedSize{0};

// Room for the list's header, written once the rows are counted: a tag and the longest size form.
constexpr std::size_t kListHeaderRoom = 6;

}  // namespace

std::optional<IpcBytes> encodeUsersRows(kit::SqlDatabase& database, const QString& sql) {
    panecraft::Writer writer;
    writer.bytes().reserve(std::max<std::size_t>(lastEncodedSize.load(std::memory_order_relaxed) + 4096, 4096));
    writer.bytes().resize(kListHeaderRoom);
    std::size_t rows = 0;
    bool plain = true;
    // The column of each entry, in the map's order; found on the first row.
    std::vector<int> columns;
    // Rows written together share their update time: the last text and the text it is written as.
    std::string lastTime;
    std::optional<std::string> lastTimeWritten;
    kit::readRows(database, sql, [&](const kit::SqlRowView& row) {
        if (columns.empty()) {
            for (const char* key : kAllKeys) {
                columns.push_back(row.column(key));
                if (columns.back() < 0) return plain = false;
            }
        }
        writer.write_u8(kMap);
        writer.write_size(kUserEntries);
        for (std::size_t i = 0; i < 5; ++i) {
            // The type first: reading the text converts a value of another type in place.
            if (row.type(columns[i]) != kit::SqlType::text) return plain = false;
            const std::string_view text = row.utf8(columns[i]);
            if (!validUtf8(text)) return plain = false;
            writeKey(writer, i);
            panecraft::standard_tags::write_text(writer, text);
        }
        const int status = columns[5];
        if (row.type(status) != kit::SqlType::integer || row.integer(status) < 0 || row.integer(status) > 2) return plain = false;
        writeKey(writer, 5);
        const std::int32_t index = std::int32_t(row.integer(status));
        writer.write_u8(kInt32);
        writer.write_bytes(&index, 4);
        const int service = columns[6];
        writeKey(writer, 6);
        if (row.type(service) == kit::SqlType::null) {
            writer.write_u8(kNull);
        } else if (row.type(service) == kit::SqlType::integer) {
            writer.write_u8(row.integer(service) != 0 ? kTrue : kFalse);
        } else {
            return plain = false;
        }
        const int updated = columns[7];
        writeKey(writer, 7);
        if (row.type(updated) == kit::SqlType::null) {
            writer.write_u8(kNull);
        } else if (row.type(updated) == kit::SqlType::text) {
            const std::string_view text = row.utf8(updated);
            if (!validUtf8(text)) return plain = false;
            if (!lastTimeWritten || text != lastTime) {
                const auto read = zyn::readIso8601(QString::fromUtf8(text.data(), qsizetype(text.size())));
                if (!read) return plain = false;
                lastTime.assign(text);
                lastTimeWritten = converters::dateTimeToSql(*read).toStdString();
            }
            panecraft::standard_tags::write_text(writer, *lastTimeWritten);
        } else {
            return plain = false;
        }
        ++rows;
        return true;
    });
    if (!plain) return std::nullopt;
    // The list's header, right before the rows, and the unused room before it dropped.
    panecraft::Writer header;
    header.write_u8(kList);
    header.write_size(rows);
    IpcBytes bytes = writer.take();
    const std::size_t unused = kListHeaderRoom - header.position();
    std::copy(header.bytes().begin(), header.bytes().end(), bytes.begin() + std::ptrdiff_t(unused));
    bytes.erase(bytes.begin(), bytes.begin() + std::ptrdiff_t(unused));
    lastEncodedSize.store(bytes.size(), std::memory_order_relaxed);
    return bytes;
}

namespace {

// Reads encoded user maps exactly in the form usersToIpcValue's list encodes; any step that
// meets something else fails, and the caller reads the decoded value instead.
class EncodedUsersReader {
public:
    explicit EncodedUsersReader(panecraft::ByteView bytes) : reader_(bytes) {}

    std::optional<std::vector<User>> read() {
        std::optional<std::size_t> count;
        // Every user map takes more bytes than its keys alone: a larger count cannot be honest.
        if (reader_.read_u8() != kList || !(count = reader_.read_size()) || *count > reader_.remaining() / kLeastUserBytes) {
            return std::nullopt;
        }
        std::vector<User> users(*count);
        for (User& user : users) {
            if (!readUser(user)) return std::nullopt;
        }
        if (!reader_.at_end()) return std::nullopt;
        return users;
    }

private:
    static constexpr std::size_t kLeastUserBytes = 64;

    bool readUser(User& user) {
        if (reader_.read_u8() != kMap || reader_.read_size() != kUserEntries) return false;
        if (!key(0) || !text(user.id) || !key(1) || !text(user.email) || !key(2) || !text(user.firstName) || !key(3) ||
            !text(user.lastName) || !key(4) || !text(user.photoUrl) || !key(5)) {
            return false;
        }
        std::int32_t status;
        if (reader_.read_u8() != kInt32 || !reader_.read_bytes(&status, 4) || status < 0 || status > 2) return false;
        user.status = UserStatus(status);
        if (!key(6)) return false;
        const auto service = reader_.read_u8();
        if (service == kTrue || service == kFalse) {
            user.serviceAccount = service == kTrue;
        } else if (service != kNull) {
            return false;
        }
        if (!key(7)) return false;
        const auto updated = reader_.read_u8();
        if (updated == kString) {
            const auto bytes = utf8();
            if (!bytes) return false;
            if (!lastTime_ || *bytes != lastTimeText_) {
                lastTime_ = zyn::readIso8601(QString::fromUtf8(bytes->data(), qsizetype(bytes->size())));
                if (!lastTime_) return false;
                lastTimeText_.assign(*bytes);
            }
            user.updatedAt = lastTime_;
        } else if (updated != kNull) {
            return false;
        }
        return true;
    }

    bool key(std::size_t index) {
        const IpcBytes& expected = encodedKeys()[index];
        const auto bytes = reader_.take(expected.size());
        return bytes && std::equal(expected.begin(), expected.end(), bytes->begin());
    }
    // A text's bytes after its tag, when they are valid UTF-8.
    std::optional<std::string_view> utf8() {
        const auto size = reader_.read_size();
        const auto bytes = size ? reader_.take(*size) : std::nullopt;
        if (!bytes || !panecraft::is_valid_utf8(*bytes)) return std::nullopt;
        return std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    }
    bool text(QString& out) {
        if (reader_.read_u8() != kString) return false;
        const auto bytes = utf8();
        if (!bytes) return false;
        out = QString::fromUtf8(bytes->data(), qsizetype(bytes->size()));
        return true;
    }

    panecraft::Reader reader_;
    std::string lastTimeText_;
    std::optional<DateTime> lastTime_;
};

}  // namespace

std::optional<std::vector<User>> usersFromEncoded(panecraft::ByteView bytes) { return EncodedUsersReader(bytes).read(); }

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
