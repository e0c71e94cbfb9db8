#include "ui/quillane/business_logic/delta_documents/foreground_delta_document.h"

#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/quillane/business_logic/delta_documents/realtime_document_editor_controller.h"
#include "ui/quillane/business_logic/delta_documents/realtime_document_service.h"
#include "ui/quillane/business_logic/delta_documents/realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/delta_documents/watch_present_users_in_document_use_case.h"
#include "ui/quillane/business_logic/document/undo_redo/local_document_history.h"
#include "ui/quillane/business_logic/document/utils/clean_delta_diff.h"
#include "ui/quillane/business_logic/document/utils/delta_document.h"

#include <algorithm>

namespace quillane {

// One group from the moment it leaves the grouping until its push returns. It is sent once the
// body is loaded and every older group has been sent, so groups reach the engine in order.
struct ForegroundDeltaDocument::Group {
    kit::Delta change;
    QStringList origins;
    bool loaded = false;
    bool sent = false;
    kit::Completer<void> answered;
};

ForegroundDeltaDocument::ForegroundDeltaDocument(std::shared_ptr<RealtimeDocumentSyncEngine> engine,
                                                 std::shared_ptr<RealtimeDocumentService> service,
                                                 std::shared_ptr<DeltaDocumentPersistence> persistence,
                                                 std::shared_ptr<WatchPresentUsersInDocumentUseCase> presentUsers)
    : engine_(std::move(engine)), service_(std::move(service)), persistence_(std::move(persistence)), presentUsers_(std::move(presentUsers)) {}

ForegroundDeltaDocument::~ForegroundDeltaDocument() = default;

void ForegroundDeltaDocument::requireAttached() const {
    if (!attached_) throw kit::StateError(QStringLiteral("The ForegroundDeltaDocument is not attached."));
}

void ForegroundDeltaDocument::attach(DocumentIdentifier identifier, std::shared_ptr<RealtimeDocumentEditorController> controller,
                                     RejectionCallback onPushedDocumentChangeRejected,
                                     std::shared_ptr<const UndoRedoSideEffectResolver> resolver, PresentUsersCallback presentUsersChanged) {
    if (attached_) throw kit::StateError(QStringLiteral("A ForegroundDeltaDocument should only be initialized once."));
    attached_ = true;
    identifier_ = identifier;
    controller_ = std::move(controller);
    resolver_ = std::move(resolver);
    onRejected_ = std::move(onPushedDocumentChangeRejected);
    // The engine answers with onDocumentReplaced once the body is loaded.
    kit::startDetached(engine_->attachObserver(identifier, shared_from_this()));
    channel_ = service_->channel(identifier.topic());
    if (presentUsersChanged && presentUsers_) {
        presence_ = presentUsers_->call(channel_).listen(
            [callback = std::move(presentUsersChanged)](const std::vector<User>& users) { callback(users); });
    }
    kit::startDetached(channel_->join());
}

void ForegroundDeltaDocument::takeHeldLocalChanges() {
    if (controller_ && attached_ && !detached_) controller_->flushLocalChanges();
}

void ForegroundDeltaDocument::detach() {
    if (!attached_ || detached_) return;
    takeHeldLocalChanges();
    detached_ = true;
    presence_.cancel();
    // The channel reports a failed leave itself.
    kit::startDetached(channel_->leave(), [](std::exception_ptr) {});
    // The engine rebases a group on its way past what it told us meanwhile only while it knows
    // us: we stop observing once the groups handed on have been answered.
    if (unanswered_.empty()) stopObserving();
}

void ForegroundDeltaDocument::stopObserving() {
    if (std::exchange(stoppedObserving_, true)) return;
    engine_->detachObserver(*identifier_, shared_from_this());
}

kit::Delta ForegroundDeltaDocument::takeLocalChange(const kit::Delta& change, const kit::Delta* result) {
    kit::Delta mapped = filterer_.composeChangeOnFilteredDocument(change, result);
    if (!mapped.isEmpty() && history_) history_->composeLocalChange(mapped);
    return mapped;
}

QCoro::Task<> ForegroundDeltaDocument::pushLocalChange(kit::Delta mapped) {
    if (mapped.isEmpty()) co_return;
    // Handed on at once: what the editor shows is the helper's to keep as soon as it can, so a
    // window that ends, or a helper that dies, loses none of it.
    QStringList origins(kLocalDocumentChangedOrigin);
    auto pushing = pushGroup(std::move(mapped), std::move(origins));
    co_await std::move(pushing);
}

QCoro::Task<> ForegroundDeltaDocument::handleLocalDocumentChanged(kit::Delta change) {
    requireAttached();
    co_await pushLocalChange(takeLocalChange(change, nullptr));
}

QCoro::Task<> ForegroundDeltaDocument::onLocalDocumentReplaced(kit::Delta document) {
    requireAttached();
    // A body of inserts only can be compared; whether its node ids are unique is checked where
    // the difference is composed onto the filtered body, which it then equals.
    const auto& ops = document.operations();
    if (std::any_of(ops.begin(), ops.end(), [](const kit::DeltaOperation& op) { return !op.isInsert(); })) {
        DeltaDocument::validateDeltaDocument(document);
    }
    const kit::Delta change = CleanDeltaDiff::diff(filterer_.filteredDocument(), document);
    kit::Delta mapped = takeLocalChange(change, &document);
    // The filterer changes its own body in place. This frame, which lives until the change is
    // answered, lets go of the editor's body, so that the editor changes it in place too.
    document = kit::Delta();
    co_await pushLocalChange(std::move(mapped));
}

bool ForegroundDeltaDocument::applyStep(kit::Delta change, const QString& origin) {
    if (change.isEmpty()) return false;
    const kit::Delta filtered = filterer_.composeChangeOnFullDocument(change);
    controller_->changeContents(filterer_.filteredDocument(), filtered);
    QStringList origins(origin);
    kit::startDetached(pushGroup(change, std::move(origins)));
    return true;
}

bool ForegroundDeltaDocument::undo() {
    requireAttached();
    takeHeldLocalChanges();
    if (!history_) return false;
    return applyStep(history_->undo(), kUndoOrigin);
}

bool ForegroundDeltaDocument::redo() {
    requireAttached();
    takeHeldLocalChanges();
    if (!history_) return false;
    return applyStep(history_->redo(), kRedoOrigin);
}

void ForegroundDeltaDocument::setActiveDocumentFilter(QSet<QString> taskIds) {
    takeHeldLocalChanges();
    const kit::Delta before = filterer_.filteredDocument();
    filterer_.setHiddenTaskIds(std::move(taskIds));
    if (!controller_) return;
    const kit::Delta difference = CleanDeltaDiff::diff(before, filterer_.filteredDocument());
    if (!difference.isEmpty()) controller_->changeContents(filterer_.filteredDocument(), difference);
}

void ForegroundDeltaDocument::onDocumentReplaced(const kit::Delta& contents) {
    if (!attached_ || detached_) return;
    takeHeldLocalChanges();
    ++revision_;
    // Groups not answered were made on the body this one replaces: those not sent yet are
    // dropped here, those on their way are dropped by the server, which sent this replacement
    // after them.
    for (const auto& group : std::exchange(unanswered_, {})) {
        if (!group->sent) group->answered.complete();
    }
    history_ = std::make_unique<LocalDocumentHistory>(contents, resolver_);
    filterer_.setFullDocument(contents);
    controller_->replaceContents(filterer_.filteredDocument());
}

void ForegroundDeltaDocument::onDocumentChanged(const kit::Delta& change) {
    if (!attached_ || detached_) return;
    // The editor's edits held back come first: the change is rebased past them.
    takeHeldLocalChanges();
    ++revision_;
    applyRemoteChange(change);
}

void ForegroundDeltaDocument::onPushedDocumentChangeRejected(const kit::Delta& revertingChange) {
    if (!attached_ || detached_) return;
    takeHeldLocalChanges();
    ++revision_;
    applyRemoteChange(revertingChange);
    if (history_) history_->clear();
    if (onRejected_) onRejected_();
}

kit::Delta ForegroundDeltaDocument::rebasePastUnansweredGroups(kit::Delta change) {
    for (const auto& group : unanswered_) {
        kit::Delta rebased = group->change.transform(change, false);
        // A group on its way is rebased by the server; one still here is rebased now.
        if (!group->sent) group->change = change.transform(group->change, true);
        change = std::move(rebased);
    }
    return change;
}

void ForegroundDeltaDocument::applyRemoteChange(kit::Delta change) {
    change = rebasePastUnansweredGroups(std::move(change));
    if (history_) history_->composeRemoteChange(change);
    const kit::Delta filtered = filterer_.composeChangeOnFullDocument(change);
    controller_->changeContents(filterer_.filteredDocument(), filtered);
}

QCoro::Task<> ForegroundDeltaDocument::pushGroup(kit::Delta change, QStringList origins) {
    if (change.isEmpty()) co_return;
    // Alive until the helper has answered, whoever started the push.
    const auto self = shared_from_this();
    auto group = std::make_shared<Group>();
    group->change = std::move(change);
    group->origins = std::move(origins);
    unanswered_.push_back(group);
    std::exception_ptr failure;
    try {
        co_await persistence_->preload(*identifier_);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        forget(group);
        sendReadyGroups();
        std::rethrow_exception(failure);
    }
    group->loaded = true;
    sendReadyGroups();
    auto answered = group->answered.future();
    co_await std::move(answered);
}

void ForegroundDeltaDocument::forget(const std::shared_ptr<Group>& group) {
    unanswered_.erase(std::remove(unanswered_.begin(), unanswered_.end(), group), unanswered_.end());
    if (detached_ && unanswered_.empty()) stopObserving();
}

void ForegroundDeltaDocument::sendReadyGroups() {
    // A push into the engine itself may return at once and take its group off the list.
    const auto groups = unanswered_;
    for (const auto& group : groups) {
        if (group->sent) continue;
        if (!group->loaded) break;
        group->sent = true;
        kit::startDetached(send(group));
    }
}

QCoro::Task<> ForegroundDeltaDocument::send(std::shared_ptr<Group> group) {
    const auto self = shared_from_this();
    const QSet<QString> origins(group->origins.begin(), group->origins.end());
    std::exception_ptr failure;
    try {
        co_await engine_->pushObservedLocalChange(group->change, *identifier_, origins, self, revision_);
    } catch (...) {
        failure = std::current_exception();
    }
    forget(group);
    if (failure) {
        group->answered.completeError(failure);
    } else {
        group->answered.complete();
    }
}

}  // namespace quillane
