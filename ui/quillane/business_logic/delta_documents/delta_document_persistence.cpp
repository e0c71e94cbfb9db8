#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/utils/loggers.h"

namespace quillane {

namespace {

// Runs a write and reports its failure, without touching the persistence once it is gone.
QCoro::Task<> watchedWrite(QCoro::Task<> write, std::weak_ptr<bool> alive, std::function<void(std::exception_ptr)> onFailure) {
    std::exception_ptr failure;
    try {
        co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && !alive.expired()) onFailure(failure);
}

// Every field of a stored row.
DeltaDocumentFields wholeRow(const PersistedDeltaDocument& row) {
    DeltaDocumentFields fields;
    fields.lastUpdated = IpcOptional<DateTime>::of(row.lastUpdated);
    fields.version = IpcOptional<std::int64_t>::of(row.version);
    fields.contents = IpcOptional<kit::Delta>::of(row.contents);
    fields.changesBeingCurrentlyPushed = IpcOptional<kit::Delta>::of(row.changesBeingCurrentlyPushed);
    fields.queuedChanges = IpcOptional<kit::Delta>::of(row.queuedChanges);
    fields.queuedChangesOrigins = IpcListOptional<QString>::of(row.queuedChangesOrigins);
    return fields;
}

}  // namespace

DeltaDocumentPersistence::DeltaDocumentPersistence(std::shared_ptr<DeltaDocumentsRepository> repository,
                                                   std::shared_ptr<ErrorReportingService> errorReporting)
    : repository_(std::move(repository)), errorReporting_(std::move(errorReporting)) {
    // A write a rolled-back transaction took back leaves the store behind: the next write of the
    // body is a whole one, and no change is appended onto what the store no longer holds.
    if (repository_->keepsAppendedChanges()) {
        repository_->onRolledBackWrites([this, alive = std::weak_ptr<bool>(alive_)](const DocumentIdentifier& identifier) {
            if (!alive.expired()) markBehind(identifier);
        });
    }
}

bool DeltaDocumentPersistence::isPreloaded(const DocumentIdentifier& identifier) const { return cache_.contains(identifier); }

QCoro::Task<> DeltaDocumentPersistence::preload(DocumentIdentifier identifier) {
    if (cache_.contains(identifier)) co_return;
    auto row = co_await repository_->get(identifier);
    // Another preload or an insert may have filled the entry meanwhile; the cache wins.
    const bool read = cache_.try_emplace(identifier, std::move(row)).second;
    // Changes are appended only behind a change in flight: such a row may have some, read onto
    // it, so that its next write is a whole one.
    const auto& cached = cache_.at(identifier);
    if (read && cached && cached->changesBeingCurrentlyPushed && repository_->keepsAppendedChanges()) stores_[identifier.topic()].appended = 1;
}

const std::optional<PersistedDeltaDocument>& DeltaDocumentPersistence::entry(const DocumentIdentifier& identifier) const {
    const auto it = cache_.find(identifier);
    if (it == cache_.end()) {
        throw kit::StateError(QStringLiteral("DeltaDocument with the identifier ") + identifier.toString() +
                              QStringLiteral(" was not preloaded yet."));
    }
    return it->second;
}

std::optional<PersistedDeltaDocument> DeltaDocumentPersistence::get(const DocumentIdentifier& identifier) const { return entry(identifier); }

void DeltaDocumentPersistence::startWrite(const DocumentIdentifier& identifier, QCoro::Task<> write) {
    const QString key = identifier.topic();
    auto errorReporting = errorReporting_;
    kit::startDetached(watchedWrite(
        std::move(write), alive_,
        [this, key, errorReporting](std::exception_ptr failure) {
            behind_.insert(key);
            deltaDocumentPersistenceLogger().severe(QStringLiteral("Writing the document ") + key + QStringLiteral(" failed"),
                                                    kit::describeException(failure));
            if (errorReporting) errorReporting->report(failure, {QStringLiteral("DeltaDocumentPersistence"), QStringLiteral("write failed")});
        }));
}

void DeltaDocumentPersistence::insert(const DocumentIdentifier& identifier, kit::Delta contents, std::optional<DateTime> lastUpdated,
                                      std::int64_t version) {
    if (const auto it = cache_.find(identifier); it != cache_.end() && it->second) {
        const PersistedDeltaDocument& old = *it->second;
        const QString absent = IpcOptional<kit::Delta>::absent().toString();
        const QString message = QStringLiteral("A document with ") + identifier.toString() +
                                QStringLiteral(" exists. Existing document will be replaced.\npersistedVersion: ") +
                                QString::number(old.version) + QStringLiteral(", newVersion: ") + QString::number(version) +
                                QStringLiteral(".\npersistedContents: ") + old.contents.toString() + QStringLiteral("\nnewContents: ") +
                                contents.toString() + QStringLiteral(".\nchangesBeingCurrentlyPushed: ") + absent +
                                QStringLiteral(".\nqueuedChanges: ") + absent + QStringLiteral(".\nqueuedChangesOrigins: ") +
                                IpcListOptional<QString>::absent().toString() + QStringLiteral(".");
        if (errorReporting_) {
            errorReporting_->report(std::make_exception_ptr(kit::StateError(message)),
                                    {QStringLiteral("DeltaDocumentPersistence"), QStringLiteral("insert"),
                                     QStringLiteral("replacing existing document")});
        }
    }
    PersistedDeltaDocument row;
    row.parentId = identifier.id();
    row.parentType = identifier.type();
    row.version = version;
    row.lastUpdated = lastUpdated;
    row.contents = contents;
    cache_[identifier] = row;
    ++stores_[identifier.topic()].changes;
    storedWhole(identifier.topic());
    // A whole row goes out, so the store is no longer behind once it lands.
    behind_.remove(identifier.topic());
    startWrite(identifier, repository_->insert(identifier, std::move(contents), std::move(lastUpdated), version));
}

void DeltaDocumentPersistence::update(const DocumentIdentifier& identifier, DeltaDocumentFields fields) {
    const auto it = cache_.find(identifier);
    (void)entry(identifier);
    if (!it->second) throw kit::StateError(QStringLiteral("A document with this identifier does not exist."));
    PersistedDeltaDocument& row = *it->second;
    if (fields.lastUpdated.present()) row.lastUpdated = fields.lastUpdated.value();
    if (fields.version.present() && fields.version.value()) {
        if (*fields.version.value() != row.version) {
            deltaDocumentPersistenceLogger().info(QStringLiteral("--- Doc version updated to ") + QString::number(*fields.version.value()));
        }
        row.version = *fields.version.value();
    }
    if (fields.contents.present() && fields.contents.value()) row.contents = *fields.contents.value();
    if (fields.changesBeingCurrentlyPushed.present()) row.changesBeingCurrentlyPushed = fields.changesBeingCurrentlyPushed.value();
    if (fields.queuedChanges.present()) row.queuedChanges = fields.queuedChanges.value();
    if (fields.queuedChangesOrigins.present()) row.queuedChangesOrigins = fields.queuedChangesOrigins.value();
    Stored& stored = stores_[identifier.topic()];
    ++stored.changes;

    if (const auto hold = held_.find(identifier.topic()); hold != held_.end()) {
        // The holder stores the row; what changes after that is written when the hold ends.
        hold->unstored = true;
        return;
    }
    if (behind_.contains(identifier.topic()) || stored.appended > 0 || stored.stored + 1 != stored.changes) {
        // An earlier write was lost, or the store holds changes appended to the row: this one
        // carries the whole cached row (which takes those out).
        behind_.remove(identifier.topic());
        fields = wholeRow(row);
    }
    if (fields.contents.present() && fields.contents.value()) {
        storedWhole(identifier.topic());
    } else {
        stored.stored = stored.changes;
    }
    startWrite(identifier, repository_->update(identifier, std::move(fields)));
}

void DeltaDocumentPersistence::storedWhole(const QString& key) {
    Stored& stored = stores_[key];
    stored.stored = stored.changes;
    stored.appended = 0;
    if (stored.quiet) {
        stored.quiet->cancel();
        stored.quiet.reset();
    }
}

BodySplice DeltaDocumentPersistence::composeIntoContents(const DocumentIdentifier& identifier, const kit::Delta& change) {
    const auto it = cache_.find(identifier);
    (void)entry(identifier);
    if (!it->second) throw kit::StateError(QStringLiteral("A document with this identifier does not exist."));
    const auto hold = held_.find(identifier.topic());
    if (hold == held_.end()) throw kit::StateError(QStringLiteral("The document's writes are not held."));
    kit::Delta& contents = it->second->contents;
    BodySplice splice = composeOntoCanonicalBodyInPlace(contents, change);
    try {
        validateSplicedBody(splice, change, contents);
    } catch (...) {
        undoBodySplice(contents, std::move(splice));
        throw;
    }
    ++stores_[identifier.topic()].changes;
    hold->unstored = true;
    return splice;
}

std::uint64_t DeltaDocumentPersistence::changeCount(const DocumentIdentifier& identifier) const {
    return stores_.value(identifier.topic()).changes;
}

bool DeltaDocumentPersistence::mayAppend(const DocumentIdentifier& identifier, std::uint64_t count) const {
    const QString key = identifier.topic();
    const auto it = cache_.find(identifier);
    if (it == cache_.end() || !it->second || !repository_->keepsAppendedChanges() || behind_.contains(key)) return false;
    const Stored stored = stores_.value(key);
    return stored.stored == count && stored.appended < kMaxAppendedChanges;
}

QCoro::Task<> DeltaDocumentPersistence::storeAppendedChange(DocumentIdentifier identifier, kit::Delta change, std::vector<QString> origins,
                                                            std::uint64_t count) {
    const QString key = identifier.topic();
    Stored& stored = stores_[key];
    stored.stored = count;
    ++stored.appended;
    // Nothing else changed since: the hold has nothing left to write.
    if (const auto hold = held_.find(key); hold != held_.end() && stored.stored == stored.changes) hold->unstored = false;
    writeWholeWhenQuiet(identifier);
    std::weak_ptr<bool> alive = alive_;
    try {
        co_await repository_->appendChange(identifier, std::move(change), std::move(origins));
    } catch (...) {
        if (!alive.expired()) behind_.insert(key);
        throw;
    }
}

void DeltaDocumentPersistence::writeWholeWhenQuiet(const DocumentIdentifier& identifier) {
    Stored& stored = stores_[identifier.topic()];
    if (stored.quiet) stored.quiet->cancel();
    stored.quiet = kit::currentTimers().startTimer(std::chrono::duration_cast<kit::Micros>(kQuietTime), [this, identifier, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        const QString key = identifier.topic();
        const auto it = stores_.find(key);
        if (it == stores_.end() || it->appended == 0) return;
        it->quiet.reset();
        // A holder of the body's writes stores it itself; the timer waits for it.
        if (held_.contains(key)) {
            writeWholeWhenQuiet(identifier);
            return;
        }
        const auto row = cache_.find(identifier);
        if (row == cache_.end() || !row->second) return;
        storedWhole(key);
        behind_.remove(key);
        startWrite(identifier, repository_->update(identifier, wholeRow(*row->second)));
    });
}

std::shared_ptr<void> DeltaDocumentPersistence::holdWrites(const DocumentIdentifier& identifier) {
    const QString key = identifier.topic();
    ++held_[key].tokens;
    return std::shared_ptr<void>(nullptr, [this, key, identifier, alive = std::weak_ptr<bool>(alive_)](void*) {
        if (alive.expired()) return;
        const auto hold = held_.find(key);
        if (hold == held_.end() || --hold->tokens > 0) return;
        const bool unstored = hold->unstored;
        held_.erase(hold);
        const auto it = cache_.find(identifier);
        if (unstored && it != cache_.end() && it->second) {
            behind_.remove(key);
            storedWhole(key);
            startWrite(identifier, repository_->update(identifier, wholeRow(*it->second)));
        }
    });
}

QCoro::Task<> DeltaDocumentPersistence::storeCachedRow(DocumentIdentifier identifier) {
    const QString key = identifier.topic();
    const auto it = cache_.find(identifier);
    if (it == cache_.end() || !it->second) co_return;
    if (const auto hold = held_.find(key); hold != held_.end()) hold->unstored = false;
    behind_.remove(key);
    storedWhole(key);
    std::weak_ptr<bool> alive = alive_;
    // Written whole, as an insert: the row's first write (a new body's) may have been rolled back
    // with a transaction it ran in, and an update would then find nothing to change.
    const PersistedDeltaDocument row = *it->second;
    try {
        co_await repository_->insert(identifier, row.contents, row.lastUpdated, row.version, row.changesBeingCurrentlyPushed,
                                     row.queuedChanges, row.queuedChangesOrigins);
    } catch (...) {
        if (!alive.expired()) behind_.insert(key);
        throw;
    }
}

QCoro::Task<> DeltaDocumentPersistence::deleteByIdentifier(DocumentIdentifier identifier) {
    cache_.erase(identifier);
    behind_.remove(identifier.topic());
    if (const auto it = stores_.find(identifier.topic()); it != stores_.end()) {
        if (it->quiet) it->quiet->cancel();
        stores_.erase(it);
    }
    co_await repository_->deleteByIdentifier(identifier);
}

QCoro::Task<> DeltaDocumentPersistence::clear() {
    cache_.clear();
    behind_.clear();
    for (auto& stored : stores_)
        if (stored.quiet) stored.quiet->cancel();
    stores_.clear();
    co_await repository_->clear();
}

QCoro::Task<int> DeltaDocumentPersistence::createInitialDeltaDocuments() {
    // The empty rows stay in the store alone: a catch-up makes one for every task and list
    // without a body (100,000 of them in a large account, some 35 MiB as cached rows), and a
    // body is read into the cache when it is first used. What the cache holds already (a body,
    // or the absence read before the row was made) stays as it is.
    const auto rows = co_await repository_->createInitialDeltaDocuments();
    co_return static_cast<int>(rows.size());
}

QCoro::Task<QStringList> DeltaDocumentPersistence::getDeltaDocumentIds() { co_return co_await repository_->getDeltaDocumentIds(); }

QCoro::Task<std::optional<DateTime>> DeltaDocumentPersistence::getLatestTimestamp() {
    co_return co_await repository_->getLatestUpdatedTimestamp();
}

}  // namespace quillane
