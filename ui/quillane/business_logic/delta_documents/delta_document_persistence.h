#pragma once

#include "ui/quillane/business_logic/delta_documents/delta_documents_repository.h"
#include "ui/quillane/business_logic/document/models/document_identifier.h"

#include <QHash>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <unordered_map>

namespace quillane {

class ErrorReportingService;

// The engine's cache of bodies in front of a repository: reads are synchronous once a body is
// preloaded, writes change the cache at once and hand the write on without waiting for it.
//
// A write that fails later leaves the store behind the cache. The failure is reported and the
// body marked: its next update writes the whole cached row, so the store catches up.
class DeltaDocumentPersistence {
public:
    DeltaDocumentPersistence(std::shared_ptr<DeltaDocumentsRepository> repository, std::shared_ptr<ErrorReportingService> errorReporting);
    virtual ~DeltaDocumentPersistence() = default;

    bool isPreloaded(const DocumentIdentifier& identifier) const;
    QCoro::Task<> preload(DocumentIdentifier identifier);
    // The cached row, or none when the store had none; fails when not preloaded.
    std::optional<PersistedDeltaDocument> get(const DocumentIdentifier& identifier) const;
    void insert(const DocumentIdentifier& identifier, kit::Delta contents, std::optional<DateTime> lastUpdated, std::int64_t version);
    void update(const DocumentIdentifier& identifier, DeltaDocumentFields fields);
    virtual QCoro::Task<> deleteByIdentifier(DocumentIdentifier identifier);
    QCoro::Task<> clear();
    QCoro::Task<int> createInitialDeltaDocuments();
    QCoro::Task<QStringList> getDeltaDocumentIds();
    QCoro::Task<std::optional<DateTime>> getLatestTimestamp();

    // Whether a write of the body failed after it was handed on and the store is behind.
    bool isBehindTheCache(const DocumentIdentifier& identifier) const { return behind_.contains(identifier.topic()); }

    // Holds the body's writes back while the token lives: updates change the cache only, and the
    // holder stores the whole cached row with storeCachedRow, in a transaction of its own beside
    // other rows (a change and the job that sends it). Updates made after that store are written
    // when the last token goes.
    std::shared_ptr<void> holdWrites(const DocumentIdentifier& identifier);
    // Writes the body's whole cached row and waits for it; a failure marks the body behind the
    // cache and is thrown. Nothing is written for a body the cache has no row of.
    QCoro::Task<> storeCachedRow(DocumentIdentifier identifier);
    // What a write put in the store was lost after all (its transaction rolled back): the next
    // update writes the whole cached row.
    void markBehind(const DocumentIdentifier& identifier) { behind_.insert(identifier.topic()); }

private:
    const std::optional<PersistedDeltaDocument>& entry(const DocumentIdentifier& identifier) const;
    void startWrite(const DocumentIdentifier& identifier, QCoro::Task<> write);

    std::shared_ptr<DeltaDocumentsRepository> repository_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    std::unordered_map<DocumentIdentifier, std::optional<PersistedDeltaDocument>> cache_;
    QSet<QString> behind_;
    // The bodies whose writes are held back: how many tokens hold each, and whether an update
    // changed the cache since its row was last stored.
    struct Hold {
        int tokens = 0;
        bool unstored = false;
    };
    QHash<QString, Hold> held_;
    // Ends with the persistence, so that write completions arriving later touch nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
