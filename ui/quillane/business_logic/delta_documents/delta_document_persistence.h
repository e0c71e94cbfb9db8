#pragma once

#include "kit/async/clock.h"
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository.h"
#include "ui/quillane/business_logic/document/models/document_identifier.h"
#include "ui/quillane/business_logic/document/utils/changed_lines.h"

#include <QHash>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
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
//
// A local change of a long body need not write the body again: where the store keeps appended
// changes, a holder of the body's writes may store its change as one (storeAppendedChange), as
// long as the store holds the body as it was just before that change. Any other write of the body
// while the store holds appended changes writes the whole cached row, which takes them out; so
// does a quiet second after the last one, and every kMaxAppendedChanges-th change.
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

    // Composes a local change onto the cached body where it stands: a body held alone changes
    // only in the whole lines the change touches, and the result is checked only there. An
    // invalid result throws and leaves the body as it was. The body's writes must be held
    // (holdWrites); what the splice did is returned.
    BodySplice composeIntoContents(const DocumentIdentifier& identifier, const kit::Delta& change);

    // How many times the cached body has changed so far.
    std::uint64_t changeCount(const DocumentIdentifier& identifier) const;
    // Whether the body's changes after its `count`th may be stored as an appended change: the
    // store keeps appended changes and holds the body as it was at that count, nothing of what
    // came later, and not behind the cache.
    bool mayAppend(const DocumentIdentifier& identifier, std::uint64_t count) const;
    // Stores `change` with its `origins` appended to the body's row (DeltaDocumentsRepository::
    // appendChange): the cached body's changes up to its `count`th, those after the count
    // mayAppend was asked with. Waits for it; a failure marks the body behind the cache and is
    // thrown.
    QCoro::Task<> storeAppendedChange(DocumentIdentifier identifier, kit::Delta change, std::vector<QString> origins, std::uint64_t count);
    // After this many appended changes the body's next change writes it whole.
    static constexpr int kMaxAppendedChanges = 200;
    // The body is written whole this long after its last appended change.
    static constexpr std::chrono::seconds kQuietTime{2};

private:
    const std::optional<PersistedDeltaDocument>& entry(const DocumentIdentifier& identifier) const;
    void startWrite(const DocumentIdentifier& identifier, QCoro::Task<> write);
    // A whole write of the cached row was handed on: the store holds every change so far and
    // none appended.
    void storedWhole(const QString& key);
    // Writes the body whole once no appended change came for kQuietTime.
    void writeWholeWhenQuiet(const DocumentIdentifier& identifier);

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
    // What the store holds of each body: the cached body's count of changes, the count the store
    // holds the body at, how many appended changes it holds on top of its row, and the timer of
    // the whole write after them.
    struct Stored {
        std::uint64_t changes = 0;
        std::uint64_t stored = 0;
        int appended = 0;
        std::shared_ptr<kit::Timer> quiet;
    };
    QHash<QString, Stored> stores_;
    // Ends with the persistence, so that write completions arriving later touch nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
