// Users in their IPC form: made without the JSON document, read without it, and read straight
// from the rows; each gives exactly what the way through User::toJson / User::fromJson /
// User::fromRow gives, bytes on the wire and errors included.
#include "ui/quillane/business_logic/users/user_ipc_values.h"

#include "kit/async/exception.h"
#include "kit/async/wait.h"
#include "kit/codec/standard_codec.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/users/tests/users_outcome.h"
#include "ui/quillane/business_logic/users/users_repository.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/ipc_values.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quillane {
namespace {

using panecraft::StandardMethodCodec;
using panecraft::ValueMap;

// Leaves status, serviceAccount and updatedAt as User sets them, so a user that changes none of
// them, such as "plain", also tests those defaults.
User person(const QString& id, const QString& first, const QString& last) {
    User u;
    u.id = id;
    u.email = id + QStringLiteral("@example.com");
    u.firstName = first;
    u.lastName = last;
    u.photoUrl = QStringLiteral("https://example.com/") + id + QStringLiteral(".png");
    return u;
}

// The users differ where two ways of reading could part: a time with microseconds and a zone, one
// without a zone, text beyond ASCII, empty names, and a service flag set to true, set to false or
// not set. The first, ada, has both a flag and a time, and the altered maps below start from her.
std::vector<User> people() {
    User ada = person("ada", "Ada", "Lovelace");
    ada.serviceAccount = false;
    ada.updatedAt = converters::dateTimeFromSql(QStringLiteral("2024-05-01T10:00:00.456789Z"));
    User zoe = person("zoë", QStringLiteral("Zoë 😀"), QStringLiteral("Ça"));
    zoe.status = UserStatus::pending;
    zoe.serviceAccount = false;
    zoe.updatedAt = converters::dateTimeFromSql(QStringLiteral("2024-05-01T10:00:00"));  // local time
    User gone = person("gone", "", "");
    gone.status = UserStatus::deleted;
    User bot = person("bot", "Bot", "Machine");
    bot.serviceAccount = true;
    return {ada, zoe, gone, person("plain", "Plain", "Row"), bot};
}

// Comparing encoded bytes is stricter than comparing values: the order of the map entries and the
// width of the integers count too.
IpcBytes bytesOf(const IpcValue& value) { return StandardMethodCodec::encode_message(value); }

// How a window read a list of users before, through the JSON document.
std::vector<User> readThroughJson(const IpcValue& value) {
    const kit::Json json = ipcValueToJson(value);
    // The kind and the text of these errors matter, since outcome() puts the described error into
    // the compared string.
    if (!json.is_array()) throw kit::ArgumentError(kit::dumpJsonText(json), "answer", QStringLiteral("Expected a list of users"));
    std::vector<User> users;
    for (const auto& user : json) {
        if (!user.is_object()) throw kit::ArgumentError(kit::dumpJsonText(user), "answer", QStringLiteral("Expected a user map"));
        users.push_back(User::fromJson(user));
    }
    return users;
}

std::string outcome(const std::function<std::vector<User>()>& read) { return testing::usersOutcome(read); }

// Writing is checked against toJson user by user, so that a failure names its user, and again for
// the whole list; reading is then checked by a round trip and with an empty list.
TEST(UserIpcValues, UsersCrossAsTheirJsonMapsWouldAndReadBackWhole) {
    kit::Json list = kit::Json::array();
    for (const User& user : people()) {
        EXPECT_EQ(bytesOf(userToIpcValue(user)), bytesOf(jsonToIpcValue(user.toJson()))) << user.id.toStdString();
        list.push_back(user.toJson());
    }
    EXPECT_EQ(bytesOf(usersToIpcValue(people())), bytesOf(jsonToIpcValue(list)));
    EXPECT_EQ(usersFromIpcValue(usersToIpcValue(people()), "answer"), people());
    EXPECT_EQ(usersFromIpcValue(IpcValue(IpcValue::List{}), "answer"), std::vector<User>{});
}

// No case states a result of its own: usersFromIpcValue has to give the same users or the same
// error as the reading through JSON, whichever that is.
TEST(UserIpcValues, AnyOtherListReadsAsTheJsonReadingDoes) {
    const IpcValue good = userToIpcValue(people().front());
    // Puts the changed copy second, after an intact user, so the odd entry is met when one good
    // entry has already come before it.
    const auto with = [&good](const char* key, IpcValue value) {
        ValueMap map = *good.as_map();
        map.insert(key, std::move(value));
        return IpcValue(IpcValue::List{good, IpcValue(std::move(map))});
    };
    // The map without the key stands alone in its list, so an error cannot come from another
    // entry.
    const auto without = [&good](const char* key) {
        ValueMap map = *good.as_map();
        map.erase(IpcValue(key));
        return IpcValue(IpcValue::List{IpcValue(std::move(map))});
    };
    ValueMap reordered;
    // Walking the entries backwards gives the same keys and values in reverse order, which a
    // reading that goes by position would mix up.
    for (auto it = good.as_map()->entries().rbegin(); it != good.as_map()->entries().rend(); ++it) reordered.insert(it->first, it->second);
    ValueMap numberKey = *good.as_map();
    numberKey.insert(IpcValue(7), IpcValue("a key that is no text"));
    const struct {
        const char* name;
        IpcValue value;
    } cases[] = {
        {"not a list", IpcValue(std::int64_t{5})},
        {"an entry that is no map", IpcValue(IpcValue::List{good, IpcValue("ada")})},
        {"no id", without("id")},
        {"a null name", with("first_name", IpcValue())},
        {"a number for a name", with("last_name", IpcValue(std::int64_t{3}))},
        {"a text status", with("status", IpcValue("active"))},
        {"an unknown status", with("status", IpcValue(std::int64_t{7}))},
        {"a text service flag", with("service_account", IpcValue("yes"))},
        {"no service flag", without("service_account")},
        {"a time that is no date", with("updated_at", IpcValue("garbage"))},
        {"a time in milliseconds", with("updated_at", IpcValue(std::int64_t{1714557600000}))},
        {"no time", without("updated_at")},
        {"an entry more", with("nickname", IpcValue("Countess"))},
        {"the entries in another order", IpcValue(IpcValue::List{IpcValue(reordered)})},
        {"a key that is no text", IpcValue(IpcValue::List{IpcValue(numberKey)})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome([&] { return usersFromIpcValue(c.value, "answer"); }), outcome([&] { return readThroughJson(c.value); }))
            << c.name;
    }
}

// Holds a table filled with people() and reads it in three ways: through User rows, through the
// encoded answer, and straight by encodeUsersRows. The members are destroyed in reverse order, so
// the repository goes before the database it uses, and the database before its directory.
class UserRowsTest : public ::testing::Test {
protected:
    UserRowsTest() {
        kit::runPostedUntilDone(repository.upsertMultiple(people()), 10000);
    }

    // The list as the handler answered it before: every row through User.
    std::string throughUsers() {
        return outcome([&] { return kit::runPostedUntilDone(repository.getAllUsers(), 10000); });
    }
    std::string inIpcForm() { return outcome([&] { return readThroughJson(encoded(repository)); }); }
    // Empty when the rows cannot be written straight into their maps, in which case the repository
    // has to go through User.
    std::optional<IpcBytes> direct() { return encodeUsersRows(database.sql(), QString::fromLatin1(queries::allUsers.sql)); }
    // The encoded list the handler answers with, decoded.
    static IpcValue encoded(ZynDatabaseUsersRepository& users) {
        return *StandardMethodCodec::decode_message(kit::runPostedUntilDone(users.getAllUsersEncoded(), 10000));
    }

    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    ZynDatabaseUsersRepository repository{database};
};

// Checks the direct encoding against the users encoded from their rows, then the repository's
// encoded answer, then the decoding back to users.
TEST_F(UserRowsTest, RowsReadStraightIntoTheirMapsWriteWhatTheUserRowsDo) {
    // Two rows sharing a time, a time in another spelling, and no time.
    database.sql().executeScript("UPDATE users SET updated_at = '2024-05-01T10:00:00.456789Z' WHERE id = 'plain';"
                                 "INSERT INTO users VALUES ('odd', 'odd@example.com', 'Odd', 'Time', '', 1, 0, '2024-05-01 12:30:00+02:00')");
    const auto users = kit::runPostedUntilDone(repository.getAllUsers(), 10000);
    // Of the five people, gone is deleted and bot is a service account, so neither is listed; ada,
    // zoe and plain remain, and the inserted odd makes four.
    ASSERT_EQ(users.size(), 4u);
    const auto read = direct();
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, bytesOf(usersToIpcValue(users)));
    EXPECT_EQ(kit::runPostedUntilDone(repository.getAllUsersEncoded(), 10000), bytesOf(usersToIpcValue(users)));
    EXPECT_EQ(usersFromEncoded(*read), users);
}

TEST_F(UserRowsTest, RowsOnlyTheUserRowsReadAlikeTakeThatWay) {
    const char* odd[] = {
        "UPDATE users SET first_name = CAST(x'41ff' AS TEXT) WHERE id = 'ada'",  // not UTF-8
        "UPDATE users SET last_name = x'4142' WHERE id = 'ada'",                // a blob
        "UPDATE users SET status = 7 WHERE id = 'ada'",
        "UPDATE users SET updated_at = 'yesterday' WHERE id = 'ada'",
        "UPDATE users SET updated_at = CAST(x'323032342d30352d3031ff' AS TEXT) WHERE id = 'ada'",  // not UTF-8
        "UPDATE users SET updated_at = x'32303234' WHERE id = 'ada'",         // a blob
    };
    // Each change gets a database of its own, so one odd row cannot hide the effect of the next.
    for (const char* change : odd) {
        QTemporaryDir own;
        ZynDatabase db(own.filePath(ZynDatabase::fileName));
        ZynDatabaseUsersRepository users(db);
        kit::runPostedUntilDone(users.upsertMultiple(people()), 10000);
        db.sql().executeScript(QString::fromLatin1(change));
        // The direct encoding has to decline the whole table for one odd row; the encoded answer
        // must still match getAllUsers, its error included.
        EXPECT_FALSE(encodeUsersRows(db.sql(), QString::fromLatin1(queries::allUsers.sql))) << change;
        EXPECT_EQ(outcome([&] { return readThroughJson(encoded(users)); }),
                  outcome([&] { return kit::runPostedUntilDone(users.getAllUsers(), 10000); }))
            << change;
    }
    // The fixture's own table was not changed and serves as the plain case.
    EXPECT_EQ(inIpcForm(), throughUsers());
}

}  // namespace
}  // namespace quillane
