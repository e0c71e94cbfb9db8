#include "ui/quillane/business_logic/users/users_repository.h"

#include "kit/async/exception.h"
#include "kit/async/operation_errors.h"
#include "kit/async/stream_operators.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

QCoro::Task<> ZynUsersRepository::upsert(User user) {
    database_.insertRow(queries::upsertUser, user.toColumns());
    co_return;
}

QCoro::Task<> ZynUsersRepository::upsertMultiple(std::vector<User> users) {
    database_.sql().transaction([&] {
        for (const User& user : users) database_.insertRow(queries::upsertUser, user.toColumns());
    });
    co_return;
}

QCoro::Task<> ZynUsersRepository::update(QString id, UserUpdate changes) {
    Companion row = Companion::of(QStringLiteral("users"));
    if (changes.firstName) row.set(QStringLiteral("first_name"), *changes.firstName);
    if (changes.lastName) row.set(QStringLiteral("last_name"), *changes.lastName);
    if (changes.photoUrl) row.set(QStringLiteral("photo_url"), *changes.photoUrl);
    if (row.columnValues().empty()) co_return;
    database_.update(row, {{QStringLiteral("id"), id}});
}

QCoro::Task<std::optional<User>> ZynUsersRepository::getUserById(QString id) {
    const auto row = database_.selectOneOrNone(queries::userById, {id});
    co_return row ? std::optional<User>(User::fromRow(*row)) : std::nullopt;
}

namespace {

std::vector<User> usersOf(const std::vector<kit::SqlRow>& rows) {
    std::vector<User> users;
    users.reserve(rows.size());
    for (const auto& row : rows) users.push_back(User::fromRow(row));
    return users;
}

}  // namespace

QCoro::Task<std::vector<User>> ZynUsersRepository::getAllUsers() { co_return usersOf(database_.select(queries::allUsers)); }

kit::Stream<std::vector<User>> ZynUsersRepository::watchAllUsers(bool includeServiceAccounts) {
    const auto& query = includeServiceAccounts ? queries::allUsersIncludingServiceAccounts : queries::allUsers;
    return kit::distinct(database_.watch<std::vector<User>>(query, {}, {}, usersOf).stream());
}

kit::Stream<std::optional<User>> ZynUsersRepository::watchUserById(QString id) {
    return kit::distinct(database_
                             .watch<std::optional<User>>(queries::userById, {id}, {},
                                                         [](const std::vector<kit::SqlRow>& rows) -> std::optional<User> {
                                                             if (rows.empty()) return std::nullopt;
                                                             return User::fromRow(rows.front());
                                                         })
                             .stream());
}

QCoro::Task<std::vector<User>> ZynUsersRepository::getUsersByIds(QStringList ids) {
    kit::SqlParams list;
    for (const auto& id : ids) list.emplace_back(id);
    co_return usersOf(database_.select(queries::usersByIds, {}, list));
}

QCoro::Task<std::optional<DateTime>> ZynUsersRepository::getLastUpdatedAt() {
    const auto latest = database_.selectOne(queries::lastUpdatedAt).textOrNull(QStringLiteral("_c0"));
    co_return latest ? std::optional<DateTime>(converters::dateTimeFromSql(*latest)) : std::nullopt;
}

namespace {

User userOf(const kit::Json& json) {
    if (!json.is_object()) throw kit::FormatException(QStringLiteral("Expected a user"), kit::dumpJsonText(json));
    return User::fromJson(json);
}

std::vector<User> usersFromIpc(const IpcValue& value) {
    const kit::Json list = ipcValueToJson(value);
    if (!list.is_array()) throw kit::FormatException(QStringLiteral("Expected a list of users"), kit::dumpJsonText(list));
    std::vector<User> users;
    users.reserve(list.size());
    for (const auto& item : list) users.push_back(userOf(item));
    return users;
}

std::optional<User> optionalUserOf(const IpcValue& value) {
    if (value.is_null()) return std::nullopt;
    return userOf(ipcValueToJson(value));
}

IpcValue usersValue(const std::vector<User>& users) {
    kit::Json list = kit::Json::array();
    for (const auto& user : users) list.push_back(user.toJson());
    return jsonToIpcValue(list);
}

IpcValue optionalUserValue(const std::optional<User>& user) { return user ? jsonToIpcValue(user->toJson()) : IpcValue(); }

QString idOf(const IpcValue& value) {
    const std::string* text = value.as_string();
    if (!text) throw kit::ArgumentError(std::nullopt, QStringLiteral("id"), QStringLiteral("Expected a text"));
    return QString::fromStdString(*text);
}

bool flagOf(const IpcValue& value) {
    const bool* flag = value.as_bool();
    if (!flag) throw kit::ArgumentError(std::nullopt, QStringLiteral("includeServiceAccounts"), QStringLiteral("Expected a bool"));
    return *flag;
}

}  // namespace

IpcUsersRepository::IpcUsersRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kUsersRepositoryChannel)) {}

QCoro::Task<> IpcUsersRepository::upsert(User user) {
    const auto channel = channel_;
    co_await channel->invokeMethod(QStringLiteral("upsert"), jsonToIpcValue(user.toJson()));
}

QCoro::Task<> IpcUsersRepository::upsertMultiple(std::vector<User> users) {
    const auto channel = channel_;
    co_await channel->invokeMethod(QStringLiteral("upsertMultiple"), usersValue(users));
}

QCoro::Task<> IpcUsersRepository::update(QString, UserUpdate) {
    throw kit::UnsupportedError(QStringLiteral("update() is not supported over IPC"));
    co_return;
}

QCoro::Task<std::optional<User>> IpcUsersRepository::getUserById(QString id) {
    const auto channel = channel_;
    co_return optionalUserOf(co_await channel->invokeMethod(QStringLiteral("getUserById"), IpcValue(id.toStdString())));
}

QCoro::Task<std::vector<User>> IpcUsersRepository::getAllUsers() {
    const auto channel = channel_;
    co_return usersFromIpc(co_await channel->invokeMethod(QStringLiteral("getAllUsers")));
}

kit::Stream<std::vector<User>> IpcUsersRepository::watchAllUsers(bool includeServiceAccounts) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchAllUsers"), IpcValue(includeServiceAccounts)),
                    [](const IpcValue& value) { return usersFromIpc(value); });
}

kit::Stream<std::optional<User>> IpcUsersRepository::watchUserById(QString id) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchUserById"), IpcValue(id.toStdString())), optionalUserOf);
}

QCoro::Task<std::vector<User>> IpcUsersRepository::getUsersByIds(QStringList ids) {
    const auto channel = channel_;
    co_return usersFromIpc(co_await channel->invokeMethod(QStringLiteral("getUsersByIds"), ipcTextList(ids)));
}

QCoro::Task<std::optional<DateTime>> IpcUsersRepository::getLastUpdatedAt() {
    const auto channel = channel_;
    const IpcValue answer = co_await channel->invokeMethod(QStringLiteral("getLastUpdatedAt"));
    if (answer.is_null()) co_return std::nullopt;
    co_return converters::dateTimeFromSql(idOf(answer));
}

std::shared_ptr<void> serveUsersRepository(EngineContext& context, std::shared_ptr<UsersRepository> repository) {
    using Answer = IpcStreamChannelHandler::MethodAnswer;
    using Repository = std::shared_ptr<UsersRepository>;
    std::map<QString, Answer> answers{
        {QStringLiteral("getAllUsers"), [repository](IpcValue) -> QCoro::Task<IpcValue> {
             return [](Repository r) -> QCoro::Task<IpcValue> { co_return usersValue(co_await r->getAllUsers()); }(repository);
         }},
        {QStringLiteral("getUserById"), [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             return [](Repository r, QString id) -> QCoro::Task<IpcValue> {
                 co_return optionalUserValue(co_await r->getUserById(std::move(id)));
             }(repository, idOf(arguments));
         }},
        {QStringLiteral("getUsersByIds"), [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             return [](Repository r, QStringList ids) -> QCoro::Task<IpcValue> {
                 co_return usersValue(co_await r->getUsersByIds(std::move(ids)));
             }(repository, ipcTextsOf(arguments));
         }},
        {QStringLiteral("upsert"), [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             return [](Repository r, User user) -> QCoro::Task<IpcValue> {
                 co_await r->upsert(std::move(user));
                 co_return IpcValue(std::int64_t{1});
             }(repository, userOf(ipcValueToJson(arguments)));
         }},
        {QStringLiteral("upsertMultiple"), [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             return [](Repository r, std::vector<User> users) -> QCoro::Task<IpcValue> {
                 co_await r->upsertMultiple(std::move(users));
                 co_return IpcValue();
             }(repository, usersFromIpc(arguments));
         }},
        {QStringLiteral("getLastUpdatedAt"), [repository](IpcValue) -> QCoro::Task<IpcValue> {
             return [](Repository r) -> QCoro::Task<IpcValue> {
                 const auto latest = co_await r->getLastUpdatedAt();
                 co_return latest ? IpcValue(converters::dateTimeToSql(*latest).toStdString()) : IpcValue();
             }(repository);
         }},
    };
    std::map<QString, IpcStreamChannelHandler::StreamStarter> streams{
        {QStringLiteral("watchAllUsers"),
         [repository](const IpcValue& arguments) { return kit::map(repository->watchAllUsers(flagOf(arguments)), usersValue); }},
        {QStringLiteral("watchUserById"),
         [repository](const IpcValue& arguments) { return kit::map(repository->watchUserById(idOf(arguments)), optionalUserValue); }},
    };
    return std::make_shared<IpcStreamChannelHandler>(context, kUsersRepositoryChannel, std::move(streams),
                                                     IpcStreamChannelHandler::MethodCalls::refuse, std::move(answers),
                                                     IpcStreamChannelHandler::OtherStreams::cannotRegister);
}

}  // namespace quillane
