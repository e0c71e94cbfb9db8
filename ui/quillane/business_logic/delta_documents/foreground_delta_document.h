#pragma once

#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_observer.h"
#include "ui/quillane/business_logic/delta_documents/delta_filterer.h"
#include "ui/quillane/business_logic/document/models/document_identifier.h"
#include "ui/quillane/database/user.h"

#include <QSet>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class DeltaDocumentPersistence;
class ForegroundDeltaDocumentChannel;
class LocalDocumentHistory;
class RealtimeDocumentEditorController;
class RealtimeDocumentService;
class RealtimeDocumentSyncEngine;
class UndoRedoSideEffectResolver;
class WatchPresentUsersInDocumentUseCase;

inline const QString kLocalDocumentChangedOrigin = QStringLiteral("onLocalDocumentChanged");
inline const QString kUndoOrigin = QStringLiteral("undo");
inline const QString kRedoOrigin = QStringLiteral("redo");

// The live copy of one body behind an open editor, in the window engine that shows it. It
// observes the body at the sync engine and hands remote changes to the editor; it takes the
// editor's edits, records them for undo and pushes each at once (the sync engine groups what
// comes while a change is on its way to the server; an editor that holds its edits back until
// their frame is painted hands them on before any remote change, undo step or detach); it shows the editor the body without the
// tasks the page hides; it joins the body's presence channel.
//
// A group that has left the grouping is unanswered until its push returns. Remote changes that
// arrive meanwhile were made without it: they are rebased past it before the editor sees them,
// and a group not yet sent is rebased past them in turn. The push says how many notifications
// the editor had taken in, so the server rebases a group already on its way past the ones sent
//
// Made with std::make_shared; attached once, detached when the page closes, never reused.
class ForegroundDeltaDocument final : public DeltaDocumentObserver, public std::enable_shared_from_this<ForegroundDeltaDocument> {
public:
    using RejectionCallback = std::function<void()>;
    // The stored rows of the users who have the body open.
    using PresentUsersCallback = std::function<void(const std::vector<User>& users)>;

    ForegroundDeltaDocument(std::shared_ptr<RealtimeDocumentSyncEngine> engine, std::shared_ptr<RealtimeDocumentService> service,
                            std::shared_ptr<DeltaDocumentPersistence> persistence,
                            std::shared_ptr<WatchPresentUsersInDocumentUseCase> presentUsers);
    ~ForegroundDeltaDocument() override;

    // A second call throws StateError "A ForegroundDeltaDocument should only be initialized once.".
    void attach(DocumentIdentifier identifier, std::shared_ptr<RealtimeDocumentEditorController> controller,
                RejectionCallback onPushedDocumentChangeRejected, std::shared_ptr<const UndoRedoSideEffectResolver> resolver,
                PresentUsersCallback presentUsersChanged = {});
    // Hands the pending edits on at once, leaves the presence channel and stops observing once
    // the edits handed on have been answered.
    void detach();

    // An edit the user made in the editor, on the filtered body; completes when its group has
    // been pushed (with the push's error, if it fails).
    QCoro::Task<> handleLocalDocumentChanged(kit::Delta change);
    // The editor replaced its whole filtered body: the difference is taken as an edit.
    QCoro::Task<> onLocalDocumentReplaced(kit::Delta document);
    // Apply the history's step to the editor and push it; false when there is none.
    bool undo();
    bool redo();
    // The tasks the page hides; the editor gets the change that shows or hides their lines.
    void setActiveDocumentFilter(QSet<QString> taskIds);

    void onDocumentReplaced(const kit::Delta& contents) override;
    void onDocumentChanged(const kit::Delta& change) override;
    void onPushedDocumentChangeRejected(const kit::Delta& revertingChange) override;

    const kit::Delta& fullDocument() const { return filterer_.fullDocument(); }
    const kit::Delta& filteredDocument() { return filterer_.filteredDocument(); }
    const LocalDocumentHistory* history() const { return history_.get(); }

private:
    struct Group;

    void requireAttached() const;
    // The edits the editor holds back, handed on before anything else touches the body.
    void takeHeldLocalChanges();
    // An edit of the filtered body composed onto both bodies and the history; `result` is the
    // filtered body it leads to when the editor handed that on (the filtered body shares its
    // equal operations). Returns the change of the full body.
    kit::Delta takeLocalChange(const kit::Delta& change, const kit::Delta* result);
    // Pushes the full body's change of a local edit (none when empty).
    QCoro::Task<> pushLocalChange(kit::Delta mapped);
    bool applyStep(kit::Delta change, const QString& origin);
    void applyRemoteChange(kit::Delta change);
    kit::Delta rebasePastUnansweredGroups(kit::Delta change);
    QCoro::Task<> pushGroup(kit::Delta change, QStringList origins);
    void sendReadyGroups();
    QCoro::Task<> send(std::shared_ptr<Group> group);
    void forget(const std::shared_ptr<Group>& group);
    void stopObserving();

    std::shared_ptr<RealtimeDocumentSyncEngine> engine_;
    std::shared_ptr<RealtimeDocumentService> service_;
    std::shared_ptr<DeltaDocumentPersistence> persistence_;
    std::shared_ptr<WatchPresentUsersInDocumentUseCase> presentUsers_;

    DeltaFilterer filterer_;
    std::optional<DocumentIdentifier> identifier_;
    std::shared_ptr<const UndoRedoSideEffectResolver> resolver_;
    RejectionCallback onRejected_;
    std::shared_ptr<ForegroundDeltaDocumentChannel> channel_;
    std::shared_ptr<RealtimeDocumentEditorController> controller_;
    kit::Subscription presence_;
    bool attached_ = false;
    bool detached_ = false;
    bool stoppedObserving_ = false;
    std::unique_ptr<LocalDocumentHistory> history_;
    // Notifications taken in from the sync engine, in order.
    std::int64_t revision_ = 0;
    // Groups handed on whose push has not returned, oldest first.
    std::vector<std::shared_ptr<Group>> unanswered_;
};

}  // namespace quillane
