/*
 * Stores and reads users on both sides of an IPC channel. Where the database lives,
 * ZynDatabaseUsersRepository runs named queries and turns the rows into User objects.
 * IpcUsersRepository offers the same interface but sends its calls over the channel, except
 * `update`, which it refuses. IpcUsersRepositoryHandler answers those calls from the repository it
 * is given and checks the arguments first, so a method name or value shape changed on one side has
 * to change on the other. An absent user or time crosses as a null value.
 */
#include "ui/quillane/business_logic/users/users_repository.h"

#include "kit/async/stream_operators.h"
#include "kit/codec/standard_codec.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/business_logic/users/user_ipc_values.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_refusals.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

// A QCoro task starts running when it is called, and nothing here suspends, so the row is written
// by the time the caller holds the task. A failure is kept in the task and thrown when it is
// awaited.
QCoro::Task<> ZynDatabaseUsersRepository::upsert(User user) {
    database_.insertRow(queries::upsertUser, user.toColumns());
    co_return;
}

QCoro::Task<> ZynDatabaseUsersRepository::upsertMultiple(std::vector<User> users) {
    // One transaction surrounds the loop, so the rows go in together instead of one by one. They
    // are written in list order: of two users with the same id, the later one stays. The lambda
    // may capture by reference because `users` lives in the coroutine's frame.
    database_.sql().transaction([&] {
        for (const User& user : users) database_.insertRow(queries::upsertUser, user.toColumns());
    });
    co_return;
}

QCoro::Task<> ZynDatabaseUsersRepository::update(QString id, UserUpdate changes) {
    Companion row = Companion::of(QStringLiteral("users"));
    // An absent optional adds no column, while one holding an empty text does. With only
    // `lastName` set to "Lee", the row carries just `last_name`, and the stored first name and
    // photo stay untouched.
    if (changes.firstName) row.set(QStringLiteral("first_name"), *changes.firstName);
    if (changes.lastName) row.set(QStringLiteral("last_name"), *changes.lastName);
    if (changes.photoUrl) row.set(QStringLiteral("photo_url"), *changes.photoUrl);
    // Without a column there is nothing to set, so the database is not called.
    if (row.columnValues().empty()) co_return;
    database_.update(row, {{QStringLiteral("id"), id}});
}

QCoro::Task<std::optional<User>> ZynDatabaseUsersRepository::getUserById(QString id) {
    const auto row = database_.selectOneOrNone(queries::userById, {id});
    co_return row ? std::optional<User>(User::fromRow(*row)) : std::nullopt;
}

namespace {

// Keeps the order of the rows, and gives an empty list for no rows. It is also the mapper handed
// to `watch`, so single reads and streams convert rows alike.
std::vector<User> usersOf(const std::vector<kit::SqlRow>& rows) {
    std::vector<User> users;
    users.reserve(rows.size());
    for (const auto& row : rows) users.push_back(User::fromRow(row));
    return users;
}

}  // namespace

QCoro::Task<std::vector<User>> ZynDatabaseUsersRepository::getAllUsers() { co_return usersOf(database_.select(queries::allUsers)); }

QCoro::Task<IpcBytes> ZynDatabaseUsersRepository::getAllUsersEncoded() {
    // An empty `direct` means the rows could not be encoded this way; they are then read as users
    // and encoded by the codec. Both ways run the same query, so they have to yield the same users
    // in the same order.
    if (auto direct = encodeUsersRows(database_.sql(), QString::fromLatin1(queries::allUsers.sql))) co_return std::move(*direct);
    co_return panecraft::StandardMethodCodec::encode_message(usersToIpcValue(usersOf(database_.select(queries::allUsers))));
}

kit::Stream<std::vector<User>> ZynDatabaseUsersRepository::watchAllUsers(bool includeServiceAccounts) {
    const auto& query = includeServiceAccounts ? queries::allUsersIncludingServiceAccounts : queries::allUsers;
    // Lists are compared after conversion to users, so a table change that leaves this list equal,
    // such as one to a service account while those are excluded, sends nothing new.
    return kit::distinct(database_.watch<std::vector<User>>(query, {}, {}, usersOf).stream());
}

kit::Stream<std::optional<User>> ZynDatabaseUsersRepository::watchUserById(QString id) {
    // A missing row is a value of the stream and not an error, so a watch can begin before the
    // user is stored and can tell when the row goes away.
    const auto oneUserOf = [](const std::vector<kit::SqlRow>& rows) {
        return rows.empty() ? std::nullopt : std::optional<User>(User::fromRow(rows.front()));
    };
    return kit::distinct(database_.watch<std::optional<User>>(queries::userById, {id}, {}, oneUserOf).stream());
}

QCoro::Task<std::vector<User>> ZynDatabaseUsersRepository::getUsersByIds(QStringList ids) {
    // The ids travel in the separate list argument, while the single parameters stay empty. The
    // result follows the query's order, so callers must match users by id and not by position.
    kit::SqlParams list;
    for (const auto& id : ids) list.emplace_back(id);
    co_return usersOf(database_.select(queries::usersByIds, {}, list));
}

QCoro::Task<std::optional<DateTime>> ZynDatabaseUsersRepository::getLastUpdatedAt() {
    // "_c0" is the name under which the query's one value is read, so it has to stay in step with
    // that query. A NULL there becomes none.
    const auto latest = database_.selectOne(queries::lastUpdatedAt).textOrNull(QStringLiteral("_c0"));
    co_return latest ? std::optional<DateTime>(converters::dateTimeFromSql(*latest)) : std::nullopt;
}

namespace {

IpcValue userOrNullValue(const std::optional<User>& user) { return user ? userToIpcValue(*user) : IpcValue(); }

// Accepts two shapes: null for no such user, and an object. Anything else is refused here, before
// User::fromJson looks for fields in it.
std::optional<User> userOrNullFromJson(const kit::Json& json) {
    if (json.is_null()) return std::nullopt;
    if (!json.is_object()) throw kit::FormatException(QStringLiteral("Expected a user map or null"), kit::dumpJsonText(json));
    return User::fromJson(json);
}

// The value is turned into JSON first, so the type check and the dump in the error work on the
// same form. An empty text passes.
QString textArgument(const IpcValue& arguments) {
    const kit::Json json = ipcValueToJson(arguments);
    if (!json.is_string()) throw kit::ArgumentError(kit::dumpJsonText(json), QStringLiteral("arguments"), QStringLiteral("Expected a text"));
    return QString::fromStdString(json.get<std::string>());
}

QStringList textsArgument(const IpcValue& arguments) {
    const kit::Json json = ipcValueToJson(arguments);
    // Both checks below raise the same error, and it carries the whole received value, not just
    // the item at fault: for ["a", 7] the dump holds both items.
    const auto refuse = [&json] {
        return kit::ArgumentError(kit::dumpJsonText(json), QStringLiteral("arguments"), QStringLiteral("Expected a list of texts"));
    };
    if (!json.is_array()) throw refuse();
    QStringList texts;
    for (const auto& text : json) {
        if (!text.is_string()) throw refuse();
        texts.push_back(QString::fromStdString(text.get<std::string>()));
    }
    return texts;
}

}  // namespace

IpcUsersRepository::IpcUsersRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kUsersRepositoryChannel)) {}

QCoro::Task<> IpcUsersRepository::upsert(User user) {
    const IpcValue argument = userToIpcValue(user);
    co_await channel_->invokeMethod(QStringLiteral("upsert"), argument);
}

QCoro::Task<> IpcUsersRepository::upsertMultiple(std::vector<User> users) {
    const IpcValue argument = usersToIpcValue(users);
    co_await channel_->invokeMethod(QStringLiteral("upsertMultiple"), argument);
}

// The parameters are unnamed because nothing is sent. `co_return` makes this a coroutine, so the
// refusal is kept in the task and reaches the caller on await, as failures of the other calls do.
QCoro::Task<> IpcUsersRepository::update(QString, UserUpdate) {
    refuseOverIpc(QStringLiteral("update"));
    co_return;
}

QCoro::Task<std::optional<User>> IpcUsersRepository::getUserById(QString id) {
    const IpcValue argument(id.toStdString());
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getUserById"), argument);
    co_return userOrNullFromJson(ipcValueToJson(answer));
}

QCoro::Task<std::vector<User>> IpcUsersRepository::getAllUsers() {
    // The answer's bytes read straight into the users where they are in the usual form.
    auto direct = std::make_shared<std::optional<std::vector<User>>>();
    // The callback fills `direct` and returns whether it could read the bytes. Its own copy of the
    // shared pointer keeps that target alive as long as the callback exists, even if this
    // coroutine is already gone.
    auto asking = channel_->invokeMethodReadingResult(QStringLiteral("getAllUsers"), IpcValue(),
                                                      [direct](panecraft::ByteView bytes) {
                                                          *direct = usersFromEncoded(bytes);
                                                          return direct->has_value();
                                                      });
    const IpcValue answer = co_await std::move(asking);
    // Tests the optional and not the vector, so a list that was read and is empty still counts as
    // the answer. If the bytes were not read directly, the decoded `answer` is converted instead.
    if (*direct) co_return std::move(**direct);
    co_return usersFromIpcValue(answer, QStringLiteral("getAllUsers"));
}

kit::Stream<std::vector<User>> IpcUsersRepository::watchAllUsers(bool includeServiceAccounts) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchAllUsers"), IpcValue(includeServiceAccounts)),
                    [](const IpcValue& value) { return usersFromIpcValue(value, QStringLiteral("watchAllUsers")); });
}

QCoro::Task<std::vector<User>> IpcUsersRepository::getUsersByIds(QStringList ids) {
    kit::Json list = kit::Json::array();
    for (const QString& id : ids) list.push_back(id.toStdString());
    const IpcValue argument = jsonToIpcValue(list);
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getUsersByIds"), argument);
    co_return usersFromIpcValue(answer, QStringLiteral("getUsersByIds"));
}

QCoro::Task<std::optional<DateTime>> IpcUsersRepository::getLastUpdatedAt() {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getLastUpdatedAt"));
    const kit::Json json = ipcValueToJson(answer);
    if (json.is_null()) co_return std::nullopt;
    if (!json.is_string()) throw kit::FormatException(QStringLiteral("Expected a date-time text or null"), kit::dumpJsonText(json));
    // The handler writes the time with dateTimeToSql, so the converter for stored times reads it
    // back here.
    co_return converters::dateTimeFromSql(QString::fromStdString(json.get<std::string>()));
}

kit::Stream<std::optional<User>> IpcUsersRepository::watchUserById(QString id) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchUserById"), IpcValue(id.toStdString())),
                    [](const IpcValue& value) { return userOrNullFromJson(ipcValueToJson(value)); });
}

// Builds two tables, one of streams and one of methods, keyed by the names IpcUsersRepository
// uses. Each entry copies the shared pointer, so the repository lives as long as the entries do. A
// coroutine's frame holds its parameters but not the lambda's captures, so the answers use
// `repository` only before they first suspend; keep to that when adding one.
IpcUsersRepositoryHandler::IpcUsersRepositoryHandler(EngineContext& context, std::shared_ptr<UsersRepository> repository) {
    using Handler = IpcStreamChannelHandler;
    std::map<QString, Handler::StreamStarter> streams{
        {QStringLiteral("watchAllUsers"),
         [repository](const IpcValue& arguments) {
             // Only a real Boolean will do: null or 1 is refused before a watch starts.
             const kit::Json flag = ipcValueToJson(arguments);
             if (!flag.is_boolean()) {
                 throw kit::ArgumentError(kit::dumpJsonText(flag), QStringLiteral("arguments"), QStringLiteral("Expected a Boolean"));
             }
             return kit::map(repository->watchAllUsers(flag.get<bool>()),
                             [](const std::vector<User>& users) { return usersToIpcValue(users); });
         }},
        {QStringLiteral("watchUserById"), [repository](const IpcValue& arguments) {
             return kit::map(repository->watchUserById(textArgument(arguments)),
                             [](const std::optional<User>& user) { return userOrNullValue(user); });
         }}};
    std::map<QString, Handler::MethodAnswer> answers{
        {QStringLiteral("getAllUsers"),
         [repository](IpcValue) -> QCoro::Task<IpcValue> {
             const auto users = co_await repository->getAllUsers();
             co_return usersToIpcValue(users);
         }},
        {QStringLiteral("getUserById"),
         [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             const QString id = textArgument(arguments);
             const auto user = co_await repository->getUserById(id);
             co_return userOrNullValue(user);
         }},
        {QStringLiteral("getUsersByIds"),
         [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             const QStringList ids = textsArgument(arguments);
             const auto users = co_await repository->getUsersByIds(ids);
             co_return usersToIpcValue(users);
         }},
        {QStringLiteral("upsert"),
         [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             const kit::Json json = ipcValueToJson(arguments);
             // Checked ahead of User::fromJson, so a wrong shape is reported as an argument error
             // and the repository is not called.
             if (!json.is_object()) throw kit::ArgumentError(kit::dumpJsonText(json), QStringLiteral("arguments"), QStringLiteral("Expected a user map"));
             co_await repository->upsert(User::fromJson(json));
             co_return IpcValue();
         }},
        {QStringLiteral("upsertMultiple"),
         [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             // Every map read before anything is written: one bad row writes none.
             auto users = usersFromIpcValue(arguments, QStringLiteral("arguments"));
             co_await repository->upsertMultiple(std::move(users));
             co_return IpcValue();
         }},
        {QStringLiteral("getLastUpdatedAt"), [repository](IpcValue) -> QCoro::Task<IpcValue> {
             const auto latest = co_await repository->getLastUpdatedAt();
             co_return latest ? IpcValue(converters::dateTimeToSql(*latest).toStdString()) : IpcValue();
         }}};
    auto channel = std::make_shared<Handler>(context, kUsersRepositoryChannel, std::move(streams), Handler::MethodCalls::refuse, std::move(answers));
    // Storage that writes the list's bytes itself answers with them.
    if (auto direct = std::dynamic_pointer_cast<UsersInIpcForm>(repository)) {
        // Reached only if the repository also implements UsersInIpcForm, as
        // ZynDatabaseUsersRepository does. Otherwise the cast gives null and "getAllUsers" keeps
        // its answer from the table above. `direct` shares ownership with `repository`.
        channel->answerEncoded(QStringLiteral("getAllUsers"), [direct](IpcValue) { return direct->getAllUsersEncoded(); });
    }
    // The member is a shared_ptr<void>, which still destroys the handler as its real type, so the
    // header need not name that type.
    channel_ = std::move(channel);
}

IpcUsersRepositoryHandler::~IpcUsersRepositoryHandler() = default;

}  // namespace quillane
