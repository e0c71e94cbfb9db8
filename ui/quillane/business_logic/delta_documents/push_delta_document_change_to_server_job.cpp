#include "ui/quillane/business_logic/delta_documents/push_delta_document_change_to_server_job.h"

#include "kit/async/clock.h"
#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/delta_documents/ipc_json_arguments.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/quillane/business_logic/delta_documents/persistent_delta_document_channel.h"
#include "ui/quillane/business_logic/document/utils/clean_delta_diff.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/utils/loggers.h"

#include <algorithm>

namespace quillane {

namespace {


kit::Json optionalDeltaJson(const std::optional<kit::Delta>& delta) { return delta ? delta->toJson() : kit::Json(); }

}  // namespace

kit::Json PushDeltaDocumentChangeToServerJob::serializedArguments() const {
    kit::Json arguments{{"identifier", push_.identifier.toJson()},
                     {"version", push_.version},
                     {"document_before_change", optionalDeltaJson(push_.documentBeforeChange)},
                     {"change", push_.change.toJson()},
                     {"origins", delta_ipc::textsJson(push_.origins)}};
    if (push_.sendAfterMicros) arguments["send_after"] = *push_.sendAfterMicros;
    return arguments;
}

DeltaDocumentPush PushDeltaDocumentChangeToServerJob::pushFromArguments(const kit::Json& arguments) {
    if (!arguments.is_object()) throw kit::FormatException(QStringLiteral("Push job arguments must be an object"), kit::dumpJsonText(arguments));
    DeltaDocumentPush push;
    push.identifier = DocumentIdentifier::fromJson(arguments.at("identifier"));
    push.version = arguments.at("version").get<std::int64_t>();
    if (const auto it = arguments.find("document_before_change"); it != arguments.end() && !it->is_null()) {
        push.documentBeforeChange = kit::Delta::fromJson(*it);
    }
    push.change = kit::Delta::fromJson(arguments.at("change"));
    if (const auto it = arguments.find("send_after"); it != arguments.end() && it->is_number_integer()) {
        push.sendAfterMicros = it->get<std::int64_t>();
    }
    if (const auto it = arguments.find("origins"); it != arguments.end() && it->is_array()) {
        for (const auto& origin : *it) push.origins << QString::fromStdString(origin.get<std::string>());
    }
    return push;
}

QString PushDeltaDocumentChangeToServerJob::toString() const {
    return QStringLiteral("PushDeltaDocumentChangeToServerJob(identifier: ") + push_.identifier.toString() + QStringLiteral(", version: ") +
           QString::number(push_.version) + QStringLiteral(", documentBeforeChange: ") +
           (push_.documentBeforeChange ? push_.documentBeforeChange->toString() : QStringLiteral("null")) + QStringLiteral(", change: ") +
           push_.change.toString() + QStringLiteral(", origins: [") + push_.origins.join(QStringLiteral(", ")) + QStringLiteral("])");
}

QCoro::Task<JobResult> PushDeltaDocumentChangeToServerJob::execute(RecoveringPersistentJobQueue& queue, QString jobId) {
    auto& logger = pushDeltaDocumentChangeToServerJobLogger();
    const QString arguments = kit::dumpJsonText(serializedArguments());
    if (answer_) {
        // Run again after its answer was stored (the queue could not take the job out yet): sent
        // once more, the change would be counted twice.
        logger.info(QStringLiteral("PushDeltaDocumentChangeToServerJob was answered already. Args: ") + arguments);
        const JobResult again = *answer_;
        co_return again;
    }
    logger.info(QStringLiteral("PushDeltaDocumentChangeToServerJob starting. Args: ") + arguments);
    if (push_.sendAfterMicros && !groupWaited_) {
        // What the user types within the second queues behind this change meanwhile. A clock set
        // back makes it wait no longer than the second.
        groupWaited_ = true;
        const std::int64_t left = std::min<std::int64_t>(*push_.sendAfterMicros - kit::currentClock().nowMicros(),
                                                         std::chrono::duration_cast<kit::Micros>(kTypingGroupTime).count());
        if (left > 0) {
            kit::Completer<void> elapsed;
            const auto timer = kit::currentTimers().startTimer(kit::Micros(left), [elapsed]() mutable { elapsed.complete(); });
            auto waiting = elapsed.future();
            co_await std::move(waiting);
        }
    }
    auto& persistence = *services_.persistence;
    const auto settledMeanwhile = [&] {
        if (!services_.engine || !services_.engine->wasSettledByItsOwnUpdate(jobId)) return false;
        logger.info(QStringLiteral("The server passed this change back already; nothing left to do. Args: ") + arguments);
        return true;
    };
    if (settledMeanwhile()) {
        co_await services_.engine->settleStored(jobId);
        co_return JobResult::success;
    }
    co_await persistence.preload(push_.identifier);
    const auto stored = persistence.get(push_.identifier);
    if (!stored) {
        const QString message =
            QStringLiteral("Pushing delta change for ") + push_.identifier.toString() + QStringLiteral(" failed. Document is not available.");
        logger.shout(message);
        if (services_.errorReporting) {
            const QStringList fingerprint{QStringLiteral("delta document"), QStringLiteral("push"), QStringLiteral("unavailable")};
            co_await services_.errorReporting->logWarning(message, fingerprint);
        }
        co_return JobResult::failure;
    }
    // The engine stores the change in flight and rebases it past remote changes; a job revived
    // after a restart finds it stored. Only a body with nothing in flight gets this job's change.
    if (!stored->changesBeingCurrentlyPushed) {
        DeltaDocumentFields fields;
        fields.changesBeingCurrentlyPushed = IpcOptional<kit::Delta>::of(push_.change);
        persistence.update(push_.identifier, std::move(fields));
    }
    logger.info(QStringLiteral("Pushing change version: %1").arg(push_.version));
    const PushDocumentChangeResponse reply =
        co_await services_.channel->pushDocumentChange(push_.change, push_.identifier, jobId, push_.version);
    // Our change came back while the reply was on its way: the body is settled already, and the
    // job leaves the queue once that settle is stored.
    if (settledMeanwhile()) {
        co_await services_.engine->settleStored(jobId);
        co_return JobResult::success;
    }

    if (std::holds_alternative<PushDocumentChangeResponseTimeout>(reply)) {
        logger.info(QStringLiteral("Pushing document change failed. Retrying later."));
        co_return JobResult::retry;
    }
    if (std::holds_alternative<PushDocumentChangeResponseException>(reply)) {
        logger.info(QStringLiteral("Pushing document change failed due to an unknown exception. Retrying later."));
        co_return JobResult::retry;
    }
    std::optional<kit::Delta> nextBefore;
    if (push_.documentBeforeChange) nextBefore = push_.documentBeforeChange->compose(push_.change);
    // From here the answer changes the cached row; it is written only with the job's removal
    // (storeAnswer), so that a helper that dies finds the job with the body it was sent from.
    const std::shared_ptr<void> hold =
        services_.engine && persistence.isPreloaded(push_.identifier) ? persistence.holdWrites(push_.identifier) : nullptr;
    // Whatever the answer, the change in flight is settled by it.
    const bool onlyNamedMeanwhile = !services_.engine || services_.engine->appliedOnlyNamedUpdatesWhileInFlight(push_.identifier);
    if (services_.engine) services_.engine->changeInFlightAnswered(push_.identifier);
    // The body was deleted while the reply was on its way (its task was deleted for good, say):
    // there is nothing left to settle, and the answer is final.
    if (!persistence.isPreloaded(push_.identifier) || !persistence.get(push_.identifier)) {
        logger.info(QStringLiteral("The document was deleted while its change was pushed; nothing left to settle. Args: ") + arguments);
        co_return std::holds_alternative<PushDocumentChangeResponseChangeRejected>(reply) ? JobResult::failure : JobResult::success;
    }
    if (std::holds_alternative<PushDocumentChangeResponseTooLarge>(reply)) {
        // Never sent, and no other attempt of it could be: the body keeps the text on this
        // device and the queue goes on. The change waits, with what was queued behind it, for
        // the body's next change, which carries them all (once the body is cut below the bound,
        // it goes out).
        const auto now = persistence.get(push_.identifier);
        kit::Delta waiting = now->changesBeingCurrentlyPushed.value_or(push_.change);
        if (now->queuedChanges) waiting = waiting.compose(*now->queuedChanges);
        std::vector<QString> origins;
        for (const QString& origin : push_.origins) origins.push_back(origin);
        for (const QString& origin : now->queuedChangesOrigins.value_or(std::vector<QString>{})) {
            if (std::find(origins.begin(), origins.end(), origin) == origins.end()) origins.push_back(origin);
        }
        DeltaDocumentFields fields;
        fields.changesBeingCurrentlyPushed = IpcOptional<kit::Delta>::of(std::nullopt);
        fields.queuedChanges = IpcOptional<kit::Delta>::of(std::move(waiting));
        fields.queuedChangesOrigins = IpcListOptional<QString>::of(std::move(origins));
        persistence.update(push_.identifier, std::move(fields));
        logger.shout(QStringLiteral("The change is larger than the server takes; the body keeps it and sends it with its next change. Args: ") +
                     arguments);
        co_await storeAnswer(queue, jobId, hold, std::nullopt, JobResult::failure);
        co_return JobResult::failure;
    }
    if (std::holds_alternative<PushDocumentChangeResponseSuccess>(reply)) {
        const auto now = persistence.get(push_.identifier);
        const std::int64_t newVersion = (now ? now->version : push_.version) + 1;
        logger.info(QStringLiteral("Revision number %1 created because of successful push response.").arg(newVersion));
        DeltaDocumentFields fields;
        fields.version = IpcOptional<std::int64_t>::of(newVersion);
        fields.changesBeingCurrentlyPushed = IpcOptional<kit::Delta>::of(std::nullopt);
        persistence.update(push_.identifier, std::move(fields));
        co_await storeAnswer(queue, jobId, hold, promoteQueued(newVersion, nextBefore), JobResult::success);
        logger.info(QStringLiteral("PushDeltaDocumentChangeToServerJob succeeded. Args: ") + arguments);
        co_return JobResult::success;
    }
    if (std::holds_alternative<PushDocumentChangeResponseChangeAlreadyProcessed>(reply)) {
        logger.info(QStringLiteral("Change already processed by the server - updating local document version."));
        // The server holds our change on top of what we had at the job's base. When every remote
        // update applied here since then named another job, none of them was ours (ours would
        // have settled this job), so they came before it: a body that moved on counts one above
        // where it is now rather than moving back to the job's version + 1. Otherwise the version
        // goes back to the job's version + 1.
        const auto now = persistence.get(push_.identifier);
        const std::int64_t storedVersion = now ? now->version : push_.version;
        const std::int64_t newVersion = storedVersion > push_.version && onlyNamedMeanwhile ? storedVersion + 1 : push_.version + 1;
        DeltaDocumentFields fields;
        fields.version = IpcOptional<std::int64_t>::of(newVersion);
        fields.changesBeingCurrentlyPushed = IpcOptional<kit::Delta>::of(std::nullopt);
        persistence.update(push_.identifier, std::move(fields));
        co_await storeAnswer(queue, jobId, hold, promoteQueued(newVersion, nextBefore), JobResult::success);
        co_return JobResult::success;
    }
    const auto& rejected = std::get<PushDocumentChangeResponseChangeRejected>(reply);
    const auto now = persistence.get(push_.identifier);
    queueErrorContext(queue, *now, rejected.errorId);
    const kit::Delta reverting = CleanDeltaDiff::diff(now->contents, rejected.contents);
    if (services_.engine) services_.engine->notifyPushedChangeRejected(push_.identifier, reverting);
    logger.shout(QStringLiteral("Pushing change failed. Resetting to the last known good state, version: %1, revertingChange: %2.")
                           .arg(rejected.version)
                           .arg(reverting.toString()));
    DeltaDocumentFields fields;
    fields.changesBeingCurrentlyPushed = IpcOptional<kit::Delta>::of(std::nullopt);
    fields.queuedChanges = IpcOptional<kit::Delta>::of(std::nullopt);
    fields.queuedChangesOrigins = IpcListOptional<QString>::of(std::nullopt);
    fields.lastUpdated = IpcOptional<DateTime>::of(rejected.timestamp);
    fields.version = IpcOptional<std::int64_t>::of(rejected.version);
    fields.contents = IpcOptional<kit::Delta>::of(rejected.contents);
    persistence.update(push_.identifier, std::move(fields));
    co_await storeAnswer(queue, jobId, hold, std::nullopt, JobResult::failure);
    co_return JobResult::failure;
}

std::optional<DeltaDocumentPush> PushDeltaDocumentChangeToServerJob::promoteQueued(std::int64_t version,
                                                                                   std::optional<kit::Delta> documentBeforeChange) {
    return promoteQueuedChanges(*services_.persistence, push_.identifier, version, std::move(documentBeforeChange),
                                push_.sendAfterMicros.has_value());
}

QCoro::Task<> PushDeltaDocumentChangeToServerJob::storeAnswer(RecoveringPersistentJobQueue& queue, QString jobId, std::shared_ptr<void> hold,
                                                              std::optional<DeltaDocumentPush> next, JobResult result) {
    answer_ = result;
    if (!services_.engine) {
        if (next) {
            auto enqueuing = queue.enqueue(std::make_shared<PushDeltaDocumentChangeToServerJob>(std::move(*next), services_), JobRetryOptions{});
            co_await std::move(enqueuing);
        }
        co_return;
    }
    std::exception_ptr failure;
    try {
        auto storing = services_.engine->storeAnswer(push_.identifier, std::move(jobId), std::move(next), std::move(hold));
        co_await std::move(storing);
    } catch (...) {
        failure = std::current_exception();
    }
    // The engine holds what it could not store and stores it again; the answer stands.
    if (failure) {
        pushDeltaDocumentChangeToServerJobLogger().severe(QStringLiteral("Storing the answer of a push failed; it is stored again later."),
                                                          kit::describeException(failure));
    }
}

void PushDeltaDocumentChangeToServerJob::queueErrorContext(RecoveringPersistentJobQueue& queue, const PersistedDeltaDocument& stored,
                                                           const QString& errorId) {
    const kit::Json attempted{{"topic", push_.identifier.topic()},
                              {"version", push_.version},
                              {"origins", delta_ipc::textsJson(push_.origins)},
                              {"change", push_.change.toJson()}};
    const kit::Json state{{"version", stored.version},
                          {"document_before_change", optionalDeltaJson(push_.documentBeforeChange)},
                          {"current_document", stored.contents.toJson()},
                          {"changes_being_currently_pushed", optionalDeltaJson(stored.changesBeingCurrentlyPushed)}};
    kit::startDetached(queue.enqueue(std::make_shared<SendDeltaErrorContextToServerJob>(errorId, attempted, state, services_.errorReporting,
                                                                                         services_.documents),
                                     JobRetryOptions{}));
}

kit::Json SendDeltaErrorContextToServerJob::serializedArguments() const {
    return kit::Json{{"errorId", errorId_}, {"clientAttemptedUpdate", clientAttemptedUpdate_}, {"clientState", clientState_}};
}

QCoro::Task<JobResult> SendDeltaErrorContextToServerJob::execute(RecoveringPersistentJobQueue&, QString) {
    const bool sent = co_await documents_->sendErrorContext(clientAttemptedUpdate_, clientState_, errorId_);
    if (!sent) co_return JobResult::retry;
    if (errorReporting_) {
        const QString message = QStringLiteral("Server rejected the change. See error context ") + errorId_ + QStringLiteral(" for more details.");
        const QStringList fingerprint{QStringLiteral("delta document"), QStringLiteral("push"), QStringLiteral("rejected")};
        co_await errorReporting_->logWarning(message, fingerprint);
    }
    co_return JobResult::success;
}

JobReviver::Function pushDeltaDocumentChangeJobReviver(std::function<DeltaDocumentPushServices()> services) {
    return [services](const QString& name, const kit::Json& arguments) -> std::shared_ptr<Job> {
        if (name != kPushDeltaDocumentChangeToServerJob) return nullptr;
        return std::make_shared<PushDeltaDocumentChangeToServerJob>(PushDeltaDocumentChangeToServerJob::pushFromArguments(arguments), services());
    };
}

JobReviver::Function sendDeltaErrorContextJobReviver(std::function<DeltaDocumentPushServices()> services) {
    return [services](const QString& name, const kit::Json& arguments) -> std::shared_ptr<Job> {
        if (name != kSendDeltaErrorContextToServerJob) return nullptr;
        const auto all = services();
        return std::make_shared<SendDeltaErrorContextToServerJob>(QString::fromStdString(arguments.at("errorId").get<std::string>()),
                                                                  arguments.at("clientAttemptedUpdate"), arguments.at("clientState"),
                                                                  all.errorReporting, all.documents);
    };
}

}  // namespace quillane
