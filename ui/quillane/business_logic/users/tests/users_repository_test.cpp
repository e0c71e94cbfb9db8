// The users a window reaches through the helper over the in-process relay, on a real database
// file: every read, both writes and both watches answer with the helper's rows; a rename stays in
// the helper; a malformed argument writes nothing.
#include "ui/quillane/business_logic/users/users_repository.h"

#include "kit/async/exception.h"
#include "kit/async/operation_errors.h"
#include "ui/quillane/database/zyn_database.h"
#include "kit/codec/standard_codec.h"
#include "ui/quillane/business_logic/users/tests/users_outcome.h"
#include "ui/quillane/business_logic/users/user_ipc_values.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/server_method_channel.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <string>

namespace quillane {
// GoogleTest finds PrintTo by the namespace of the printed type, so it stands in quillane next to
// User and not in the unnamed namespace below; a failed comparison then shows the user as text.
inline void PrintTo(const User& user, std::ostream* out) { *out << user.toString().toStdString(); }
}  // namespace quillane

namespace quillane::testing {
namespace {

// The stored column reads back as false when none was written, so every row here names it.
User user(const QString& id, const QString& firstName, UserStatus status = UserStatus::active, bool service = false) {
    User u;
    u.id = id;
    u.email = id + QStringLiteral("@example.com");
    u.firstName = firstName;
    u.lastName = QStringLiteral("Lovelace");
    u.photoUrl = QStringLiteral("https://example.com/") + id + QStringLiteral(".png");
    u.status = status;
    u.serviceAccount = service;
    return u;
}

QStringList idsOf(const std::vector<User>& users) {
    QStringList ids;
    for (const User& u : users) ids.push_back(u.id);
    return ids;
}

// Serves the users of a real database file on the in-process server, while the tests reach the
// same rows from both ends: a client from startClient and the helper's own users. The order of the
// members matters: users refers to the database, which needs the directory, and served goes first
// when the fixture ends.
class UsersRepositoryTest : public IpcFixture {
protected:
    UsersRepositoryTest() { database->sql(); }

    QTemporaryDir dir;
    std::shared_ptr<ZynDatabase> database = std::make_shared<ZynDatabase>(dir.filePath(ZynDatabase::fileName));
    std::shared_ptr<ZynDatabaseUsersRepository> users = std::make_shared<ZynDatabaseUsersRepository>(*database);
    IpcUsersRepositoryHandler served{*server_, users};
};

TEST_F(UsersRepositoryTest, AWindowReadsAndWritesTheHelpersUsers) {
    IpcUsersRepository client(startClient());

    User ada = user("ada", "Ada");
    // Six digits after the second, so a way that cuts the time to milliseconds would fail the
    // comparisons below.
    ada.updatedAt = converters::dateTimeFromSql(QStringLiteral("2024-05-01T10:00:00.456789Z"));
    await(client.upsert(ada));
    EXPECT_EQ(await(users->getUserById("ada")), ada);
    await(client.upsertMultiple({user("bob", "Bob"), user("bot", "Bot", UserStatus::active, true), user("gone", "Gone", UserStatus::deleted)}));
    // Asking by id also gives the service account and the deleted user, which getAllUsers below
    // leaves out.
    EXPECT_EQ(await(users->getUsersByIds({"bob", "bot", "gone"})).size(), 3u);

    EXPECT_EQ(await(client.getUserById("ada")), ada);
    EXPECT_EQ(await(client.getUserById("nobody")), std::nullopt);
    EXPECT_EQ(idsOf(await(client.getAllUsers())), (QStringList{"ada", "bob"}));
    // The order is by name and not by request, so ada comes before bob, and the unknown id is
    // dropped without an error.
    EXPECT_EQ(idsOf(await(client.getUsersByIds({"bob", "nobody", "ada"}))), (QStringList{"ada", "bob"}));
    EXPECT_EQ(await(client.getUsersByIds({})), std::vector<User>{});
    // The microseconds and the zone survive the text.
    EXPECT_EQ(await(client.getLastUpdatedAt()), ada.updatedAt);

    std::vector<std::vector<User>> people;
    std::vector<std::vector<User>> everyone;
    std::vector<std::optional<User>> carl;
    std::vector<kit::Subscription> subs;
    subs.push_back(client.watchAllUsers(false).listen([&](const auto& v) { people.push_back(v); }));
    subs.push_back(client.watchAllUsers(true).listen([&](const auto& v) { everyone.push_back(v); }));
    subs.push_back(client.watchUserById("carl").listen([&](const auto& v) { carl.push_back(v); }));
    pump();
    // A watch reports the present rows once before any change; for an id without a row that first
    // value is nullopt.
    ASSERT_EQ(people.size(), 1u);
    EXPECT_EQ(idsOf(people.back()), (QStringList{"ada", "bob"}));
    ASSERT_EQ(everyone.size(), 1u);
    EXPECT_EQ(idsOf(everyone.back()), (QStringList{"ada", "bob", "bot"}));
    EXPECT_EQ(carl, (std::vector<std::optional<User>>{std::nullopt}));

    // Carl arrives, then the helper renames him; a change to another row repeats nothing for him.
    await(users->upsert(user("carl", "Carl")));
    // A pump after each write lets its change reach the watches on its own; without it two writes
    // could arrive as one value and the counts below would be off.
    pump();
    await(users->update("carl", UserUpdate{.firstName = QStringLiteral("Charles")}));
    pump();
    await(users->update("bot", UserUpdate{.lastName = QStringLiteral("Machine")}));
    pump();
    // No user, Carl, Charles: the bot's later change adds nothing.
    ASSERT_EQ(carl.size(), 3u);
    EXPECT_EQ(carl[1], user("carl", "Carl"));
    EXPECT_EQ(carl[2]->firstName, "Charles");
    // The bot's rename changes only the list that holds it.
    EXPECT_EQ(people.size(), 3u);
    // The first list, Carl's arrival, his rename and the bot's rename make four; the list without
    // service accounts misses the last and stays at three.
    EXPECT_EQ(everyone.size(), 4u);
    // By name the list is Ada, Bob, Bot, Charles, so the bot is at index 2.
    EXPECT_EQ(everyone.back()[2].lastName, "Machine");

    // The catch checks the message as well as the type, and ADD_FAILURE is reached only when
    // update returns without throwing.
    try {
        await(client.update("ada", UserUpdate{.firstName = QStringLiteral("Augusta")}));
        ADD_FAILURE() << "update crossed the IPC";
    } catch (const kit::UnsupportedError& e) {
        EXPECT_EQ(e.message(), "update() is not supported over IPC");
    }
    EXPECT_EQ(await(users->getUserById("ada"))->firstName, "Ada");
}

// The time is absent in two cases: a table with no rows, and one whose only row was stored without
// a time.
TEST_F(UsersRepositoryTest, AnEmptyTableHasNoLastUpdateTime) {
    IpcUsersRepository client(startClient());
    EXPECT_EQ(await(client.getLastUpdatedAt()), std::nullopt);
    await(client.upsert(user("ada", "Ada")));
    EXPECT_EQ(await(client.getLastUpdatedAt()), std::nullopt);
}

TEST_F(UsersRepositoryTest, TheHelperRefusesWhatItDoesNotServeAndWritesNothingOfABadArgument) {
    ClientMethodChannel raw(startClient(), kUsersRepositoryChannel);
    // A valid user map, which is still wrong for upsertMultiple, as that takes a list.
    const IpcValue good = jsonToIpcValue(user("ada", "Ada").toJson());
    struct Refusal {
        const char* method;
        IpcValue argument;
        const char* says;
    };
    const Refusal refusals[] = {
        {"update", IpcValue(std::string("ada")), "Cannot handle method call!"},
        {"getUserById", IpcValue(std::int64_t{7}), "Expected a text"},
        {"getUsersByIds", jsonToIpcValue(kit::Json::array({"ada", 7})), "Expected a list of texts"},
        {"upsert", IpcValue(std::string("ada")), "Expected a user map"},
        // One bad row in the batch: the good one before it is not written either.
        {"upsertMultiple", jsonToIpcValue(kit::Json::array({user("ada", "Ada").toJson(), 5})), "Expected a user map"},
        {"upsertMultiple", good, "Expected a list of users"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.method);
        try {
            await(raw.invokeMethod(r.method, r.argument));
            ADD_FAILURE() << "answered";
        } catch (const RemoteException& e) {
            EXPECT_TRUE(e.message().contains(r.says)) << e.message().toStdString();
        }
    }
    // The table is still empty after the refusals, so the good user that came before the 5 in its
    // batch was not stored.
    EXPECT_EQ(await(users->getAllUsers()), std::vector<User>{});

    struct StreamRefusal {
        const char* method;
        IpcValue argument;
        const char* says;
    };
    const StreamRefusal streams[] = {
        {"watchUsers", IpcValue(), "Cannot register event sink handler!"},
        {"watchAllUsers", IpcValue(std::string("yes")), "Expected a Boolean"},
        {"watchUserById", IpcValue(std::int64_t{1}), "Expected a text"},
    };
    for (const StreamRefusal& r : streams) {
        SCOPED_TRACE(r.method);
        // A stream's refusal comes to the error callback and not as an exception from listen, so
        // it is collected here; sub has to stay alive until the pump has brought it in.
        std::optional<QString> error;
        auto sub = raw.receiveBroadcastStream(r.method, r.argument)
                       .listen([](const IpcValue&) {}, [&](std::exception_ptr e) { error = kit::describeException(e); });
        pump();
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->contains(r.says)) << error->toStdString();
    }
}

// A helper whose "getAllUsers" answers with the bytes a test gives, already encoded.
class EncodedUsersAnswerTest : public IpcFixture {
protected:
    // The handler reads answer when it is called, so a test sets the bytes first and then asks;
    // the bytes pass without being encoded again, even when they are broken.
    EncodedUsersAnswerTest() {
        channel.setEncodedMethodCallHandler("getAllUsers", [this](const QString&, IpcMethodCall) -> QCoro::Task<IpcBytes> {
            co_return answer;
        });
    }

    static std::string outcome(const std::function<std::vector<User>()>& read) { return usersOutcome(read); }
    // How a window read the answer before: the whole message decoded, then the users of its
    // result.
    static std::string readAsBefore(const IpcBytes& bytes) {
        return outcome([&] {
            // The bytes are wrapped as the result of call 1 and decoded as one message, so broken
            // bytes fail here as they would in a full decoding. The number only has to be there;
            // it is not compared.
            const detail::IpcMessage message = detail::decodeMessage(detail::encodeMethodCallResult(1, bytes));
            return usersFromIpcValue(std::get<detail::MethodCallResult>(message.value).result, "getAllUsers");
        });
    }

    ServerMethodChannel channel{*server_, kUsersRepositoryChannel};
    IpcBytes answer;
};

// The bytes of `from` with the first run `what` replaced by `with`.
IpcBytes replaced(IpcBytes from, const IpcBytes& what, const IpcBytes& with) {
    // Callers pass whole encoded values, their length included, so the new run may be longer than
    // the old: "Plain" has 5 bytes, its replacement 13.
    const auto at = std::search(from.begin(), from.end(), what.begin(), what.end());
    EXPECT_NE(at, from.end());
    if (at == from.end()) return from;
    // The erase makes the iterator invalid, so the place is kept as an offset.
    const auto offset = at - from.begin();
    from.erase(at, at + std::ptrdiff_t(what.size()));
    from.insert(from.begin() + offset, with.begin(), with.end());
    return from;
}

TEST_F(EncodedUsersAnswerTest, TheAnswersBytesReadAsTheDecodedAnswerDid) {
    User ada = user("ada", "Ada");
    ada.updatedAt = converters::dateTimeFromSql(QStringLiteral("2024-05-01T10:00:00.456789Z"));
    User zoe = user("zoë", QStringLiteral("Zoë 😀"), UserStatus::pending, true);
    zoe.updatedAt = ada.updatedAt;
    User local = user("local", "", UserStatus::deleted);
    local.updatedAt = converters::dateTimeFromSql(QStringLiteral("2024-05-01T10:00:00"));
    const std::vector<User> people{ada, zoe, local, user("plain", "Plain")};
    const auto encode = [](const IpcValue& value) { return panecraft::StandardMethodCodec::encode_message(value); };
    const IpcBytes good = encode(usersToIpcValue(people));
    const auto changedUser = [&](const char* key, IpcValue value) {
        IpcValue list = usersToIpcValue(people);
        // Works on a copy of the second user's map and puts it back, so an intact user still comes
        // before the changed one.
        panecraft::ValueMap map = *(*list.as_list())[1].as_map();
        map.insert(key, std::move(value));
        (*list.as_list())[1] = IpcValue(std::move(map));
        return encode(list);
    };
    panecraft::ValueMap reordered;
    const IpcValue adaAlone = usersToIpcValue({ada});
    for (const auto& [key, value] : *adaAlone.as_list()->front().as_map()) reordered.insert(key, value);
    // Taking the id out and inserting it again puts it last, with the other entries as they were.
    reordered.erase(IpcValue("id"));
    reordered.insert("id", "ada");
    const IpcBytes statusKey = encode(IpcValue("status"));
    const IpcBytes serviceKey = encode(IpcValue("service_account"));
    // The encoded key goes before the value's bytes, so replaced() hits the value of that key and
    // not the same bytes elsewhere.
    const auto withKey = [](IpcBytes key, std::initializer_list<std::uint8_t> value) {
        key.insert(key.end(), value);
        return key;
    };
    IpcBytes longer = good;
    // The byte at index 1 holds the length of the list, so with four users the answer claims five
    // here and three below, while the users' bytes stay the same.
    longer[1] = std::uint8_t(people.size() + 1);
    IpcBytes shorter = good;
    shorter[1] = std::uint8_t(people.size() - 1);
    IpcBytes trailing = good;
    trailing.push_back(0);
    const struct {
        const char* name;
        IpcBytes bytes;
    } cases[] = {
        {"the usual form", good},
        {"no users", encode(IpcValue(IpcValue::List{}))},
        {"a name that is not UTF-8", replaced(good, encode(IpcValue("Plain")), encode(IpcValue("Pl\xed\xa0\x80\xf0\x80\x80\x80\xe2\x82" "in")))},
        {"a status written as a long integer", replaced(good, withKey(statusKey, {3, 1, 0, 0, 0}), withKey(statusKey, {4, 1, 0, 0, 0, 0, 0, 0, 0}))},
        {"a service flag of an unknown kind", replaced(good, withKey(serviceKey, {1}), withKey(serviceKey, {20}))},
        {"a service flag as a number", changedUser("service_account", IpcValue(1))},
        {"a status as a double", changedUser("status", IpcValue(1.0))},
        {"an unknown status", changedUser("status", IpcValue(7))},
        {"a time that is no date", changedUser("updated_at", IpcValue("garbage"))},
        {"a null name", changedUser("first_name", IpcValue())},
        {"an entry more", changedUser("nickname", IpcValue("Countess"))},
        {"the entries in another order", encode(IpcValue(IpcValue::List{IpcValue(reordered)}))},
        {"a list that claims a user more", longer},
        {"a list that claims a user less", shorter},
        {"a byte after the list", trailing},
        {"the list cut short", IpcBytes(good.begin(), good.end() - 3)},
        {"no list", encode(IpcValue("users"))},
    };
    IpcUsersRepository window(startClient());
    for (const auto& c : cases) {
        answer = c.bytes;
        // Both sides become text first, so a case may succeed or fail as long as both ways agree.
        EXPECT_EQ(outcome([&] { return await(window.getAllUsers()); }), readAsBefore(c.bytes)) << c.name;
    }
    // Agreement alone would also hold if both ways failed, so the good bytes are checked against
    // the users themselves.
    answer = good;
    EXPECT_EQ(await(window.getAllUsers()), people);
}

}  // namespace
}  // namespace quillane::testing
