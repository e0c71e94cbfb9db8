/*
 * Declares both ends of a bridge that lets a window use the documents repository of the server
 * engine. The client end implements the same DeltaDocumentsRepository interface as a local one, so
 * callers work with it unchanged, and its only state is a channel. The serving end keeps a
 * function that yields the real repository, its own channel and a set of subscriptions under text
 * keys.
 */
#pragma once

#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository.h"

#include <functional>
#include <map>
#include <memory>

namespace quillane {

class ClientMethodChannel;
class EngineContext;
class ServerMethodChannel;

inline const QString kDeltaDocumentsRepositoryChannel = QStringLiteral("DeltaDocumentsRepository");

// A window engine's repository: every call goes to the server engine on
// "DeltaDocumentsRepository".
class IpcDeltaDocumentsRepository final : public DeltaDocumentsRepository {
public:
    explicit IpcDeltaDocumentsRepository(EngineContext& context);

    kit::Stream<std::optional<PersistedDeltaDocument>> watch(DocumentIdentifier identifier) override;
    QCoro::Task<std::optional<PersistedDeltaDocument>> get(DocumentIdentifier identifier) override;
    QCoro::Task<std::vector<PersistedDeltaDocument>> getAll() override;
    QCoro::Task<QStringList> getDeltaDocumentIds() override;
    QCoro::Task<std::optional<DateTime>> getLatestUpdatedTimestamp() override;
    QCoro::Task<QStringList> getSublistIdsByDocumentParentId(QString parentId) override;
    QCoro::Task<std::vector<std::pair<QString, QStringList>>> getSublistIdsByDocumentIds() override;
    kit::Stream<BulkTaskData<PersistedDeltaDocument>> watchTaskDeltaDocumentsByTaskIds(QStringList taskIds) override;
    // Default arguments follow the static type of the call, not the override: these apply to calls
    // made through this class, and the base's to calls through a DeltaDocumentsRepository pointer.
    // Keep the two in step.
    QCoro::Task<> insert(DocumentIdentifier identifier, kit::Delta contents, std::optional<DateTime> lastUpdated, std::int64_t version,
                         std::optional<kit::Delta> changesBeingCurrentlyPushed = std::nullopt,
                         std::optional<kit::Delta> queuedChanges = std::nullopt,
                         std::optional<std::vector<QString>> queuedChangesOrigins = std::nullopt) override;
    QCoro::Task<> update(DocumentIdentifier identifier, DeltaDocumentFields fields) override;
    QCoro::Task<> deleteByIdentifier(DocumentIdentifier identifier) override;
    QCoro::Task<> clear() override;
    QCoro::Task<std::vector<PersistedDeltaDocument>> createInitialDeltaDocuments() override;
    kit::Stream<std::vector<DeltaDocumentsRepositoryEvent>> watchEvents() override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the server engine's repository (the one with events) on "DeltaDocumentsRepository".
class IpcDeltaDocumentsRepositoryHandler {
public:
    // The repository is looked up at each call: the container is complete only after the
    // handlers are made.
    IpcDeltaDocumentsRepositoryHandler(EngineContext& context, std::function<std::shared_ptr<DeltaDocumentsRepository>()> repository);
    // Defined out of line because ServerMethodChannel is only declared here, and unique_ptr needs
    // the complete type to delete it.
    ~IpcDeltaDocumentsRepositoryHandler();

private:
    std::function<std::shared_ptr<DeltaDocumentsRepository>()> repository_;
    std::unique_ptr<ServerMethodChannel> channel_;
    // Declared last, so destroyed first: the subscriptions end while the channel and the
    // repository function still exist.
    std::map<QString, kit::Subscription> subscriptions_;
};

// The caller gets an opaque owner; shared_ptr<void> still runs the deleter of the type it was made
// with.
std::shared_ptr<void> serveDeltaDocumentsRepository(EngineContext& context,
                                                    std::function<std::shared_ptr<DeltaDocumentsRepository>()> repository);

}  // namespace quillane
