#pragma once

#include "kit/async/clock.h"
#include "kit/async/completer.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_observer.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_update.h"
#include "ui/quillane/business_logic/delta_documents/realtime_document_sync_engine.h"
#include "ui/quillane/database/column_converters.h"

#include <QSet>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillane {

class DeltaDocumentPersistence;
class ErrorReportingService;
class Job;
class JobPersistence;
class PersistentJobQueue;
class ZynDatabase;

// What a push job is made of: the body, the version its change was made on, the body before the
// change, the change and what made it.
struct DeltaDocumentPush {
    DocumentIdentifier identifier = DocumentIdentifier::document({});
    std::int64_t version = 0;
    std::optional<kit::Delta> documentBeforeChange;
    kit::Delta change;
    QStringList origins;
    // Set for a push made of what a user types in a window (which hands on each edit at once):
    // its job sends no earlier than this (microseconds since the epoch, a second after the push
    // was made), and what the user types meanwhile queues behind it, so that a second's typing
    // reaches the server, or is refused by it, as one group. The push made of that queue waits
    // its own second. Stored with the job; a job never waits longer than the second.
    std::optional<std::int64_t> sendAfterMicros;
};

// How long a push of what a user types waits before it sends (DeltaDocumentPush::sendAfterMicros).
inline constexpr std::chrono::seconds kTypingGroupTime{1};
// The moment a push of what a user types made now sends.
std::int64_t typingGroupEnd();

// Makes the queued changes of a body its change in flight (stored together) and returns the push
// that carries them on `version`, waiting a second when `grouped`; nothing when none are queued.
std::optional<DeltaDocumentPush> promoteQueuedChanges(DeltaDocumentPersistence& persistence, const DocumentIdentifier& identifier,
                                                      std::int64_t version, std::optional<kit::Delta> documentBeforeChange,
                                                      bool grouped = false);

// Keeps every body consistent between local edits and the server by operational
// transformation (server engine only). All state lives in the stored rows, reached through the
// persistence; the engine keeps only its observer lists.
//
// At most one local change of a body is in flight (changesBeingCurrentlyPushed); later ones are
// composed into queuedChanges. The stored contents are always the server's body at `version`
// with the change in flight and then the queued changes applied. When remote changes arrive,
// they are rebased past both, and both are rebased past them (remote first at one position),
// so that the stored local changes stay based on the newest server body.
//
// The server passes our own change back to us (in history replies, say) under the id of the push
// job that sent it. An update carrying the id of the stored job of the change in flight is that
// change acknowledged: it is not applied again; it settles the change in flight as a success reply
// would, the job leaves the queue's store, and whatever that job's attempt still gets back writes
// nothing.
class ZynRealtimeDocumentSyncEngine final : public RealtimeDocumentSyncEngine {
public:
    using PushJobFactory = std::function<std::shared_ptr<Job>(DeltaDocumentPush push)>;

    ZynRealtimeDocumentSyncEngine(std::shared_ptr<DeltaDocumentPersistence> persistence, std::shared_ptr<PersistentJobQueue> queue,
                                  PushJobFactory pushJobs, std::shared_ptr<ErrorReportingService> errorReporting,
                                  std::shared_ptr<JobPersistence> storedJobs = nullptr, ZynDatabase* database = nullptr);

    QCoro::Task<> attachObserver(DocumentIdentifier identifier, std::shared_ptr<DeltaDocumentObserver> observer) override;
    void detachObserver(const DocumentIdentifier& identifier, const std::shared_ptr<DeltaDocumentObserver>& observer) override;

    // Applies a local change to the body and hands it to a push job, or queues it behind the
    // change in flight. The body must be preloaded and exist; a change the body cannot take
    // fails the call. The cached body has the change when this returns, so that whatever comes
    // next is applied after it; the task completes once the stored body has it too, and its job
    // (given the database, in one transaction with it), so that an answer means nothing of it is
    // lost if the helper dies then.
    QCoro::Task<> pushLocalChange(kit::Delta change, DocumentIdentifier identifier, QSet<QString> origins,
                                  JobRetryOptions retryOptions = JobRetryOptions{}) override;
    // pushLocalChange for a change named by its window: its id is stored with the body (in the
    // same transaction), and a change of an id stored before, or being stored, is not applied
    // again. A body not preloaded yet is loaded first (a window may hand on its change before it
    // observes the body again).
    QCoro::Task<> pushNamedLocalChange(kit::Delta change, DocumentIdentifier identifier, QSet<QString> origins, QString changeId,
                                       JobRetryOptions retryOptions = JobRetryOptions{}) override;
    QCoro::Task<> pushObservedWindowChange(kit::Delta change, DocumentIdentifier identifier, QSet<QString> origins, std::optional<QString> changeId,
                                           std::shared_ptr<DeltaDocumentObserver> from,
                                           JobRetryOptions retryOptions = JobRetryOptions{}) override;
    // How long the id of a stored change is kept: far longer than a window waits for a helper.
    static constexpr std::chrono::hours kReceiptLifetime{24 * 7};
    // Applies a batch of remote updates of one body, in order; throws MissingVersionsException
    // on a gap.
    void applyRemoteChanges(const std::vector<DeltaDocumentUpdate>& updates) override;
    void onFullDocumentReceived(const kit::Delta& contents, const DocumentIdentifier& identifier, const DateTime& lastUpdated,
                                std::int64_t version) override;
    // Stores a new empty body at version 0 and pushes it as its first change. A body the engine
    // holds already is kept as it is (contents, version and pending changes).
    void createInitialDocument(DocumentIdentifier identifier, QSet<QString> origins) override;
    // Rewrites a body with a function that may answer later; the difference is rebased past the
    // changes made to the body meanwhile before it is pushed.
    QCoro::Task<> patchDocument(DocumentIdentifier identifier, QSet<QString> origins, PatchFunction patch) override;
    QCoro::Task<> patchDocuments(std::vector<DocumentIdentifier> identifiers, QSet<QString> origins, PatchFunction patch) override;
    bool holdsUnstoredChange(const QString& changeId) const override { return receiptsBeingStored_.contains(changeId); }
    QCoro::Task<> waitUntilStored(QStringList changeIds) override;
    void notifyPushedChangeRejected(const DocumentIdentifier& identifier, const kit::Delta& revertingChange) override;
    void notifyDocumentChanged(const DocumentIdentifier& identifier, const kit::Delta& change);

    // Stores the server's answer to the push job `jobId`: the body's whole cached row, the job's
    // removal and the push of the changes queued behind it (`next`, when the answer promoted
    // them) land together in a transaction of their own, never inside a transaction that awaits
    // elsewhere (which would refuse the writes or roll them back). A helper that dies at any
    // moment thus finds either the job with the body it was sent from, or the answered body and
    // no job: a job run again after its answer was stored would count its change twice and move
    // the body past the server's version. `hold`, taken before the answer changed the cached
    // row, keeps the row from being written without the rest meanwhile.
    QCoro::Task<> storeAnswer(DocumentIdentifier identifier, QString jobId, std::optional<DeltaDocumentPush> next, std::shared_ptr<void> hold);

    // Whether the push job `jobId` was settled by its own change coming back.
    bool wasSettledByItsOwnUpdate(const QString& jobId) const { return settledJobs_.contains(jobId); }
    // Completes once the settle of the push job `jobId` by its own change is stored: the body's
    // row and the job's removal, in one transaction. The job ends only then, so that the queue's
    // own removal of it never lands before the body it settled (a helper killed in between
    // would find the change still in flight with no job to send it, and apply it again when the
    // server passes it back once more).
    QCoro::Task<> settleStored(QString jobId);
    // Whether every remote update applied to the body while its change was in flight named the
    // job that made it (so none of them can have been our own change unrecognised).
    bool appliedOnlyNamedUpdatesWhileInFlight(const DocumentIdentifier& identifier) const {
        return !unnamedWhileInFlight_.contains(identifier);
    }
    // The change in flight of the body was answered (the job clears or replaces it).
    void changeInFlightAnswered(const DocumentIdentifier& identifier) { unnamedWhileInFlight_.erase(identifier); }

private:
    struct StoredPush {
        QString jobId;
        DeltaDocumentPush push;
    };
    // The stored push job of the body, the newest when there are several.
    std::optional<StoredPush> storedPushOf(const DocumentIdentifier& identifier) const;
    // A local change in the cached body, its stored row held back until storeLocalChange.
    struct AppliedChange {
        std::shared_ptr<void> hold;
        // None when the change waits behind the change in flight.
        std::shared_ptr<Job> job;
        // The stored job of a change in flight that came back among remote updates, removed
        // with the store.
        std::optional<QString> settledJob;
        // The window's id of the change, stored with it.
        std::optional<QString> receipt;
        // A change that only queued behind the change in flight and left the body's sublists as
        // they were: stored as a change appended to the body's row when the store holds the
        // body as it was just before it (the persistence's count `before`), else with the whole row.
        struct Appendable {
            kit::Delta change;
            std::vector<QString> origins;
            std::uint64_t before = 0;
            std::uint64_t after = 0;
        };
        std::optional<Appendable> appendable;
    };
    // Whether the body is a task's or list's that has none yet: its rows came after the bodies'
    // catch-up had made the empty ones of the others (a catch-up writes the domains' rows after
    // it), or no device ever wrote one. Its body is empty until the next start makes its row.
    bool lacksItsBody(const DocumentIdentifier& identifier) const;
    // Gives such a body the empty row the next start would make, so that a change to it is kept.
    void startMissingBody(const DocumentIdentifier& identifier);
    // Nothing for an empty change.
    // `grouped`: a window's edit (see DeltaDocumentPush::sendAfterMicros).
    std::optional<AppliedChange> applyLocalChange(const kit::Delta& change, const DocumentIdentifier& identifier, const QSet<QString>& origins,
                                                  bool grouped = false);
    // How the store meets a transaction that awaits and holds the database: a window's request
    // and a background store start outside every transaction and wait for it to end
    // (ownTransaction); a change made by code that may run inside one joins it.
    enum class StoreIn { ownTransaction, callersTransaction };
    QCoro::Task<> storeLocalChange(DocumentIdentifier identifier, AppliedChange applied, JobRetryOptions retryOptions,
                                   StoreIn storeIn);
    // Makes `change` the change in flight and gives its push job, or queues it behind the one in
    // flight and gives none.
    std::shared_ptr<Job> pushStep(const kit::Delta& change, const kit::Delta& documentBeforeChange, const DocumentIdentifier& identifier,
                                  const QSet<QString>& origins, bool grouped = false);
    std::vector<std::shared_ptr<DeltaDocumentObserver>> observersOf(const DocumentIdentifier& identifier) const;
    // Stores again, each in a transaction of its own, what rolled-back stores of other bodies lost.
    void storeUnstoredOnes();
    struct Unstored;
    // Keeps what a rolled-back store lost, ahead of what the body holds already.
    void holdUnstored(const DocumentIdentifier& identifier, const Unstored& lost);
    // Stores what is held once the transaction that lost it has ended, or after a pause when the
    // file refused the store itself.
    void storeAgainLater(bool afterAPause);

    std::shared_ptr<DeltaDocumentPersistence> persistence_;
    std::shared_ptr<PersistentJobQueue> queue_;
    PushJobFactory pushJobs_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    std::shared_ptr<JobPersistence> storedJobs_;
    ZynDatabase* database_ = nullptr;
    std::unordered_map<DocumentIdentifier, std::vector<std::shared_ptr<DeltaDocumentObserver>>> observers_;
    QSet<QString> settledJobs_;
    // The settled jobs whose removal with the settled body has not landed yet.
    QSet<QString> settlesBeingStored_;
    std::unordered_set<DocumentIdentifier> unnamedWhileInFlight_;
    // What a store lost with its rolled-back transaction (a locked file, or the caller's
    // transaction failing after the store's savepoint): the body's push jobs, oldest first, and
    // the stored jobs to remove. The cached body still holds the change in flight, so a later
    // change only queues behind it: without its job nothing would ever send either. They are
    // stored again as soon as the database is free (storeAgainLater); the body's next store of
    // its own carries them too.
    struct Unstored {
        std::vector<std::pair<std::shared_ptr<Job>, JobRetryOptions>> jobs;
        std::vector<QString> settledJobs;
        std::vector<std::pair<QString, DocumentIdentifier>> receipts;
    };
    std::unordered_map<DocumentIdentifier, Unstored> unstored_;
    static constexpr std::chrono::seconds kStoreAgainDelay{1};
    // The ids of named changes applied to the cache whose store has not ended yet.
    QSet<QString> receiptsBeingStored_;
    // Woken each time stores end and their ids stop being taken (waitUntilStored).
    std::vector<kit::Completer<void>> storeWaiters_;
    void wakeStoreWaiters();
    bool storeAgainScheduled_ = false;
    std::shared_ptr<kit::Timer> storeAgainTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
