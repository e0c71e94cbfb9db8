#pragma once

#include "kit/async/stream.h"
#include "kit/codec/value.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/ipc/ipc_message.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class ClientMethodChannel;
class EngineContext;
class ZynDatabase;

// The columns of a user's row that an update may change; absent ones stay as they are.
struct UserUpdate {
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> photoUrl;
};

// The users table: the signed-in user and everyone the user shares with.
class UsersRepository {
public:
    virtual ~UsersRepository() = default;
    // Inserts the row, or replaces the row of that id.
    virtual QCoro::Task<> upsert(User user) = 0;
    // All rows in one database batch, new ids inserted, existing rows replaced whole.
    virtual QCoro::Task<> upsertMultiple(std::vector<User> users) = 0;
    // Only the given columns of the row `id`.
    virtual QCoro::Task<> update(QString id, UserUpdate changes) = 0;
    virtual QCoro::Task<std::optional<User>> getUserById(QString id) = 0;
    // The users that are not deleted and not service accounts, by first then last name.
    virtual QCoro::Task<std::vector<User>> getAllUsers() = 0;
    // The same list (service accounts too when asked), again after every change of the table.
    virtual kit::Stream<std::vector<User>> watchAllUsers(bool includeServiceAccounts) = 0;
    // The stored users among the ids, by name; unknown ids are left out.
    virtual QCoro::Task<std::vector<User>> getUsersByIds(QStringList ids) = 0;
    // The newest `updatedAt` over all rows, or none when no row has one.
    virtual QCoro::Task<std::optional<DateTime>> getLastUpdatedAt() = 0;
    // The row, or none while it is not stored; a value equal to the one before is dropped.
    virtual kit::Stream<std::optional<User>> watchUserById(QString id) = 0;
};

// Storage that writes getAllUsers' list straight to the bytes it crosses the IPC in (the
// encoded list of user maps), with no User rows or values in between; the IPC handler answers
// with them where its repository has them.
class UsersInIpcForm {
public:
    virtual ~UsersInIpcForm() = default;
    virtual QCoro::Task<IpcBytes> getAllUsersEncoded() = 0;
};

// The server engine's users over its database.
class ZynDatabaseUsersRepository final : public UsersRepository, public UsersInIpcForm {
public:
    explicit ZynDatabaseUsersRepository(ZynDatabase& database) : database_(database) {}

    QCoro::Task<> upsert(User user) override;
    QCoro::Task<> upsertMultiple(std::vector<User> users) override;
    QCoro::Task<> update(QString id, UserUpdate changes) override;
    QCoro::Task<std::optional<User>> getUserById(QString id) override;
    QCoro::Task<std::vector<User>> getAllUsers() override;
    kit::Stream<std::vector<User>> watchAllUsers(bool includeServiceAccounts) override;
    QCoro::Task<std::vector<User>> getUsersByIds(QStringList ids) override;
    QCoro::Task<std::optional<DateTime>> getLastUpdatedAt() override;
    kit::Stream<std::optional<User>> watchUserById(QString id) override;
    // The rows written to their bytes where SQLite holds them; rows only User reads alike (see
    // encodeUsersRows) take the way through getAllUsers().
    QCoro::Task<IpcBytes> getAllUsersEncoded() override;

private:
    ZynDatabase& database_;
};

inline const QString kUsersRepositoryChannel = QStringLiteral("UsersRepository");

// A window's users over "UsersRepository": every row travels as its JSON map, the last update
// time as its ISO-8601 text. `update` stays in the helper (only its account and collaborator
// handlers rename users): it fails at once with kit::UnsupportedError "update() is not supported
// over IPC".
class IpcUsersRepository final : public UsersRepository {
public:
    explicit IpcUsersRepository(EngineContext& context);

    QCoro::Task<> upsert(User user) override;
    QCoro::Task<> upsertMultiple(std::vector<User> users) override;
    QCoro::Task<> update(QString id, UserUpdate changes) override;
    QCoro::Task<std::optional<User>> getUserById(QString id) override;
    QCoro::Task<std::vector<User>> getAllUsers() override;
    kit::Stream<std::vector<User>> watchAllUsers(bool includeServiceAccounts) override;
    QCoro::Task<std::vector<User>> getUsersByIds(QStringList ids) override;
    QCoro::Task<std::optional<DateTime>> getLastUpdatedAt() override;
    kit::Stream<std::optional<User>> watchUserById(QString id) override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the helper's users on "UsersRepository": the calls "getAllUsers", "getUserById",
// "getUsersByIds", "upsert", "upsertMultiple" and "getLastUpdatedAt", the streams
// "watchAllUsers" (whether service accounts count) and "watchUserById". Another method fails with
// "Cannot handle method call!", another stream with "Cannot register event sink handler!", an
// argument of the wrong type with an argument error and nothing written.
class IpcUsersRepositoryHandler {
public:
    IpcUsersRepositoryHandler(EngineContext& context, std::shared_ptr<UsersRepository> repository);
    ~IpcUsersRepositoryHandler();
    IpcUsersRepositoryHandler(const IpcUsersRepositoryHandler&) = delete;
    IpcUsersRepositoryHandler& operator=(const IpcUsersRepositoryHandler&) = delete;

private:
    std::shared_ptr<void> channel_;
};

}  // namespace quillane
