#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/event_sourcing/event_reference.h"
#include "ui/quillane/database/update.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class ClientMethodChannel;
class EngineContext;
class ServerMethodChannel;
class ZynDatabase;

// The store of the activity feed: the rows of table "updates". Rows marked deleted are left out
// of every read and every delete-by. Only the server engine writes entries; a window reads the
// feed and makes its two local marks.
class UpdatesRepository {
public:
    virtual ~UpdatesRepository() = default;
    // Inserts the row, or replaces a stored one of its id whole; empty columns take their
    // defaults (unread, no quick action done).
    virtual QCoro::Task<> createUpdate(Update row) = 0;
    virtual QCoro::Task<> deleteUpdate(QString id) = 0;
    // Every stored entry with a sequence id.
    virtual QCoro::Task<std::vector<EventReference>> getAllUpdatesReferences() = 0;
    // Writes the sequence id when given and the read flag when given; nothing else.
    virtual QCoro::Task<> update(QString id, std::optional<std::int64_t> sequenceId, std::optional<bool> read = std::nullopt) = 0;
    // Each deletes, in one transaction, the entries whose kind points at that list, task
    // (reminders included) or chat message, and returns their ids, newest first.
    virtual QCoro::Task<QStringList> deleteUpdatesByDocumentId(QString listId) = 0;
    virtual QCoro::Task<QStringList> deleteUpdatesByTaskId(QString taskId) = 0;
    virtual QCoro::Task<QStringList> deleteUpdatesByMessageId(QString messageId) = 0;
    // Local marks, never sent.
    virtual QCoro::Task<> markQuickActionDone(QString id) = 0;
    virtual QCoro::Task<> markUpdatesReadByIds(QStringList ids) = 0;
    // The entries, newest first; again after every change of the table.
    virtual kit::Stream<std::vector<Update>> watchUpdates() = 0;
};

class ZynDatabaseUpdatesRepository final : public UpdatesRepository {
public:
    explicit ZynDatabaseUpdatesRepository(ZynDatabase& database) : database_(database) {}
    QCoro::Task<> createUpdate(Update row) override;
    QCoro::Task<> deleteUpdate(QString id) override;
    QCoro::Task<std::vector<EventReference>> getAllUpdatesReferences() override;
    QCoro::Task<> update(QString id, std::optional<std::int64_t> sequenceId, std::optional<bool> read = std::nullopt) override;
    QCoro::Task<QStringList> deleteUpdatesByDocumentId(QString listId) override;
    QCoro::Task<QStringList> deleteUpdatesByTaskId(QString taskId) override;
    QCoro::Task<QStringList> deleteUpdatesByMessageId(QString messageId) override;
    QCoro::Task<> markQuickActionDone(QString id) override;
    QCoro::Task<> markUpdatesReadByIds(QStringList ids) override;
    kit::Stream<std::vector<Update>> watchUpdates() override;

private:
    enum class Pointer { list, task, message };
    QCoro::Task<QStringList> deleteWherePointingAt(Pointer pointer, QString id);

    ZynDatabase& database_;
};

inline const QString kUpdatesRepositoryChannel = QStringLiteral("UpdatesRepository");

// A window's proxy on "UpdatesRepository": the feed's watch and the two local marks; the
// writes of the sync refuse with kit::UnsupportedError ("<operation>() is not supported over IPC").
class IpcUpdatesRepository final : public UpdatesRepository {
public:
    explicit IpcUpdatesRepository(EngineContext& context);
    QCoro::Task<> createUpdate(Update row) override;
    QCoro::Task<> deleteUpdate(QString id) override;
    QCoro::Task<std::vector<EventReference>> getAllUpdatesReferences() override;
    QCoro::Task<> update(QString id, std::optional<std::int64_t> sequenceId, std::optional<bool> read = std::nullopt) override;
    QCoro::Task<QStringList> deleteUpdatesByDocumentId(QString listId) override;
    QCoro::Task<QStringList> deleteUpdatesByTaskId(QString taskId) override;
    QCoro::Task<QStringList> deleteUpdatesByMessageId(QString messageId) override;
    QCoro::Task<> markQuickActionDone(QString id) override;
    QCoro::Task<> markUpdatesReadByIds(QStringList ids) override;
    kit::Stream<std::vector<Update>> watchUpdates() override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the server engine's repository on "UpdatesRepository": the methods
// "markQuickActionDone" and "markUpdatesReadByIds" and the stream "watchUpdates" (rows as the
// database's JSON, "type" as the kind's JSON text); other names fail with "Cannot handle method
// call!" and "Cannot register event sink handler!".
class IpcUpdatesRepositoryHandler {
public:
    IpcUpdatesRepositoryHandler(EngineContext& context, std::shared_ptr<UpdatesRepository> repository);
    ~IpcUpdatesRepositoryHandler();
    IpcUpdatesRepositoryHandler(const IpcUpdatesRepositoryHandler&) = delete;
    IpcUpdatesRepositoryHandler& operator=(const IpcUpdatesRepositoryHandler&) = delete;

private:
    std::shared_ptr<UpdatesRepository> repository_;
    std::map<QString, kit::Subscription> subscriptions_;
    std::unique_ptr<ServerMethodChannel> channel_;
};

}  // namespace quillane
