/*
 * Reads a stored body once, or streams the hierarchy of lists as a forest that follows the
 * repository's events. A listen subscribes to the events first and then starts reading the
 * hierarchy; batches that arrive during the read are held and replayed onto its result. After that
 * a batch is applied to a copy of the current forest, which is sent on if it differs.
 */
#include "ui/quillane/business_logic/delta_documents/delta_document_read_use_cases.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository.h"

#include <variant>
#include <vector>

namespace quillane {

GetPersistedDeltaDocumentUseCase::GetPersistedDeltaDocumentUseCase(std::shared_ptr<DeltaDocumentsRepository> repository)
    : repository_(std::move(repository)) {}

QCoro::Task<std::optional<PersistedDeltaDocument>> GetPersistedDeltaDocumentUseCase::call(DocumentIdentifier identifier) const {
    // The coroutine frame keeps its own share of the repository, so the use case may be destroyed
    // while the read is pending.
    auto repository = repository_;
    co_return co_await repository->get(std::move(identifier));
}

namespace {

using Forest = WatchDocumentsForestUseCase::Forest;
using Batch = std::vector<DeltaDocumentsRepositoryEvent>;

// Every list, then its sublists in order as its last children (moved from any other parent).
Forest initialForest(const std::vector<std::pair<QString, QStringList>>& lists) {
    Forest forest;
    for (const auto& [list, sublists] : lists) {
        forest.addNode(list);
        for (const QString& sublist : sublists) forest.addChild(list, sublist);
    }
    return forest;
}

void apply(Forest& forest, const DeltaDocumentsRepositoryEvent& event) {
    std::visit(
        [&forest](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, DeltaDocumentsRepositoryEventClear>) {
                forest = Forest();
            } else if constexpr (std::is_same_v<E, DeltaDocumentsRepositoryEventDocumentCreated>) {
                forest.addNode(e.documentId);
            } else if constexpr (std::is_same_v<E, DeltaDocumentsRepositoryEventDocumentDeleted>) {
                forest.remove(e.documentId);
            } else {
                // A sublist change needs its parent in the forest already; the throw makes onBatch
                // drop the whole batch.
                if (!forest.contains(e.documentId)) {
                    throw kit::ArgumentError(e.documentId, QStringLiteral("newParent"), QStringLiteral("is not part of the forest"));
                }
                // The former sublists stay, as roots with their own sublists.
                for (const QString& child : forest.getChildren(e.documentId)) forest.detachFromParent(child);
                // Detaching first lets the event set the order: with children B, C and an event
                // listing C, D, both are detached, then C and D are added and B stays a root.
                for (const QString& sublist : e.sublistIds) forest.addChild(e.documentId, sublist);
            }
        },
        event);
}

// One listen's state: the forest once read, the batches held during the read, the last forest
// sent.
struct ForestWatch {
    // Weak because the sink owns the subscription whose callbacks own this watch; a strong pointer
    // would close a cycle. Once the sink is gone, sends and errors are dropped.
    std::weak_ptr<kit::StreamSink<Forest>> sink;
    bool reading = true;
    std::optional<Forest> current;
    std::vector<Batch> held;

    void send(const Forest& forest) {
        auto s = sink.lock();
        if (s) s->add(forest);
    }
    void fail(std::exception_ptr error) {
        auto s = sink.lock();
        if (s) s->addError(std::move(error));
    }
    void onBatch(const Batch& batch) {
        if (reading) {
            held.push_back(batch);
            return;
        }
        // After a failed read there is no base to build on, so every later batch yields this
        // error.
        if (!current) {
            fail(std::make_exception_ptr(kit::StateError(QStringLiteral("The lists forest could not be read, so no change applies to it"))));
            return;
        }
        // Working on a copy makes a batch all or nothing: if the second of three events throws,
        // the first leaves no trace in `current`.
        Forest next = current->copy();
        try {
            for (const auto& event : batch) apply(next, event);
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        // A held batch may repeat what the read already saw; an equal forest is not sent again.
        if (next == *current) return;
        current = std::move(next);
        send(*current);
    }
};

QCoro::Task<> readForest(std::shared_ptr<DeltaDocumentsRepository> repository, std::shared_ptr<ForestWatch> watch) {
    try {
        const auto lists = co_await repository->getSublistIdsByDocumentIds();
        watch->current = initialForest(lists);
    } catch (...) {
        watch->reading = false;
        watch->fail(std::current_exception());
    }
    // Must be false before the replay, or onBatch would put the batches back into `held`. The
    // forest as read goes out ahead of the changes.
    watch->reading = false;
    if (watch->current) watch->send(*watch->current);
    const std::vector<Batch> held = std::move(watch->held);
    watch->held.clear();
    for (const Batch& batch : held) watch->onBatch(batch);
}

}  // namespace

WatchDocumentsForestUseCase::WatchDocumentsForestUseCase(std::shared_ptr<DeltaDocumentsRepository> repository)
    : repository_(std::move(repository)) {}

kit::Stream<Forest> WatchDocumentsForestUseCase::call() const {
    auto repository = repository_;
    return kit::Stream<Forest>::create(false, [repository](const std::shared_ptr<kit::StreamSink<Forest>>& sink) {
        auto watch = std::make_shared<ForestWatch>();
        watch->sink = sink;
        auto onBatch = [watch](const Batch& batch) { watch->onBatch(batch); };
        auto onError = [watch](std::exception_ptr error) { watch->fail(std::move(error)); };
        // Subscribing before the read starts leaves no gap in which a change could be missed.
        sink->addResource(repository->watchEvents().listen(std::move(onBatch), std::move(onError)));
        kit::startDetached(readForest(repository, watch));
    });
}

}  // namespace quillane
