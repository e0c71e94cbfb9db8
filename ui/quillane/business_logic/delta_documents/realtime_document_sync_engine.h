#pragma once

#include "ui/quillane/business_logic/delta_documents/delta_document_observer.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_update.h"
#include "ui/quillane/database/column_converters.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

// The realtime sync of rich-text bodies: the server engine's ZynRealtimeDocumentSyncEngine, or
// a window's IpcRealtimeDocumentSyncEngine that reaches it.
class RealtimeDocumentSyncEngine {
public:
    using PatchFunction = std::function<QCoro::Task<kit::Delta>(kit::Delta)>;

    virtual ~RealtimeDocumentSyncEngine() = default;

    virtual QCoro::Task<> attachObserver(DocumentIdentifier identifier, std::shared_ptr<DeltaDocumentObserver> observer) = 0;
    virtual void detachObserver(const DocumentIdentifier& identifier, const std::shared_ptr<DeltaDocumentObserver>& observer) = 0;
    // Applies a local change to the stored body and pushes it.
    virtual QCoro::Task<> pushLocalChange(kit::Delta change, DocumentIdentifier identifier, QSet<QString> origins,
                                          JobRetryOptions retryOptions = JobRetryOptions{}) = 0;
    // pushLocalChange for a change the editor behind `observer` made on its body after the first
    // `revision` notifications it was given. Over the IPC those notifications travel while the
    // change does, so the server rebases the change past the ones it sent since (or drops it when
    // one of them replaced the body); in the engine itself nothing travels.
    virtual QCoro::Task<> pushObservedLocalChange(kit::Delta change, DocumentIdentifier identifier, QSet<QString> origins,
                                                  std::shared_ptr<DeltaDocumentObserver> observer, std::int64_t revision) {
        (void)observer;
        (void)revision;
        return pushLocalChange(std::move(change), std::move(identifier), std::move(origins));
    }
    // pushLocalChange for a change its window names by an id of its own. A change whose id the
    // stored body has taken already is answered without being applied again: a window hands on
    // once more, to the helper that took the place of one that died, what that one never
    // answered, which it may have stored just before it died.
    virtual QCoro::Task<> pushNamedLocalChange(kit::Delta change, DocumentIdentifier identifier, QSet<QString> origins, QString changeId,
                                               JobRetryOptions retryOptions = JobRetryOptions{}) {
        (void)changeId;
        return pushLocalChange(std::move(change), std::move(identifier), std::move(origins), std::move(retryOptions));
    }
    // A window's change that came through its observer `from`, attached at this engine: the
    // other observers of the body (the same device's other windows) hear it as a change once it
    // is applied; the window that made it shows it already. `changeId` as pushNamedLocalChange.
    virtual QCoro::Task<> pushObservedWindowChange(kit::Delta change, DocumentIdentifier identifier, QSet<QString> origins,
                                                   std::optional<QString> changeId, std::shared_ptr<DeltaDocumentObserver> from,
                                                   JobRetryOptions retryOptions = JobRetryOptions{}) {
        (void)from;
        if (changeId) return pushNamedLocalChange(std::move(change), std::move(identifier), std::move(origins), std::move(*changeId), std::move(retryOptions));
        return pushLocalChange(std::move(change), std::move(identifier), std::move(origins), std::move(retryOptions));
    }
    // Whether the named change was applied and answered but is held in memory only, because the
    // file refused its store (a full disk, a folder that cannot be written): a helper that dies
    // now loses it, so the window that made it keeps it until waitUntilStored says it landed.
    virtual bool holdsUnstoredChange(const QString& changeId) const {
        (void)changeId;
        return false;
    }
    // Completes once none of the named changes is held in memory any more (each stored, or
    // never held here).
    virtual QCoro::Task<> waitUntilStored(QStringList changeIds) {
        (void)changeIds;
        co_return;
    }
    virtual void notifyPushedChangeRejected(const DocumentIdentifier& identifier, const kit::Delta& revertingChange) = 0;
    virtual void onFullDocumentReceived(const kit::Delta& contents, const DocumentIdentifier& identifier, const DateTime& lastUpdated,
                                        std::int64_t version) = 0;
    virtual void applyRemoteChanges(const std::vector<DeltaDocumentUpdate>& updates) = 0;
    // Starts the empty body of a list or of a task's notes; not waited for.
    virtual void createInitialDocument(DocumentIdentifier identifier, QSet<QString> origins) = 0;
    virtual QCoro::Task<> patchDocument(DocumentIdentifier identifier, QSet<QString> origins, PatchFunction patch) = 0;
    // patchDocument for every identifier at once; completes when all have.
    virtual QCoro::Task<> patchDocuments(std::vector<DocumentIdentifier> identifiers, QSet<QString> origins, PatchFunction patch) = 0;
};

}  // namespace quillane
