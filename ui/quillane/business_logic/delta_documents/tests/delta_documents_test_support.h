/*
 * Gives the delta document tests their sample documents, recording doubles and a fixture on a real
 * database file. `waitFor` starts a coroutine and hands back shared flags, which a test reads
 * after it has moved time or pumped events. Pushes that a sync engine enqueues end up as
 * `RecordedPush` objects in the recording queue, where the test inspects them instead of running
 * them. The forwarding repository sits between the code under test and a real repository, so a
 * subclass can script single calls and leave the rest working.
 */
#pragma once

#include "kit/async/detached.h"
#include "kit/delta/tests/delta_test_support.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository.h"
#include "ui/quillane/business_logic/delta_documents/zyn_realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/document/utils/delta_document_node.h"
#include "ui/quillane/business_logic/document/utils/tests/delta_document_test_support.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QTemporaryDir>

namespace quillane::testing {

// The task and the list most tests work on, and a node's attributes.
inline const DocumentIdentifier kTask = DocumentIdentifier::task("task-1");
inline const DocumentIdentifier kDoc = DocumentIdentifier::document("list-1");
inline const kit::DeltaAttributes kN1{{QStringLiteral("node_id"), "n1"}};

// Starts with a title line and adds one sublist per id, numbered by position: {"x", "y"} gives s0
// for x and s1 for y. The numbering keeps the first argument distinct even when an id occurs
// twice.
inline kit::Delta listWithSublists(const QStringList& sublists) {
    kit::Delta delta = DeltaDocumentNode::paragraph("title", "Groceries").delta();
    int i = 0;
    for (const auto& id : sublists) DeltaDocumentNode::sublist(QStringLiteral("s%1").arg(i++), id).insertTo(delta);
    return delta;
}

// An update of the body at `version`, stamped with one fixed time.
inline DeltaDocumentUpdate updateOf(const DocumentIdentifier& identifier, std::int64_t version, kit::Delta change) {
    DeltaDocumentUpdate u;
    u.identifier = identifier;
    u.timestamp = zyn::UtcDateTime::fromIso8601String(QStringLiteral("2024-05-01T10:00:00.000Z"));
    u.version = version;
    u.change = std::move(change);
    return u;
}

// A started task that nobody awaits, with how it ended.
struct Waiting {
    // Shared, because the running coroutine and the test each hold a copy of this struct. It turns
    // true on failure as well, so a test for success must also see that `*error` is still null.
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
    std::shared_ptr<std::exception_ptr> error = std::make_shared<std::exception_ptr>();
};

inline Waiting waitFor(QCoro::Task<> task) {
    Waiting waiting;
    // The lambda captures nothing and takes the task and the flags by value: parameters live in
    // the coroutine frame, while captures would be gone once this function returns with the task
    // still suspended.
    auto run = [](QCoro::Task<> inner, Waiting out) -> QCoro::Task<> {
        try {
            co_await std::move(inner);
        } catch (...) {
            *out.error = std::current_exception();
        }
        *out.done = true;
    };
    kit::startDetached(run(std::move(task), waiting));
    return waiting;
}

// Keeps every notification as one line of text.
class RecordingObserver final : public DeltaDocumentObserver {
public:
    QStringList calls;
    void onDocumentReplaced(const kit::Delta& contents) override { calls << "replaced " + contents.toString(); }
    void onDocumentChanged(const kit::Delta& change) override { calls << "changed " + change.toString(); }
    void onPushedDocumentChangeRejected(const kit::Delta& revertingChange) override { calls << "rejected " + revertingChange.toString(); }
};

// Stands for the push job in the queue: records what it carries.
class RecordedPush final : public Job {
public:
    explicit RecordedPush(DeltaDocumentPush push) : push(std::move(push)) {}
    QString name() const override { return QStringLiteral("PushDeltaDocumentChangeToServerJob"); }
    // The push is not written out, so this job suits a queue that keeps the object itself, not one
    // that rebuilds jobs from their arguments.
    kit::Json serializedArguments() const override { return kit::Json::object(); }
    QCoro::Task<JobResult> execute(RecoveringPersistentJobQueue&, QString) override { co_return JobResult::success; }
    DeltaDocumentPush push;
};

// A queue that keeps the push jobs it is given, with their retry options, and runs none.
class RecordingPushQueue final : public PersistentJobQueue {
public:
    // `jobs[i]` and `retries[i]` come from the same call; a test that clears one list and not the
    // other loses that pairing.
    std::vector<std::shared_ptr<RecordedPush>> jobs;
    std::vector<JobRetryOptions> retries;
    QCoro::Task<> enqueue(std::shared_ptr<Job> job, JobRetryOptions options) override {
        // The cast is unchecked: the engine under test must be given a factory that makes
        // `RecordedPush`, or reading `push` later is undefined behaviour.
        jobs.push_back(std::static_pointer_cast<RecordedPush>(job));
        retries.push_back(options);
        co_return;
    }
    void wakeUp() override {}
    void putToSleep() override {}
    // Nothing here removes a job, so this stays true from the first push until the test empties
    // `jobs`.
    QCoro::Task<bool> hasPendingJobs() override { co_return !jobs.empty(); }
};

// A real database file in a temporary folder, with the engines of the IPC fixture.
// Passes every call to another repository; a test overrides the calls it scripts.
class DelegatingDeltaDocumentsRepository : public DeltaDocumentsRepository {
public:
    explicit DelegatingDeltaDocumentsRepository(std::shared_ptr<DeltaDocumentsRepository> inner) : inner_(std::move(inner)) {}

    kit::Stream<std::optional<PersistedDeltaDocument>> watch(DocumentIdentifier i) override { return inner_->watch(i); }
    QCoro::Task<std::optional<PersistedDeltaDocument>> get(DocumentIdentifier i) override { return inner_->get(i); }
    QCoro::Task<std::vector<PersistedDeltaDocument>> getAll() override { return inner_->getAll(); }
    QCoro::Task<QStringList> getDeltaDocumentIds() override { return inner_->getDeltaDocumentIds(); }
    QCoro::Task<std::optional<DateTime>> getLatestUpdatedTimestamp() override { return inner_->getLatestUpdatedTimestamp(); }
    QCoro::Task<QStringList> getSublistIdsByDocumentParentId(QString p) override { return inner_->getSublistIdsByDocumentParentId(p); }
    QCoro::Task<std::vector<std::pair<QString, QStringList>>> getSublistIdsByDocumentIds() override {
        return inner_->getSublistIdsByDocumentIds();
    }
    kit::Stream<BulkTaskData<PersistedDeltaDocument>> watchTaskDeltaDocumentsByTaskIds(QStringList ids) override {
        return inner_->watchTaskDeltaDocumentsByTaskIds(ids);
    }
    // `p` and `q` have the same type, so swapping them in the call below would still compile; keep
    // the order.
    QCoro::Task<> insert(DocumentIdentifier i, kit::Delta c, std::optional<DateTime> l, std::int64_t v, std::optional<kit::Delta> p,
                         std::optional<kit::Delta> q, std::optional<std::vector<QString>> o) override {
        return inner_->insert(i, c, l, v, p, q, o);
    }
    QCoro::Task<> update(DocumentIdentifier i, DeltaDocumentFields f) override { return inner_->update(i, f); }
    QCoro::Task<> deleteByIdentifier(DocumentIdentifier i) override { return inner_->deleteByIdentifier(i); }
    QCoro::Task<> clear() override { return inner_->clear(); }
    QCoro::Task<std::vector<PersistedDeltaDocument>> createInitialDeltaDocuments() override { return inner_->createInitialDeltaDocuments(); }
    kit::Stream<std::vector<DeltaDocumentsRepositoryEvent>> watchEvents() override { return inner_->watchEvents(); }
    bool keepsAppendedChanges() const override { return inner_->keepsAppendedChanges(); }
    QCoro::Task<> appendChange(DocumentIdentifier i, kit::Delta c, std::vector<QString> o) override { return inner_->appendChange(i, c, o); }
    void onRolledBackWrites(std::function<void(const DocumentIdentifier&)> l) override { inner_->onRolledBackWrites(std::move(l)); }

protected:
    // Protected so that an override can still reach the real repository, for example to drop a
    // write in one state and pass it on in another.
    std::shared_ptr<DeltaDocumentsRepository> inner_;
};

class DeltaDocumentsFixture : public IpcFixture {
protected:
    DeltaDocumentsFixture() { database->sql(); }

    // Reads the table directly, past the repository, so a test sees what was stored. Rows come as
    // id@position in order of position: x at 0 and y at 1 give {"x@0", "y@1"}; a list without rows
    // gives an empty result.
    QStringList links(const QString& listId) {
        QStringList out;
        for (const auto& row : database->sql().select(
                 QStringLiteral("SELECT sublist_id, position FROM delta_documents_list_sublists WHERE parent_id = ?1 ORDER BY position"),
                 {listId})) {
            out << QStringLiteral("%1@%2").arg(row.text("sublist_id")).arg(row.integer("position"));
        }
        return out;
    }

    // The order of these three members matters: the database path is taken from `dir`, and the
    // repository gets a raw pointer to the database. Destruction runs backwards, so the fixture
    // lets go of the repository first and the folder last.
    QTemporaryDir dir;
    std::shared_ptr<ZynDatabase> database = std::make_shared<ZynDatabase>(dir.filePath(ZynDatabase::fileName));
    std::shared_ptr<ZynDatabaseDeltaDocumentsRepository> repository = std::make_shared<ZynDatabaseDeltaDocumentsRepository>(database.get());
};

}  // namespace quillane::testing
