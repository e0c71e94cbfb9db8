/*
 * Moves changes and whole bodies from the channel into the sync engine, first from a start-up
 * request and then from two live subscriptions. join() comes before startSynchronizing(), because
 * it sets running_, and the listeners and the start-up loops skip their work while that flag is
 * false. The listeners put events into live_, each paired with its run's Gate, and a single drain
 * loop takes them out once that gate opens. Updates from both paths end in applyRemoteChanges(),
 * which fetches a missing range and retries once. The drain loop and the listeners hold a copy of
 * alive_, through which they notice that the synchronizer is gone.
 */
#include "ui/quillane/business_logic/delta_documents/delta_document_synchronizer.h"

#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/quillane/business_logic/delta_documents/missing_versions_exception.h"
#include "ui/quillane/business_logic/delta_documents/persistent_delta_document_channel.h"
#include "ui/quillane/business_logic/delta_documents/zyn_realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/utils/loggers.h"

#include <QUuid>

#include <algorithm>

namespace quillane {

namespace {

zyn::Logger& logger() { return deltaDocumentSynchronizerLogger(); }

// One operation per line as JSON text, which keeps a long delta readable in a debug log entry.
QString operationLines(const kit::Delta& delta) {
    QStringList lines;
    for (const auto& op : delta.operations()) lines << kit::dumpJsonText(op.toJson());
    return lines.join(QLatin1Char('\n'));
}

QString isoText(const DateTime& value) { return converters::dateTimeToSql(value); }

// The newest stored change time, read with its calendar fields as UTC.
zyn::UtcDateTime asUtcFields(const DateTime& value) {
    // DateTime is a variant, and the generic lambda serves each alternative. No zone conversion
    // takes place: a stored 14:30 becomes 14:30 UTC whatever zone it was meant in.
    return std::visit(
        [](const auto& time) {
            return zyn::UtcDateTime(time.year(), time.month(), time.day(), time.hour(), time.minute(), time.second(), time.millisecond(),
                                    time.microsecond());
        },
        value);
}

// Renders items as "[5, 7]" for the error messages below; the callback picks what is shown of an
// item.
template <class T, class Text>
QString listText(const std::vector<T>& items, Text text) {
    QStringList parts;
    for (const auto& item : items) parts << text(item);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The fetched history must be exactly versions lower..upper of the body.
void checkFetchedHistory(const std::vector<DeltaDocumentUpdate>& fetched, const DocumentIdentifier& identifier,
                         const MissingVersionsException& missing) {
    // Identifiers are checked first, so the version checks that follow compare versions of one
    // body. The message lists the identifiers of the whole answer, not just the odd one.
    for (const auto& update : fetched) {
        if (update.identifier != identifier) {
            throw kit::StateError(QStringLiteral("Mismatching identifiers. Got: ") +
                                  listText(fetched, [](const DeltaDocumentUpdate& u) { return u.identifier.toString(); }));
        }
    }
    // The empty test has to come first, since front() on an empty vector is undefined. An empty
    // answer is reported with "null" as its first version.
    if (fetched.empty() || fetched.front().version != missing.lowerBound) {
        throw kit::StateError(QStringLiteral("The version of the first missing change should be %1, but it was %2 instead.")
                                  .arg(missing.lowerBound)
                                  .arg(fetched.empty() ? QStringLiteral("null") : QString::number(fetched.front().version)));
    }
    // The run is checked before the last version: [5, 7] for 5..6 is a gap, not a wrong end.
    for (std::size_t i = 1; i < fetched.size(); ++i) {
        // With a first version of 5, index 2 must hold 7. Duplicates fail here as well: [5, 5] has
        // 5 at index 1, where 6 is expected.
        if (fetched[i].version != fetched.front().version + std::int64_t(i)) {
            throw kit::StateError(QStringLiteral("The returned missing change versions are not sequential. Got: ") +
                                  listText(fetched, [](const DeltaDocumentUpdate& u) { return QString::number(u.version); }));
        }
    }
    if (fetched.back().version != missing.upperBound) {
        throw kit::StateError(QStringLiteral("The version of the last missing change should be %1, but it was %2 instead.")
                                  .arg(missing.upperBound)
                                  .arg(fetched.back().version));
    }
    // The run is known to be lowerBound..upperBound by now, so this compares its length with the
    // count the exception carries: 5..6 needs a count of 2.
    if (std::int64_t(fetched.size()) != missing.totalChangesMissing) {
        throw kit::StateError(QStringLiteral("Requested %1 missing changes, but got only %2.").arg(missing.totalChangesMissing).arg(fetched.size()));
    }
}

}  // namespace

// Flattens the failure, the body's identity and the stored contents into one message. The contents
// are optional and show as "null" when no stored body could be read.
FailedToApplyRemoteChangeException::FailedToApplyRemoteChangeException(const QString& error, const DocumentIdentifier& identifier,
                                                                       std::int64_t version, const std::optional<kit::Delta>& clientDocument)
    : kit::Exception(QStringLiteral("Failed to apply remote change for identifier: %1, version: %2, clientDocument: %3\nOriginal exception: %4")
                         .arg(identifier.toString())
                         .arg(version)
                         .arg(clientDocument ? clientDocument->toString() : QStringLiteral("null"))
                         .arg(error)) {}

// One run's setup-done signal. A run replaced by a newer one is abandoned: what waits for it is
// dropped.
struct DeltaDocumentSynchronizer::Gate {
    // Id that ties the debug log entries of one run together; live updates read it from here when
    // they are logged.
    QString groupId;
    bool open = false;
    bool abandoned = false;
    std::vector<kit::Completer<bool>> waiters;

    // The first call decides and later ones do nothing, so callers may settle a gate without
    // asking whether it was settled before. The flag is set before the waiters are completed, so
    // code they resume already sees the final state.
    void settle(bool opened) {
        if (open || abandoned) return;
        (opened ? open : abandoned) = true;
        // The list is emptied before the first waiter completes, so no change to waiters can
        // disturb this loop.
        for (auto& waiter : std::exchange(waiters, {})) waiter.complete(opened);
    }
    // Returns true for an opened gate and false for an abandoned one, at once if it is already
    // settled.
    QCoro::Task<bool> wait() {
        if (open || abandoned) co_return open;
        kit::Completer<bool> waiter;
        // settle() completes the copy in the list while this coroutine awaits the local one, which
        // relies on copies of a Completer sharing one result.
        waiters.push_back(waiter);
        co_return co_await waiter.future();
    }
};

// debugLog and errorReporting may be null, as their uses are guarded. The persistence, the engine
// and the channel provider are used without a check and must be set.
DeltaDocumentSynchronizer::DeltaDocumentSynchronizer(std::shared_ptr<DeltaDocumentPersistence> persistence, ChannelProvider channel,
                                                     std::shared_ptr<ZynRealtimeDocumentSyncEngine> engine,
                                                     std::shared_ptr<AddDebugLogEntryUseCase> debugLog,
                                                     std::shared_ptr<ErrorReportingService> errorReporting)
    : persistence_(std::move(persistence)),
      channelProvider_(std::move(channel)),
      engine_(std::move(engine)),
      debugLog_(std::move(debugLog)),
      errorReporting_(std::move(errorReporting)) {}

// The flag drops before the gate settles: a drain loop woken by the settle then finds it false and
// returns without touching members.
DeltaDocumentSynchronizer::~DeltaDocumentSynchronizer() {
    *alive_ = false;
    if (gate_) gate_->settle(false);
}

// sync takes precedence over send, and with neither set the entry counts as received. A null
// payload is stored as no body. The write runs detached, so callers do not wait for it.
void DeltaDocumentSynchronizer::addDebugLogEntry(std::optional<QString> groupId, QString title, kit::Json payload, bool sync, bool send) {
    if (!debugLog_) return;
    const auto category = sync ? DebugLogEntryCategory::sync() : send ? DebugLogEntryCategory::send() : DebugLogEntryCategory::receive();
    std::optional<kit::Json> body;
    if (!payload.is_null()) body = std::move(payload);
    kit::startDetached(debugLog_->call(std::move(groupId), std::move(title), std::move(body), category));
}

QCoro::Task<> DeltaDocumentSynchronizer::join() {
    if (running_) {
        logger().info(QStringLiteral("Delta documents channel already joined."));
        co_return;
    }
    logger().info(QStringLiteral("Starting delta document synchronization."));
    logger().info(QStringLiteral("Joining delta documents channel..."));
    // Set before the first suspension, so a second join() made while the channel is still joining
    // returns early instead of joining twice.
    running_ = true;
    channel_ = channelProvider_();
    // The local pointer keeps the channel alive across the await, during which stopSynchronizing()
    // may reset channel_.
    auto channel = channel_;
    co_await channel->join();
    logger().info(QStringLiteral("Delta documents channel joined."));
}

QCoro::Task<> DeltaDocumentSynchronizer::stopSynchronizing() {
    // Cleared before the await, so that events arriving while the channel leaves are skipped and a
    // start-up sync still under way stops at its next check.
    running_ = false;
    std::exception_ptr leaveFailure;
    if (auto channel = channel_) {
        try {
            co_await channel->leave();
        } catch (...) {
            leaveFailure = std::current_exception();
        }
    }
    // A failed leave is reported rather than thrown, and the channel and both subscriptions are
    // released all the same.
    if (leaveFailure && errorReporting_) errorReporting_->report(leaveFailure, {QStringLiteral("DeltaDocumentSynchronizer"), QStringLiteral("leave")});
    channel_.reset();
    updates_.cancel();
    readModels_.cancel();
    logger().info(QStringLiteral("Delta document synchronization stopped."));
}

QCoro::Task<> DeltaDocumentSynchronizer::startSynchronizing() {
    const QString groupId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    addDebugLogEntry(groupId, QStringLiteral("Delta document synchronization started"), nullptr, true);
    // Abandons the previous run's gate. Its queued events that still wait for setup are dropped,
    // and the drain loop can move on to those of the new run.
    if (gate_) gate_->settle(false);
    auto gate = std::make_shared<Gate>();
    gate->groupId = groupId;
    gate_ = gate;
    auto channel = channel_ ? channel_ : channelProvider_();

    const auto alive = alive_;
    updates_.cancel();
    // Listening starts before the history is requested, so a change that arrives while the request
    // is under way is queued rather than lost. The listener holds its own gate, which ties its
    // events to this run even after gate_ has been replaced.
    updates_ = channel->watchUpdates().listen([this, alive, gate](const DeltaDocumentUpdate& update) {
        if (!*alive) return;
        if (!running_) {
            logger().info(QStringLiteral("Skipping update for identifier: %1, because synchronization is stopped.").arg(update.identifier.toString()));
            return;
        }
        live_.emplace_back(update, gate);
        scheduleDrain();
    });
    readModels_.cancel();
    readModels_ = channel->watchReadModels().listen([this, alive, gate](const DeltaDocumentReadModel& model) {
        if (!*alive) return;
        if (!running_) {
            logger().info(
                QStringLiteral("Skipping read model for identifier: %1, because synchronization is stopped.").arg(model.identifier.toString()));
            return;
        }
        live_.emplace_back(model, gate);
        scheduleDrain();
    });

    // The live events of this run are applied once its setup is done, and also when the setup
    // fails: a body they do not fit fetches its missing history. A run that stops on the way
    // drops them; the next run brings the bodies up to date.
    std::exception_ptr failure;
    bool completed = false;
    try {
        completed = co_await streamStartUpSync(channel, gate, groupId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The gate is settled before the rethrow; otherwise the drain loop would keep waiting on
        // it and hold up the events queued behind.
        gate->settle(true);
        std::rethrow_exception(failure);
    }
    // A completed run has opened its gate inside streamStartUpSync(), so just the stopped run is
    // left to settle here.
    if (!completed) gate->settle(false);
}

QCoro::Task<bool> DeltaDocumentSynchronizer::streamStartUpSync(std::shared_ptr<PersistentDeltaDocumentChannel> channel,
                                                               std::shared_ptr<Gate> gate, QString groupId) {
    const auto latest = co_await persistence_->getLatestTimestamp();
    // With no stored change the request reaches back to the start of the year 2000.
    const zyn::UtcDateTime since = latest ? asUtcFields(*latest) : zyn::UtcDateTime(2000);
    const QStringList ids = co_await persistence_->getDeltaDocumentIds();
    const QString sinceText = since.toIso8601String();
    logger().info(QStringLiteral("Requesting missing read models and history from %1. Known delta document count: %2").arg(sinceText).arg(ids.size()));
    kit::Json idList = kit::Json::array();
    for (const auto& id : ids) idList.push_back(id.toStdString());
    addDebugLogEntry(std::nullopt, QStringLiteral("Requesting missing read models and history"),
                     kit::Json{{"timestamp", sinceText.toStdString()}, {"deltaDocumentIds", idList}}, false, true);

    auto history = co_await channel->requestMissingReadModelsAndUpdates(ids, since);

    // One batch per body, in the order bodies first occur, each in version order.
    std::vector<std::vector<DeltaDocumentUpdate>> groups;
    // The stream may mix bodies: A3, B1, A2 becomes the groups [A3, A2] and [B1], and the sort
    // below turns the first into [A2, A3]. A group is created with its first update, so front() is
    // valid in the search.
    for (auto& chunk : history.updates) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.front().identifier == chunk.identifier; });
        DeltaDocumentUpdate update = chunk;
        if (it == groups.end()) {
            groups.push_back({std::move(update)});
        } else {
            it->push_back(std::move(update));
        }
    }
    for (auto& group : groups) {
        // The sort is stable, so entries with equal versions keep their stream order.
        std::stable_sort(group.begin(), group.end(), [](const auto& a, const auto& b) { return a.version < b.version; });
        const auto identifier = group.front().identifier;
        // Checked again for each body, since the awaits in this loop give stopSynchronizing() a
        // chance to run. Bodies already applied stay applied.
        if (!running_) {
            logger().info(QStringLiteral("Skipping sync update for identifier: %1, because synchronization is stopped.").arg(identifier.toString()));
            co_return false;
        }
        // Failures are held per body: one that cannot be applied is reported, and the loop goes on
        // with the next.
        std::exception_ptr failure;
        try {
            for (const auto& update : group) {
                logger().info(QStringLiteral("Received sync entry for identifier: %1, version: %2, change: %3")
                                  .arg(identifier.toString())
                                  .arg(update.version)
                                  .arg(update.change.toString()));
                addDebugLogEntry(groupId, QStringLiteral("Received delta document sync update"),
                                 kit::Json{{"identifier", identifier.toString().toStdString()},
                                           {"version", update.version},
                                           {"change", operationLines(update.change).toStdString()},
                                           {"timestamp", isoText(update.timestamp).toStdString()}},
                                 false);
            }
            // The group is passed as a copy, because the failure report below still reads its last
            // version.
            co_await applyStreamedChanges(channel, group);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) continue;
        std::optional<kit::Delta> stored;
        // Reading the stored body only enriches the report. If that fails too, the error is
        // swallowed so that the original failure still gets reported, with "null" as the document.
        try {
            co_await persistence_->preload(identifier);
            if (const auto row = persistence_->get(identifier)) stored = row->contents;
        } catch (...) {
        }
        // The version given is the newest of the batch, which need not be the one that failed: for
        // versions 4..6 it says 6.
        const auto error = std::make_exception_ptr(FailedToApplyRemoteChangeException(kit::describeException(failure), identifier, group.back().version, stored));
        if (errorReporting_) errorReporting_->report(error);
    }

    // Whole bodies are stored after the updates. Unlike a failed update batch, an error here is
    // not caught: it ends the run and reaches the caller of startSynchronizing().
    for (const auto& model : history.readModels) {
        if (!running_) {
            logger().info(
                QStringLiteral("Skipping sync read model for identifier: %1, because synchronization is stopped.").arg(model.identifier.toString()));
            co_return false;
        }
        logger().info(QStringLiteral("Received sync read model for identifier: %1").arg(model.identifier.toString()));
        co_await storeReadModel(model, groupId, QStringLiteral("Received delta document sync read model"));
    }

    logger().info(QStringLiteral("Sync streaming completed."));
    // Runs after the streamed bodies have been handled and before the gate opens, so live events
    // find the initial documents in place.
    const int created = co_await persistence_->createInitialDeltaDocuments();
    logger().info(QStringLiteral("Total of %1 initial delta documents created.").arg(created));
    gate->settle(true);
    logger().info(QStringLiteral("Setup complete."));
    logger().info(QStringLiteral("Reached at the end of .startSynchronizing()."));
    addDebugLogEntry(groupId, QStringLiteral("Delta document synchronization completed"), nullptr, true);
    co_return true;
}

// Keeps a single drain loop going, which is what makes live events apply one at a time. The flag
// is set first because the coroutine runs eagerly and may finish, clearing the flag, before this
// call returns.
void DeltaDocumentSynchronizer::scheduleDrain() {
    if (draining_) return;
    draining_ = true;
    kit::startDetached(drainLiveEvents());
}

QCoro::Task<> DeltaDocumentSynchronizer::drainLiveEvents() {
    const auto alive = alive_;
    while (*alive && !live_.empty()) {
        // The entry is moved out and popped before any await, since listeners may append to live_
        // while this coroutine is suspended.
        auto [event, gate] = std::move(live_.front());
        live_.pop_front();
        // The front event holds back those behind it until its gate settles. If a new run starts
        // meanwhile, the old gate yields false, the event is skipped, and the next one waits on
        // its own gate.
        const bool opened = co_await gate->wait();
        if (!*alive) co_return;
        if (!opened) continue;
        std::exception_ptr failure;
        try {
            if (auto* update = std::get_if<DeltaDocumentUpdate>(&event)) {
                co_await handleLive(std::move(*update), gate);
            } else {
                co_await handleLive(std::get<DeltaDocumentReadModel>(std::move(event)), gate);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // The synchronizer may have been destroyed during the await, so the flag is tested through
        // the local copy before the loop touches live_ again.
        if (!*alive) co_return;
        // A live event that cannot be applied is an uncaught error; the next start-up sync brings
        // the body up to date.
        if (failure) kit::reportError(failure);
    }
    // Nothing suspends between finding the queue empty and clearing the flag, so an event cannot
    // slip in unnoticed; the next one starts a new loop.
    if (*alive) draining_ = false;
}

QCoro::Task<> DeltaDocumentSynchronizer::handleLive(DeltaDocumentUpdate update, std::shared_ptr<Gate> gate) {
    logger().info(QStringLiteral("Received an update for %1 tagged with version: %2, change: %3")
                      .arg(update.identifier.toString())
                      .arg(update.version)
                      .arg(update.change.toString()));
    addDebugLogEntry(gate->groupId, QStringLiteral("Received delta document update"),
                     kit::Json{{"identifier", update.identifier.toString().toStdString()},
                               {"version", update.version},
                               {"change", update.change.toString().toStdString()},
                               {"timestamp", isoText(update.timestamp).toStdString()}},
                     false);
    // A live update goes through the batch path as a batch of one, and so gets the same recovery
    // of missing history.
    std::vector<DeltaDocumentUpdate> batch{std::move(update)};
    co_await applyRemoteChanges(std::move(batch));
}

QCoro::Task<> DeltaDocumentSynchronizer::handleLive(DeltaDocumentReadModel model, std::shared_ptr<Gate>) {
    logger().info(QStringLiteral("Received read model for identifier: %1").arg(model.identifier.toString()));
    co_await storeReadModel(model, std::nullopt, QStringLiteral("Received delta document read model"));
}

// The model is taken by reference across an await, so the caller must keep it alive until the task
// ends; both callers hold it in their own coroutine frame.
QCoro::Task<> DeltaDocumentSynchronizer::storeReadModel(const DeltaDocumentReadModel& model, std::optional<QString> groupId, QString title) {
    addDebugLogEntry(std::move(groupId), std::move(title),
                     kit::Json{{"identifier", model.identifier.toString().toStdString()},
                               {"version", model.version},
                               {"contents", operationLines(model.contents).toStdString()},
                               {"timestamp", isoText(model.timestamp).toStdString()}},
                     false);
    co_await persistence_->preload(model.identifier);
    engine_->onFullDocumentReceived(model.contents, model.identifier, model.timestamp, model.version);
}

QCoro::Task<> DeltaDocumentSynchronizer::applyStreamedChanges(std::shared_ptr<PersistentDeltaDocumentChannel> channel,
                                                              std::vector<DeltaDocumentUpdate> batch) {
    // Copied rather than referenced, because batch may be replaced below.
    const auto identifier = batch.front().identifier;
    co_await persistence_->preload(identifier);
    const auto row = persistence_->get(identifier);
    const std::int64_t last = batch.back().version;
    // A batch that ends below the row's version skips the extra request. Otherwise the range
    // starts at the row's own version: with the row at 7 and a batch ending at 9, versions 7..9
    // are fetched and 9 - 7 + 1 = 3 changes are expected.
    if (row && row->changesBeingCurrentlyPushed && last >= row->version) {
        // The stream does not say which job made a change, the history does: our own change in
        // flight may be among these, and it must settle the push rather than be applied again.
        auto fetched = co_await channel->requestHistoryRange(identifier, row->version, last);
        checkFetchedHistory(fetched, identifier, MissingVersionsException(row->version, last, last - row->version + 1));
        batch = std::move(fetched);
    }
    co_await applyRemoteChanges(std::move(batch));
}

QCoro::Task<> DeltaDocumentSynchronizer::applyRemoteChanges(std::vector<DeltaDocumentUpdate> batch) {
    if (batch.empty()) co_return;
    const auto identifier = batch.front().identifier;
    co_await persistence_->preload(identifier);
    // Carries the exception out of the handler, since C++ does not allow co_await inside a catch
    // block. Other exceptions from the engine pass straight to the caller.
    std::optional<MissingVersionsException> missing;
    try {
        engine_->applyRemoteChanges(batch);
        co_return;
    } catch (const MissingVersionsException& e) {
        missing = e;
    }
    auto channel = channel_ ? channel_ : channelProvider_();
    auto fetched = co_await channel->requestHistoryRange(identifier, missing->lowerBound, missing->upperBound);
    checkFetchedHistory(fetched, identifier, *missing);
    // The fetched run goes in front to keep version order: if 5..6 are missing and the batch is
    // [7], the engine gets [5, 6, 7]. This second attempt is not guarded, so another gap reaches
    // the caller as an exception.
    fetched.insert(fetched.end(), batch.begin(), batch.end());
    engine_->applyRemoteChanges(fetched);
}

}  // namespace quillane
