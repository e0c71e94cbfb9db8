#include "ui/quillane/business_logic/delta_documents/zyn_realtime_document_sync_engine.h"

#include "kit/async/await_all.h"
#include "kit/async/detached.h"
#include "kit/async/operation_errors.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/quillane/business_logic/delta_documents/missing_versions_exception.h"
#include "ui/quillane/business_logic/document/utils/changed_lines.h"
#include "ui/quillane/business_logic/document/utils/clean_delta_diff.h"
#include "ui/quillane/business_logic/document/utils/delta_document.h"
#include "ui/quillane/business_logic/document/utils/delta_document_keys.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/delta_documents/push_delta_document_change_to_server_job.h"
#include "ui/quillane/business_logic/offline/job_persistence.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "kit/sql/sql_exception.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace quillane {

namespace {

PersistedDeltaDocument existing(const DeltaDocumentPersistence& persistence, const DocumentIdentifier& identifier) {
    auto row = persistence.get(identifier);
    if (!row) throw kit::StateError(QStringLiteral("The document ") + identifier.toString() + QStringLiteral(" does not exist."));
    return *row;
}

// Whether a splice of a body left its sublists as they were (the same ids in the same order),
// read from the lines it changed alone; a change composed onto the whole body is not looked at.
bool keepsSublists(const BodySplice& splice, const kit::Delta& body) {
    if (splice.previous || !splice.wholeLines) return false;
    const auto sublistsOf = [](const kit::DeltaOperation* begin, const kit::DeltaOperation* end) {
        QStringList ids;
        for (const kit::DeltaOperation* op = begin; op != end; ++op) {
            if (const kit::Json* id = op->attributes.find(delta_keys::kSublistId); id && op->isInsert()) ids << QString::fromStdString(id->dump());
        }
        return ids;
    };
    const auto& ops = body.operations();
    if (splice.begin + splice.inserted > ops.size()) return false;
    return sublistsOf(splice.removed.data(), splice.removed.data() + splice.removed.size()) ==
           sublistsOf(ops.data() + splice.begin, ops.data() + splice.begin + splice.inserted);
}

bool refusedByTheFile(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const kit::SqlException& e) {
        return kit::SqlDatabase::isStorageFailure(e.code());
    } catch (...) {
        return false;
    }
}

QString updatesText(const std::vector<DeltaDocumentUpdate>& updates) {
    QStringList texts;
    for (const auto& update : updates) texts << update.toString();
    return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

ZynRealtimeDocumentSyncEngine::ZynRealtimeDocumentSyncEngine(std::shared_ptr<DeltaDocumentPersistence> persistence,
                                                             std::shared_ptr<PersistentJobQueue> queue, PushJobFactory pushJobs,
                                                             std::shared_ptr<ErrorReportingService> errorReporting,
                                                             std::shared_ptr<JobPersistence> storedJobs, ZynDatabase* database)
    : persistence_(std::move(persistence)),
      queue_(std::move(queue)),
      pushJobs_(std::move(pushJobs)),
      errorReporting_(std::move(errorReporting)),
      storedJobs_(std::move(storedJobs)),
      database_(database) {}

std::int64_t typingGroupEnd() {
    return kit::currentClock().nowMicros() + std::chrono::duration_cast<std::chrono::microseconds>(kTypingGroupTime).count();
}

std::optional<DeltaDocumentPush> promoteQueuedChanges(DeltaDocumentPersistence& persistence, const DocumentIdentifier& identifier,
                                                      std::int64_t version, std::optional<kit::Delta> documentBeforeChange, bool grouped) {
    const auto stored = persistence.get(identifier);
    if (!stored || !stored->queuedChanges) return std::nullopt;
    DeltaDocumentFields fields;
    fields.queuedChanges = IpcOptional<kit::Delta>::of(std::nullopt);
    fields.queuedChangesOrigins = IpcListOptional<QString>::of(std::nullopt);
    fields.changesBeingCurrentlyPushed = IpcOptional<kit::Delta>::of(stored->queuedChanges);
    persistence.update(identifier, std::move(fields));
    DeltaDocumentPush next;
    next.identifier = identifier;
    next.version = version;
    next.documentBeforeChange = std::move(documentBeforeChange);
    next.change = *stored->queuedChanges;
    if (grouped) next.sendAfterMicros = typingGroupEnd();
    for (const auto& origin : stored->queuedChangesOrigins.value_or(std::vector<QString>{})) next.origins << origin;
    return next;
}

std::optional<ZynRealtimeDocumentSyncEngine::StoredPush> ZynRealtimeDocumentSyncEngine::storedPushOf(const DocumentIdentifier& identifier) const {
    if (!storedJobs_) return std::nullopt;
    std::optional<StoredPush> found;
    for (const auto& job : storedJobs_->jobsNamed(kPushDeltaDocumentChangeToServerJob)) {
        try {
            if (DocumentIdentifier::fromJson(job.arguments.at("identifier")) != identifier) continue;
            found = StoredPush{job.id, PushDeltaDocumentChangeToServerJob::pushFromArguments(job.arguments)};
        } catch (const std::exception&) {
            // A row the queue cannot revive either; it drops it when its turn comes.
        }
    }
    return found;
}

QCoro::Task<> ZynRealtimeDocumentSyncEngine::attachObserver(DocumentIdentifier identifier, std::shared_ptr<DeltaDocumentObserver> observer) {
    auto& list = observers_[identifier];
    if (std::find(list.begin(), list.end(), observer) == list.end()) list.push_back(observer);
    co_await persistence_->preload(identifier);
    if (auto row = persistence_->get(identifier)) {
        observer->onDocumentReplaced(row->contents);
    } else if (lacksItsBody(identifier)) {
        // Shown empty, as it is; its row is made with its first change.
        observer->onDocumentReplaced(kit::Delta());
    }
}

void ZynRealtimeDocumentSyncEngine::detachObserver(const DocumentIdentifier& identifier, const std::shared_ptr<DeltaDocumentObserver>& observer) {
    auto& list = observers_[identifier];
    std::vector<std::shared_ptr<DeltaDocumentObserver>> kept;
    for (const auto& o : list) {
        if (o != observer) kept.push_back(o);
    }
    list = std::move(kept);
}

std::vector<std::shared_ptr<DeltaDocumentObserver>> ZynRealtimeDocumentSyncEngine::observersOf(const DocumentIdentifier& identifier) const {
    const auto it = observers_.find(identifier);
    return it == observers_.end() ? std::vector<std::shared_ptr<DeltaDocumentObserver>>{} : it->second;
}

namespace {
QCoro::Task<> done() { co_return; }
}  // namespace

QCoro::Task<> ZynRealtimeDocumentSyncEngine::pushLocalChange(kit::Delta change, DocumentIdentifier identifier, QSet<QString> origins,
                                                             JobRetryOptions retryOptions) {
    auto applied = applyLocalChange(change, identifier, origins);
    if (!applied) return done();
    return storeLocalChange(std::move(identifier), std::move(*applied), std::move(retryOptions), StoreIn::ownTransaction);
}

QCoro::Task<> ZynRealtimeDocumentSyncEngine::pushNamedLocalChange(kit::Delta change, DocumentIdentifier identifier, QSet<QString> origins,
                                                                  QString changeId, JobRetryOptions retryOptions) {
    return pushObservedWindowChange(std::move(change), std::move(identifier), std::move(origins), std::move(changeId), nullptr,
                                    std::move(retryOptions));
}

QCoro::Task<> ZynRealtimeDocumentSyncEngine::pushObservedWindowChange(kit::Delta change, DocumentIdentifier identifier, QSet<QString> origins,
                                                                      std::optional<QString> changeId, std::shared_ptr<DeltaDocumentObserver> from,
                                                                      JobRetryOptions retryOptions) {
    if (!persistence_->isPreloaded(identifier)) co_await persistence_->preload(identifier);
    const bool stored = changeId && (receiptsBeingStored_.contains(*changeId) ||
                                     (database_ && !database_->sql()
                                                        .select(QStringLiteral("SELECT 1 AS found FROM delta_document_receipts WHERE change_id = ?1"),
                                                                {*changeId})
                                                        .empty()));
    if (stored) {
        realtimeDocumentSyncEngineLogger().info(QStringLiteral("The change %1 of %2 was stored before; it is not applied again.")
                                                    .arg(*changeId, identifier.toString()));
        co_return;
    }
    auto applied = applyLocalChange(change, identifier, origins, changeId.has_value());
    if (!applied) co_return;
    // The body's other windows show it at once, as they would a remote change.
    if (from) {
        for (const auto& observer : observersOf(identifier))
            if (observer != from) observer->onDocumentChanged(change);
    }
    if (changeId) {
        applied->receipt = *changeId;
        // Taken until the store lands; a store that failed or that the file refused is held and
        // stored again with its id, which stays taken meanwhile.
        receiptsBeingStored_.insert(*changeId);
    }
    co_await storeLocalChange(std::move(identifier), std::move(*applied), std::move(retryOptions), StoreIn::ownTransaction);
}

bool ZynRealtimeDocumentSyncEngine::lacksItsBody(const DocumentIdentifier& identifier) const {
    if (!database_ || persistence_->get(identifier)) return false;
    const QString owners = identifier.isTask() ? QStringLiteral("tasks") : identifier.isDocument() ? QStringLiteral("documents") : QString();
    return !owners.isEmpty() &&
           !database_->sql().select(QStringLiteral("SELECT 1 AS found FROM %1 WHERE id = ?1").arg(owners), {identifier.id()}).empty();
}

void ZynRealtimeDocumentSyncEngine::startMissingBody(const DocumentIdentifier& identifier) {
    if (!lacksItsBody(identifier)) return;
    realtimeDocumentSyncEngineLogger().info(QStringLiteral("The document %1 had no body; an empty one is made for it.").arg(identifier.toString()));
    // As the start's empty bodies are: no version, no change time, nothing to send of its own.
    persistence_->insert(identifier, kit::Delta(), std::nullopt, 0);
}

std::optional<ZynRealtimeDocumentSyncEngine::AppliedChange> ZynRealtimeDocumentSyncEngine::applyLocalChange(const kit::Delta& change,
                                                                                                          const DocumentIdentifier& identifier,
                                                                                                          const QSet<QString>& origins,
                                                                                                          bool grouped) {
    if (change.isEmpty()) return std::nullopt;
    startMissingBody(identifier);
    // Behind a change in flight the change only queues, and the body before it is not needed:
    // nothing else holds the cached body then, so it changes where it stands.
    bool inFlight = false;
    kit::Delta before;
    {
        const PersistedDeltaDocument row = existing(*persistence_, identifier);
        inFlight = row.changesBeingCurrentlyPushed.has_value();
        if (!inFlight) before = row.contents;
    }
    AppliedChange applied;
    applied.hold = persistence_->holdWrites(identifier);
    const std::uint64_t countBefore = persistence_->changeCount(identifier);
    const BodySplice splice = persistence_->composeIntoContents(identifier, change);
    applied.job = pushStep(change, before, identifier, origins, grouped);
    if (inFlight && !applied.job && keepsSublists(splice, existing(*persistence_, identifier).contents)) {
        QStringList added(origins.begin(), origins.end());
        added.sort();
        applied.appendable = AppliedChange::Appendable{change, std::vector<QString>(added.begin(), added.end()), countBefore,
                                                       persistence_->changeCount(identifier)};
    }
    return applied;
}

QCoro::Task<> ZynRealtimeDocumentSyncEngine::storeLocalChange(DocumentIdentifier identifier, AppliedChange applied,
                                                              JobRetryOptions retryOptions, StoreIn storeIn) {
    // What an earlier store of the body lost goes first, in a transaction of its own only: one
    // that awaits elsewhere may still be rolled back after this store has ended.
    Unstored carried;
    if (const auto it = unstored_.find(identifier); it != unstored_.end() && storeIn == StoreIn::ownTransaction) {
        carried = std::move(it->second);
        unstored_.erase(it);
    }
    if (applied.job) carried.jobs.emplace_back(applied.job, retryOptions);
    if (applied.settledJob) carried.settledJobs.push_back(*applied.settledJob);
    if (applied.receipt) carried.receipts.emplace_back(*applied.receipt, identifier);
    // The body with the change and the job that sends it land together: a restart finds both or
    // neither, and the caller hears back only once they have.
    //
    // Whatever rolls the transaction back, this store's own failure or, for a store inside the
    // caller's transaction, that transaction failing after this store's savepoint was released,
    // takes the body's row and its jobs with it while the cache keeps the change: they are held
    // again and stored anew once the database is free, not only at the body's next change.
    auto handedBack = std::make_shared<bool>(false);
    bool refused = false;
    auto store = [this, &identifier, &carried, &applied, handedBack, storeIn]() -> QCoro::Task<> {
        if (database_) {
            database_->sql().addTransactionHook({}, [this, identifier, carried, handedBack, storeIn, alive = std::weak_ptr<bool>(alive_)] {
                if (alive.expired()) return;
                *handedBack = true;
                holdUnstored(identifier, carried);
                storeAgainLater(storeIn == StoreIn::ownTransaction);
            });
        }
        // A change that only queued is appended to the row the store holds, when that row is
        // the body just before it (no write of the body came between, nothing was lost): a
        // key's store then costs what the key costs, however long the body.
        if (applied.appendable && carried.jobs.empty() && carried.settledJobs.empty() &&
            persistence_->mayAppend(identifier, applied.appendable->before)) {
            co_await persistence_->storeAppendedChange(identifier, applied.appendable->change, applied.appendable->origins,
                                                       applied.appendable->after);
        } else {
            co_await persistence_->storeCachedRow(identifier);
        }
        if (storedJobs_)
            for (const QString& settled : carried.settledJobs) storedJobs_->remove(settled);
        if (database_ && !carried.receipts.empty()) {
            auto& sql = database_->sql();
            const zyn::UtcDateTime now = zyn::UtcDateTime::now();
            const std::int64_t lifetime = std::chrono::duration_cast<std::chrono::microseconds>(kReceiptLifetime).count();
            sql.execute(QStringLiteral("DELETE FROM delta_document_receipts WHERE stored_at < ?1"),
                        {zyn::UtcDateTime::fromMicrosecondsSinceEpoch(now.microsecondsSinceEpoch() - lifetime).toIso8601String()});
            for (const auto& [receipt, body] : carried.receipts) {
                sql.execute(QStringLiteral("INSERT OR REPLACE INTO delta_document_receipts (change_id, parent_id, parent_type, stored_at) "
                                           "VALUES (?1, ?2, ?3, ?4)"),
                            {receipt, body.id(), body.type(), now.toIso8601String()});
            }
        }
        for (const auto& [job, options] : carried.jobs) co_await queue_->enqueue(job, options);
    };
    try {
        if (database_ && storeIn == StoreIn::ownTransaction) {
            // Never a savepoint of a catch-up that waits on the network: released at once, it
            // would be rolled back with the catch-up after the caller heard it was stored.
            co_await database_->sql().separateTransaction(store);
        } else if (database_) {
            co_await database_->sql().awaitingTransaction(store);
        } else {
            co_await store();
        }
    } catch (...) {
        // The cache keeps the change; the store has lost it with the rolled-back transaction.
        persistence_->markBehind(identifier);
        if (database_ && !*handedBack) {
            // Failed before the transaction took it in (its start was refused).
            holdUnstored(identifier, carried);
            storeAgainLater(true);
        }
        // A store of its own that the file refused (a full disk, a folder that cannot be
        // written) is not a failed change: the body keeps it and it is stored again each second
        // until the file takes it, so the caller, the window that shows it, must not undo it.
        if (!database_ || storeIn != StoreIn::ownTransaction || !refusedByTheFile(std::current_exception())) throw;
        refused = true;
    }
    // The ids of the changes stored stop being taken by the store; those of a store the file
    // refused stay taken while they are held.
    if (!refused && (!carried.receipts.empty() || !carried.settledJobs.empty())) {
        for (const auto& stored : carried.receipts) receiptsBeingStored_.remove(stored.first);
        for (const QString& settled : carried.settledJobs) settlesBeingStored_.remove(settled);
        wakeStoreWaiters();
    }
    // What other bodies lost goes next, once this store landed (the held ones are tried again
    // after the pause otherwise).
    if (!refused && database_ && storeIn == StoreIn::ownTransaction) storeUnstoredOnes();
}

void ZynRealtimeDocumentSyncEngine::wakeStoreWaiters() {
    auto waiters = std::exchange(storeWaiters_, {});
    for (auto& waiter : waiters) waiter.complete();
}

QCoro::Task<> ZynRealtimeDocumentSyncEngine::settleStored(QString jobId) {
    std::weak_ptr<bool> alive = alive_;
    while (!alive.expired() && settlesBeingStored_.contains(jobId)) {
        kit::Completer<void> woken;
        storeWaiters_.push_back(woken);
        co_await woken.future();
    }
}

QCoro::Task<> ZynRealtimeDocumentSyncEngine::waitUntilStored(QStringList changeIds) {
    std::weak_ptr<bool> alive = alive_;
    for (;;) {
        if (alive.expired()) co_return;
        const bool held = std::any_of(changeIds.begin(), changeIds.end(), [this](const QString& id) { return receiptsBeingStored_.contains(id); });
        if (!held) co_return;
        kit::Completer<void> woken;
        storeWaiters_.push_back(woken);
        co_await woken.future();
    }
}

void ZynRealtimeDocumentSyncEngine::holdUnstored(const DocumentIdentifier& identifier, const Unstored& lost) {
    persistence_->markBehind(identifier);
    Unstored& kept = unstored_[identifier];
    kept.jobs.insert(kept.jobs.begin(), lost.jobs.begin(), lost.jobs.end());
    kept.settledJobs.insert(kept.settledJobs.begin(), lost.settledJobs.begin(), lost.settledJobs.end());
    kept.receipts.insert(kept.receipts.begin(), lost.receipts.begin(), lost.receipts.end());
}

void ZynRealtimeDocumentSyncEngine::storeAgainLater(bool afterAPause) {
    if (storeAgainScheduled_) return;
    storeAgainScheduled_ = true;
    const auto again = [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        storeAgainScheduled_ = false;
        storeUnstoredOnes();
    };
    if (!afterAPause) {
        // The caller's transaction is still ending; each store waits for the database to be free.
        QMetaObject::invokeMethod(QCoreApplication::instance(), again, Qt::QueuedConnection);
        return;
    }
    // Our own transaction failed (the file refused the write): try again a little later rather
    // than at once in a loop.
    storeAgainTimer_ = kit::currentTimers().startTimer(kStoreAgainDelay, again);
}

void ZynRealtimeDocumentSyncEngine::storeUnstoredOnes() {
    std::vector<DocumentIdentifier> bodies;
    for (const auto& entry : unstored_) bodies.push_back(entry.first);
    for (const DocumentIdentifier& body : bodies) {
        AppliedChange again;
        again.hold = persistence_->holdWrites(body);
        kit::startDetached(storeLocalChange(body, std::move(again), JobRetryOptions{}, StoreIn::ownTransaction));
    }
}

std::shared_ptr<Job> ZynRealtimeDocumentSyncEngine::pushStep(const kit::Delta& change, const kit::Delta& documentBeforeChange,
                                                             const DocumentIdentifier& identifier, const QSet<QString>& origins, bool grouped) {
    const PersistedDeltaDocument row = existing(*persistence_, identifier);
    if (!row.changesBeingCurrentlyPushed) {
        // Changes left waiting with nothing in flight (one the server could not take) go out
        // with this one, on the same version; the body before them is not kept.
        const kit::Delta outgoing = row.queuedChanges ? row.queuedChanges->compose(change) : change;
        const std::optional<kit::Delta> before = row.queuedChanges ? std::nullopt : std::optional<kit::Delta>(documentBeforeChange);
        QStringList originList;
        for (const auto& origin : row.queuedChangesOrigins.value_or(std::vector<QString>{})) originList << origin;
        QStringList added(origins.begin(), origins.end());
        added.sort();
        for (const auto& origin : added) {
            if (!originList.contains(origin)) originList << origin;
        }
        DeltaDocumentFields fields;
        fields.changesBeingCurrentlyPushed = IpcOptional<kit::Delta>::of(outgoing);
        if (row.queuedChanges) {
            fields.queuedChanges = IpcOptional<kit::Delta>::of(std::nullopt);
            fields.queuedChangesOrigins = IpcListOptional<QString>::of(std::nullopt);
        }
        persistence_->update(identifier, std::move(fields));
        realtimeDocumentSyncEngineLogger().info(QStringLiteral("Enqueueing a local change for doc version %1...").arg(row.version));
        DeltaDocumentPush push{identifier, row.version, before, outgoing, originList, std::nullopt};
        if (grouped) push.sendAfterMicros = typingGroupEnd();
        return pushJobs_(std::move(push));
    }
    kit::Delta queued = row.queuedChanges.value_or(kit::Delta()).compose(change);
    std::vector<QString> queuedOrigins = row.queuedChangesOrigins.value_or(std::vector<QString>{});
    QStringList added(origins.begin(), origins.end());
    added.sort();
    for (const auto& origin : added) {
        if (std::find(queuedOrigins.begin(), queuedOrigins.end(), origin) == queuedOrigins.end()) queuedOrigins.push_back(origin);
    }
    DeltaDocumentFields fields;
    fields.queuedChanges = IpcOptional<kit::Delta>::of(std::move(queued));
    fields.queuedChangesOrigins = IpcListOptional<QString>::of(std::move(queuedOrigins));
    persistence_->update(identifier, std::move(fields));
    return nullptr;
}

void ZynRealtimeDocumentSyncEngine::applyRemoteChanges(const std::vector<DeltaDocumentUpdate>& updates) {
    if (updates.empty()) return;
    const DocumentIdentifier identifier = updates.front().identifier;
    for (const auto& update : updates) {
        if (update.identifier != identifier) {
            QStringList ids;
            for (const auto& u : updates) ids << u.identifier.toString();
            throw kit::UnsupportedError(QStringLiteral("All the changes need to have the same identifier, got: [") +
                                        ids.join(QStringLiteral(", ")) + QLatin1Char(']'));
        }
    }
    const std::int64_t first = updates.front().version;
    auto row = persistence_->get(identifier);
    if (!row && first == 0) {
        onFullDocumentReceived(kit::Delta(), identifier, updates.front().timestamp, 0);
        row = persistence_->get(identifier);
    }
    if (!row) {
        if (errorReporting_) {
            const QString message = QStringLiteral("Received remote changes for a document that does not exist. identifier: ") +
                                    identifier.toString() + QStringLiteral(", first change version: ") + QString::number(first) +
                                    QStringLiteral(", last change version: ") + QString::number(updates.back().version) +
                                    QStringLiteral(", changes: ") + updatesText(updates);
            kit::startDetached(errorReporting_->logWarning(
                message, {QStringLiteral("delta document"), QStringLiteral("apply remote changes"), QStringLiteral("missing")}));
        }
        throw MissingVersionsException(0, first - 1, first);
    }
    const std::int64_t documentVersion = row->version;

    // Keep the updates the body does not have yet. An update that is not above the one kept
    // before it is a repeat (or out of order) and is dropped too: composing it would apply a
    // change twice.
    std::vector<const DeltaDocumentUpdate*> kept;
    for (const auto& update : updates) {
        if (update.version < documentVersion || (!kept.empty() && update.version <= kept.back()->version)) {
            realtimeDocumentSyncEngineLogger().info(QStringLiteral("Document is up to date already. version: %1, document version: %2. "
                                                                   "Incoming change: ")
                                                        .arg(update.version)
                                                        .arg(documentVersion) +
                                                    update.toString());
            continue;
        }
        kept.push_back(&update);
    }
    if (kept.empty()) return;
    // The first kept update must continue the body; gaps after it are checked while composing.
    const std::int64_t firstKept = kept.front()->version;
    if (firstKept > documentVersion) throw MissingVersionsException(documentVersion, firstKept - 1, firstKept - documentVersion);
    std::int64_t previous = firstKept;
    for (const DeltaDocumentUpdate* update : kept) {
        if (update->version > previous + 1) {
            throw MissingVersionsException(previous, update->version - 1, update->version - previous);
        }
        previous = update->version;
    }

    // Our own change back is recognised by the id of the stored job of the change in flight.
    std::optional<StoredPush> own;
    if (row->changesBeingCurrentlyPushed &&
        std::any_of(kept.begin(), kept.end(), [](const DeltaDocumentUpdate* update) { return update->jobUuid.has_value(); })) {
        own = storedPushOf(identifier);
    }

    // Rebase each run of remote changes past the local changes the server has not acknowledged,
    // remote first at one position; rebase the local changes past it the same way, so that the
    // stored change in flight and queued changes stay based on the body they will land on.
    kit::Delta contents = row->contents;
    std::optional<kit::Delta> pushed = row->changesBeingCurrentlyPushed;
    std::optional<kit::Delta> queued = row->queuedChanges;
    std::optional<std::vector<QString>> queuedOrigins = row->queuedChangesOrigins;
    kit::Delta applied;
    bool unnamed = false;
    std::optional<DeltaDocumentPush> next;
    std::optional<QString> settled;
    kit::Delta run;
    const auto applyRun = [&] {
        if (run.isEmpty()) return;
        kit::Delta toApply = run;
        if (pushed) {
            const kit::Delta remoteAfterPushed = pushed->transform(run, false);
            pushed = run.transform(*pushed, true);
            toApply = remoteAfterPushed;
            if (queued) {
                toApply = queued->transform(remoteAfterPushed, false);
                queued = remoteAfterPushed.transform(*queued, true);
            }
        } else if (queued) {
            // Changes waiting with nothing in flight (one the server could not take).
            toApply = queued->transform(run, false);
            queued = run.transform(*queued, true);
        }
        contents = contents.compose(toApply);
        applied = applied.compose(toApply);
        run = kit::Delta();
    };
    for (const DeltaDocumentUpdate* update : kept) {
        if (own && !settled && pushed && update->jobUuid == own->jobId) {
            // The server holds our change at this version: the body has it already. The queued
            // changes become the change in flight, sent once the whole batch is in.
            applyRun();
            settled = own->jobId;
            unnamed = false;
            pushed = queued;
            if (queued) {
                next = DeltaDocumentPush{};
                for (const auto& origin : queuedOrigins.value_or(std::vector<QString>{})) next->origins << origin;
                if (own->push.documentBeforeChange) next->documentBeforeChange = own->push.documentBeforeChange->compose(own->push.change);
            }
            queued.reset();
            queuedOrigins.reset();
            continue;
        }
        if (!update->jobUuid && pushed) unnamed = true;
        run = run.compose(update->change);
    }
    applyRun();

    DeltaDocument::validateDeltaDocument(contents);
    const std::int64_t newVersion = documentVersion + static_cast<std::int64_t>(kept.size());
    realtimeDocumentSyncEngineLogger().info(QStringLiteral("Revision number %1 created because of applying remote change.").arg(newVersion));
    DeltaDocumentFields fields;
    fields.lastUpdated = IpcOptional<DateTime>::of(kept.back()->timestamp);
    fields.version = IpcOptional<std::int64_t>::of(newVersion);
    fields.contents = IpcOptional<kit::Delta>::of(std::move(contents));
    if (row->changesBeingCurrentlyPushed) fields.changesBeingCurrentlyPushed = IpcOptional<kit::Delta>::of(pushed);
    if (row->queuedChanges) fields.queuedChanges = IpcOptional<kit::Delta>::of(queued);
    if (settled) fields.queuedChangesOrigins = IpcListOptional<QString>::of(std::nullopt);
    persistence_->update(identifier, std::move(fields));

    if (settled) {
        realtimeDocumentSyncEngineLogger().info(QStringLiteral("Our own change came back from the server; job %1 is settled.").arg(*settled));
        settledJobs_.insert(*settled);
        settlesBeingStored_.insert(*settled);
        unnamedWhileInFlight_.erase(identifier);
        // The settled job leaves the queue and the queued changes' job joins it with the body's
        // row, in the background: a write made here while a catch-up holds the database would
        // be refused, or rolled back with it.
        AppliedChange store;
        store.hold = persistence_->holdWrites(identifier);
        store.settledJob = *settled;
        if (next) {
            next->identifier = identifier;
            next->version = newVersion;
            next->change = *pushed;
            store.job = pushJobs_(std::move(*next));
        }
        kit::startDetached(storeLocalChange(identifier, std::move(store), JobRetryOptions{}, StoreIn::ownTransaction));
    }
    if (unnamed) unnamedWhileInFlight_.insert(identifier);
    if (!settled || !applied.isEmpty()) notifyDocumentChanged(identifier, applied);
}

void ZynRealtimeDocumentSyncEngine::onFullDocumentReceived(const kit::Delta& contents, const DocumentIdentifier& identifier,
                                                           const DateTime& lastUpdated, std::int64_t version) {
    persistence_->insert(identifier, contents, lastUpdated, version);
    for (const auto& observer : observersOf(identifier)) observer->onDocumentReplaced(contents);
}

QCoro::Task<> ZynRealtimeDocumentSyncEngine::storeAnswer(DocumentIdentifier identifier, QString jobId, std::optional<DeltaDocumentPush> next,
                                                         std::shared_ptr<void> hold) {
    AppliedChange applied;
    applied.hold = hold ? std::move(hold) : persistence_->holdWrites(identifier);
    applied.settledJob = std::move(jobId);
    if (next) applied.job = pushJobs_(std::move(*next));
    auto storing = storeLocalChange(std::move(identifier), std::move(applied), JobRetryOptions{}, StoreIn::ownTransaction);
    co_await std::move(storing);
}

void ZynRealtimeDocumentSyncEngine::createInitialDocument(DocumentIdentifier identifier, QSet<QString> origins) {
    // Replaced by an empty body at version 0, a started body would count its versions from 0
    // again while the server goes on from where it is: each success reply would then leave it
    // below the server, and its next edit, rebased on the server past changes it holds already,
    // would be refused and undone with whatever was typed after it.
    //
    // The empty row the end of a catch-up makes for a list or task it found without a body (no
    // version, nothing typed, nothing in flight) is not a started body: a list or task made here
    // just before that catch-up ended still sends its first, empty version from it, or the server
    // would never hear of the body.
    const std::optional<PersistedDeltaDocument> row =
        persistence_->isPreloaded(identifier) ? persistence_->get(identifier) : std::optional<PersistedDeltaDocument>();
    const bool placeholder = row && row->version == 0 && row->contents.isEmpty() && !row->changesBeingCurrentlyPushed && !row->queuedChanges;
    if (row && !placeholder) {
        realtimeDocumentSyncEngineLogger().info(QStringLiteral("The document %1 exists already; it is kept.").arg(identifier.toString()));
        return;
    }
    if (!placeholder) {
        const DateTime start = zyn::UtcDateTime::fromIso8601String(QStringLiteral("2000-01-01T00:00:00.000Z"));
        persistence_->insert(identifier, kit::Delta(), start, 0);
    }
    // Stored as a local change is: with a catch-up holding the database, a job written at once
    // would be refused and lost, leaving the body with a change in flight that nothing sends.
    AppliedChange applied;
    applied.hold = persistence_->holdWrites(identifier);
    applied.job = pushStep(kit::Delta(), kit::Delta(), identifier, origins);
    kit::startDetached(storeLocalChange(std::move(identifier), std::move(applied), JobRetryOptions{}, StoreIn::ownTransaction));
}

QCoro::Task<> ZynRealtimeDocumentSyncEngine::patchDocuments(std::vector<DocumentIdentifier> identifiers, QSet<QString> origins,
                                                            PatchFunction patch) {
    // All at once: each patch runs up to its first wait before the next starts.
    std::vector<QCoro::Task<>> running;
    running.reserve(identifiers.size());
    for (auto& identifier : identifiers) running.push_back(patchDocument(std::move(identifier), origins, patch));
    co_await kit::awaitAll(std::move(running));
}

QCoro::Task<> ZynRealtimeDocumentSyncEngine::patchDocument(DocumentIdentifier identifier, QSet<QString> origins,
                                                           std::function<QCoro::Task<kit::Delta>(kit::Delta)> patch) {
    co_await persistence_->preload(identifier);
    startMissingBody(identifier);
    const kit::Delta copy = existing(*persistence_, identifier).contents;
    const kit::Delta patched = co_await patch(copy);
    kit::Delta difference = CleanDeltaDiff::diff(copy, patched);
    if (difference.isEmpty()) co_return;
    // The body may have changed while the patch function ran: rebase the difference past those
    // changes (they win ties), so that it lands where it was meant to.
    const kit::Delta current = existing(*persistence_, identifier).contents;
    const kit::Delta meanwhile = CleanDeltaDiff::diff(copy, current);
    if (!meanwhile.isEmpty()) difference = meanwhile.transform(difference, true);
    if (difference.isEmpty()) co_return;
    notifyDocumentChanged(identifier, difference);
    auto applied = applyLocalChange(difference, identifier, origins);
    if (!applied) co_return;
    auto storing = storeLocalChange(std::move(identifier), std::move(*applied), JobRetryOptions{}, StoreIn::callersTransaction);
    co_await std::move(storing);
}

void ZynRealtimeDocumentSyncEngine::notifyPushedChangeRejected(const DocumentIdentifier& identifier, const kit::Delta& revertingChange) {
    for (const auto& observer : observersOf(identifier)) observer->onPushedDocumentChangeRejected(revertingChange);
}

void ZynRealtimeDocumentSyncEngine::notifyDocumentChanged(const DocumentIdentifier& identifier, const kit::Delta& change) {
    for (const auto& observer : observersOf(identifier)) observer->onDocumentChanged(change);
}

}  // namespace quillane
