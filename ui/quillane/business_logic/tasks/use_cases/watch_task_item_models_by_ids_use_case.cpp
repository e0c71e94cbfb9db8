#include "ui/quillane/business_logic/tasks/use_cases/watch_task_item_models_by_ids_use_case.h"

#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/messages/messages_repository.h"
#include "ui/quillane/business_logic/source_apps/source_apps_repository.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_event_stream_combiner.h"
#include "ui/quillane/utils/freed_memory.h"

#include <QHash>

namespace quillane {

namespace {

using Models = SharedTaskItemModels;

// A watch of this many tasks or more holds a page's worth of models and texts, in many small
// blocks among those of everything made meanwhile.
constexpr qsizetype kManyTasks = 1000;

// One call's watch: the requested ids, the current models by id and the combiner.
class ModelsWatch : public std::enable_shared_from_this<ModelsWatch> {
public:
    ModelsWatch(QStringList ids, std::shared_ptr<DocumentsRepository> documents, std::shared_ptr<TasksRepository> tasks,
                std::shared_ptr<MessagesRepository> messages, std::shared_ptr<SourceAppsRepository> sourceApps,
                std::shared_ptr<DeltaDocumentsRepository> deltaDocuments)
        : ids_(std::move(ids)), documents_(std::move(documents)), tasks_(std::move(tasks)), messages_(std::move(messages)),
          sourceApps_(std::move(sourceApps)), deltaDocuments_(std::move(deltaDocuments)) {}

    // A page that lets go of many tasks leaves free space among the blocks still live: it goes
    // back to the system once the page's other holders (its rows) are done, not only after the
    // last large message, which comes before the next page's rows are made.
    ~ModelsWatch() {
        if (ids_.size() >= kManyTasks) releaseFreedMemorySoon();
    }

    kit::Stream<Models> stream() {
        std::weak_ptr<ModelsWatch> weak = weak_from_this();
        combiner_ = WatchEventStreamCombiner<Models>::create([weak] {
            if (auto self = weak.lock()) kit::startDetached(self->start());
        });
        return combiner_->stream(shared_from_this());
    }

private:
    QCoro::Task<> start() {
        auto self = shared_from_this();
        combiner_->addEventSubscription<TaskRepositoryEvent>(tasks_->watchEvents(), [this](const TaskRepositoryEvent& e) { onEvent(e); });
        const auto readsIn = combiner_->addGate();
        // The five reads are asked for at once (each task runs up to its first wait), so the
        // server engine answers the next while this engine reads the answer before; the live
        // sources are listened to right behind them, so that their first values come in the same
        // turn of the server engine instead of one round trip after the reads. What a source
        // sends before the reads are in waits for them.
        auto rowsRead = tasks_->getTasksByIds(ids_);
        auto totalsRead = tasks_->getTotalSubtaskCountsByParentTaskIds(ids_);
        auto completedRead = tasks_->getCompletedSubtaskCountsByParentTaskIds(ids_);
        auto labelsRead = tasks_->getLabelsForTaskIds(ids_);
        auto parentsRead = tasks_->getParentTasksBySubtaskIds(ids_);
        combiner_->addStreamSubscription<BulkTaskData<std::vector<TaskParentModel>>>(
            documents_->watchParentDocumentsBySubtaskIds(ids_), afterTheReads<BulkTaskData<std::vector<TaskParentModel>>>(&ModelsWatch::onParentDocuments));
        combiner_->addStreamSubscription<BulkMessageData<std::int64_t>>(messages_->watchUnreadMessageCountsForTaskIds(ids_),
                                                                        afterTheReads<BulkMessageData<std::int64_t>>(&ModelsWatch::onUnreadCounts));
        combiner_->addStreamSubscription<BulkSourceAppData>(sourceApps_->watchSourceAppsByTaskIds(ids_),
                                                            afterTheReads<BulkSourceAppData>(&ModelsWatch::onSourceApps));
        combiner_->addStreamSubscription<BulkTaskData<PersistedDeltaDocument>>(deltaDocuments_->watchTaskDeltaDocumentsByTaskIds(ids_),
                                                                               afterTheReads<BulkTaskData<PersistedDeltaDocument>>(&ModelsWatch::onNotes));
        const auto rows = co_await std::move(rowsRead);
        const auto totals = co_await std::move(totalsRead);
        const auto completed = co_await std::move(completedRead);
        const auto labels = co_await std::move(labelsRead);
        const auto parents = co_await std::move(parentsRead);
        if (combiner_->isCancelled()) co_return;
        std::vector<QString> madeIds;
        std::vector<TaskItemModel> made;
        madeIds.reserve(rows.dataByTaskId.size());
        made.reserve(rows.dataByTaskId.size());
        for (const auto& entry : rows.dataByTaskId) {
            const auto& id = entry.first;
            const auto& row = entry.second;
            const auto count = [&](const BulkTaskData<std::int64_t>& counts) {
                const auto it = counts.dataByTaskId.find(id);
                return it == counts.dataByTaskId.end() ? std::int64_t(0) : it->second;
            };
            const auto titles = labels.dataByTaskId.find(id);
            const auto lists = parents.dataByTaskId.find(id);
            madeIds.push_back(id);
            made.push_back(taskItemModelFromParts(row, count(totals), count(completed),
                                                  titles == labels.dataByTaskId.end() ? TitleSet() : titles->second,
                                                  lists == parents.dataByTaskId.end() ? std::vector<TaskParentModel>() : lists->second));
        }
        // A page's models side by side, with their own texts (see sharedTaskItemModelsTogether);
        // a few apart. The key shares the model's id where it is the same text.
        const Models shared = shareModels(std::move(made));
        models_.reserve(qsizetype(shared.size()));
        for (std::size_t i = 0; i < shared.size(); ++i) models_.insert(shared[i]->id == madeIds[i] ? shared[i]->id : madeIds[i], shared[i]);
        read_ = true;
        for (const auto& apply : std::exchange(beforeTheReads_, {})) apply();
        updateStream();
        readsIn();
        // The page's rows are made from this first value as it is sent; what their reads, the
        // answers' values and the page shown before left freed among them goes back once they are.
        if (ids_.size() >= kManyTasks) releaseFreedMemorySoon();
    }

    // A live source's handler: applied at once once the reads are in, kept until then.
    template <class V>
    std::function<void(const V&)> afterTheReads(void (ModelsWatch::*apply)(const V&)) {
        return [this, apply](const V& data) {
            if (read_) {
                (this->*apply)(data);
                return;
            }
            beforeTheReads_.push_back([this, apply, data] { (this->*apply)(data); });
        };
    }

    void updateStream() {
        Models list;
        list.reserve(std::size_t(ids_.size()));
        for (const auto& id : ids_) {
            if (auto it = models_.constFind(id); it != models_.constEnd()) list.push_back(*it);
        }
        combiner_->sendData(list);
    }

    // The model is shared with the lists sent before: a change is made on a copy, which takes
    // its place when f changed it.
    template <class F>
    bool change(QHash<QString, SharedTaskItemModel>::iterator it, F f) {
        TaskItemModel next = **it;
        if (!f(next) || next == **it) return false;
        *it = std::make_shared<const TaskItemModel>(std::move(next));
        return true;
    }
    template <class F>
    bool change(const QString& id, F f) {
        const auto it = models_.find(id);
        return it != models_.end() && change(it, std::move(f));
    }

    // Applies f to the model of each entry that has one; sends once if any changed. A source's
    // value that changed many models (a first answer that came after the rows were made) leaves
    // the models it replaced freed among the blocks still live once the rows take the new ones:
    // that memory goes back as after the first value.
    template <class Map, class F>
    void patch(const Map& entries, F f) {
        std::vector<QHash<QString, SharedTaskItemModel>::iterator> places;
        std::vector<TaskItemModel> changed;
        for (const auto& entry : entries) {
            const auto& id = entry.first;
            const auto& value = entry.second;
            auto it = models_.find(id);
            if (it == models_.end()) continue;
            TaskItemModel next = **it;
            if (!f(next, value) || next == **it) continue;
            places.push_back(it);
            changed.push_back(std::move(next));
        }
        if (changed.empty()) return;
        const std::size_t count = changed.size();
        const Models shared = shareModels(std::move(changed));
        for (std::size_t i = 0; i < count; ++i) *places[i] = shared[i];
        updateStream();
        if (count >= std::size_t(kManyTasks)) releaseFreedMemorySoon();
    }

    // Thousands of models made at once are kept side by side with their own texts: made one by
    // one, among the gaps of what a page shown before let go, and sharing the texts of the reads,
    // they would keep pages of memory resident for a few models each.
    static Models shareModels(std::vector<TaskItemModel> models) {
        return models.size() >= std::size_t(kManyTasks) ? sharedTaskItemModelsTogether(std::move(models)) : sharedTaskItemModels(std::move(models));
    }

    void onParentDocuments(const BulkTaskData<std::vector<TaskParentModel>>& data) {
        patch(data.dataByTaskId, [](TaskItemModel& model, const std::vector<TaskParentModel>& lists) {
            std::vector<TaskParentModel> parents;
            for (const auto& parent : model.parents) {
                if (!parent.identifier.isDocument()) parents.push_back(parent);
            }
            parents.insert(parents.end(), lists.begin(), lists.end());
            model.parents = std::move(parents);
            return true;
        });
    }

    void onUnreadCounts(const BulkMessageData<std::int64_t>& data) {
        patch(data.dataByTaskId, [](TaskItemModel& model, const std::int64_t& count) {
            if (model.unreadMessages == count) return false;
            model.unreadMessages = count;
            return true;
        });
    }

    void onSourceApps(const BulkSourceAppData& data) {
        patch(data.dataByTaskId, [](TaskItemModel& model, const SourceApp& app) {
            model.externalSourceTitle.reset();
            for (const auto& name : app.names) {
                if (name.locale == QLatin1String("default")) {
                    model.externalSourceTitle = name.name;
                    break;
                }
            }
            model.externalSourceIconUrl.reset();
            for (const auto& icon : app.appIcons) {
                if (icon.size == QLatin1String("64x64")) {
                    model.externalSourceIconUrl = icon.url;
                    break;
                }
            }
            return true;
        });
    }

    void onNotes(const BulkTaskData<PersistedDeltaDocument>& data) {
        // A task whose notes are gone is delivered without an entry; it keeps its last value.
        patch(data.dataByTaskId, [](TaskItemModel& model, const PersistedDeltaDocument& document) {
            const bool hasContent = deltaHasContent(document.contents.toJson());
            if (model.hasDescription == hasContent) return false;
            model.hasDescription = hasContent;
            return true;
        });
    }

    void onEvent(const TaskRepositoryEvent& event) {
        if (std::visit([this](const auto& e) { return apply(e); }, event)) updateStream();
    }

    bool apply(const TaskRepositoryEventUpsertTask& e) {
        const Task& row = e.task;
        if (!ids_.contains(row.id)) return false;
        auto it = models_.find(row.id);
        const auto fresh = taskItemModelFromParts(row, 0, 0, {}, {});
        if (it == models_.end()) {
            models_.insert(row.id, std::make_shared<const TaskItemModel>(fresh));
            return true;
        }
        return change(it, [&](TaskItemModel& model) {
            model.title = fresh.title;
            model.authorId = fresh.authorId;
            model.createdAt = fresh.createdAt;
            model.completedAt = fresh.completedAt;
            model.updatedAt = fresh.updatedAt;
            model.deletedAt = fresh.deletedAt;
            model.due = fresh.due;
            model.reminderOffset = fresh.reminderOffset;
            model.repetition = fresh.repetition;
            model.assigneeId = fresh.assigneeId;
            model.externalSource = fresh.externalSource;
            model.isSeen = fresh.isSeen;
            model.subscribed = fresh.subscribed;
            return true;
        });
    }
    bool apply(const TaskRepositoryEventDeleteTask& e) { return models_.remove(e.taskId) > 0; }
    bool apply(const TaskRepositoryEventAddSubtask& e) {
        return change(e.subtaskId, [&](TaskItemModel& model) {
            for (const auto& parent : model.parents) {
                if (parent.identifier.id() == e.task.id) return false;
            }
            model.parents.push_back({DocumentIdentifier::task(e.task.id), e.task.title, std::nullopt});
            return true;
        });
    }
    bool apply(const TaskRepositoryEventRemoveSubtask& e) {
        return change(e.subtaskId, [&](TaskItemModel& model) {
            return std::erase_if(model.parents, [&](const TaskParentModel& p) { return p.identifier.id() == e.taskId; }) > 0;
        });
    }
    bool apply(const TaskRepositoryEventUpdateSubtaskCount& e) {
        return change(e.taskId, [&](TaskItemModel& model) {
            model.subtasksCount = e.subtaskCount;
            model.completedSubtasksCount = e.completedSubtaskCount;
            return true;
        });
    }
    bool apply(const TaskRepositoryEventAddLabels& e) {
        return change(e.taskId, [&](TaskItemModel& model) {
            QStringList labels;
            for (const auto& label : model.labels) {
                if (!e.labels.contains(label)) labels << label;
            }
            model.labels = labels + e.labels;
            return true;
        });
    }
    bool apply(const TaskRepositoryEventRemoveLabels& e) {
        return change(e.taskId, [&](TaskItemModel& model) {
            QStringList labels;
            for (const auto& label : model.labels) {
                if (!e.labels.contains(label)) labels << label;
            }
            model.labels = labels;
            return true;
        });
    }
    bool apply(const TaskRepositoryEventClearLabels& e) {
        return change(e.taskId, [&](TaskItemModel& model) {
            model.labels.clear();
            return true;
        });
    }

    QStringList ids_;
    std::shared_ptr<DocumentsRepository> documents_;
    std::shared_ptr<TasksRepository> tasks_;
    std::shared_ptr<MessagesRepository> messages_;
    std::shared_ptr<SourceAppsRepository> sourceApps_;
    std::shared_ptr<DeltaDocumentsRepository> deltaDocuments_;
    std::shared_ptr<WatchEventStreamCombiner<Models>> combiner_;
    QHash<QString, SharedTaskItemModel> models_;
    bool read_ = false;
    std::vector<std::function<void()>> beforeTheReads_;
};

}  // namespace

WatchTaskItemModelsByIdsUseCase::WatchTaskItemModelsByIdsUseCase(std::shared_ptr<DocumentsRepository> documents,
                                                                 std::shared_ptr<TasksRepository> tasks,
                                                                 std::shared_ptr<MessagesRepository> messages,
                                                                 std::shared_ptr<SourceAppsRepository> sourceApps,
                                                                 std::shared_ptr<DeltaDocumentsRepository> deltaDocuments)
    : documents_(std::move(documents)), tasks_(std::move(tasks)), messages_(std::move(messages)), sourceApps_(std::move(sourceApps)),
      deltaDocuments_(std::move(deltaDocuments)) {}

kit::Stream<std::vector<TaskItemModel>> WatchTaskItemModelsByIdsUseCase::call(QStringList taskIds) const {
    return kit::map(callShared(std::move(taskIds)), copiesOfTaskItemModels);
}

kit::Stream<std::vector<TaskItemModel>> WatchTaskItemModelsByIdsUseCase::callFirstRowsFirst(QStringList taskIds, Later startAllLater) const {
    return kit::map(callFirstRowsFirstShared(std::move(taskIds), std::move(startAllLater)), copiesOfTaskItemModels);
}

kit::Stream<SharedTaskItemModels> WatchTaskItemModelsByIdsUseCase::callShared(QStringList taskIds) const {
    return std::make_shared<ModelsWatch>(std::move(taskIds), documents_, tasks_, messages_, sourceApps_, deltaDocuments_)->stream();
}

namespace {

// One listen of callFirstRowsFirst over many ids.
struct FirstRowsFirst {
    kit::Subscription first, all;
    bool allStarted = false;
    bool allAsked = false;
    bool allDelivered = false;
};

}  // namespace

kit::Stream<SharedTaskItemModels> WatchTaskItemModelsByIdsUseCase::callFirstRowsFirstShared(QStringList taskIds, Later startAllLater) const {
    if (taskIds.size() <= 2 * kFirstRows) return callShared(std::move(taskIds));
    const WatchTaskItemModelsByIdsUseCase self = *this;
    return kit::Stream<Models>::create(false, [self, taskIds = std::move(taskIds), startAllLater](const std::shared_ptr<kit::StreamSink<Models>>& sink) {
        auto state = std::make_shared<FirstRowsFirst>();
        std::weak_ptr<kit::StreamSink<Models>> weakSink = sink;
        std::weak_ptr<FirstRowsFirst> weakState = state;
        const auto failed = [weakSink](std::exception_ptr error) {
            if (const auto live = weakSink.lock()) live->addError(std::move(error));
        };
        const auto startAll = [self, taskIds, weakSink, weakState, failed] {
            const auto state = weakState.lock();
            if (!state || std::exchange(state->allStarted, true)) return;
            state->all = self.callShared(taskIds).listen(
                [weakSink, weakState](const Models& models) {
                    const auto state = weakState.lock();
                    const auto live = weakSink.lock();
                    if (!state || !live) return;
                    state->allDelivered = true;
                    // From here on all of them: the first ones' watch goes.
                    state->first.cancel();
                    live->add(models);
                },
                failed);
            // Delivered within its listen: the first ones' watch may have been made after the cancel.
            if (state->allDelivered) state->first.cancel();
        };
        state->first = self.callShared(taskIds.mid(0, kFirstRows))
                           .listen(
                               [weakSink, weakState, startAll, startAllLater](const Models& models) {
                                   const auto state = weakState.lock();
                                   const auto live = weakSink.lock();
                                   if (!state || !live || state->allDelivered) return;
                                   // None of the first ids has a row (yet): an empty page is not
                                   // shown for a moment before the rest arrives.
                                   if (models.empty() || !startAllLater) {
                                       if (!models.empty()) live->add(models);
                                       startAll();
                                       return;
                                   }
                                   live->add(models);
                                   if (!std::exchange(state->allAsked, true)) startAllLater(startAll);
                               },
                               failed);
        if (state->allDelivered) state->first.cancel();
        sink->addResource(kit::Subscription([state] {
            state->first.cancel();
            state->all.cancel();
        }));
    });
}

WatchTaskItemModelByIdUseCase::WatchTaskItemModelByIdUseCase(std::shared_ptr<DocumentsRepository> documents,
                                                             std::shared_ptr<TasksRepository> tasks,
                                                             std::shared_ptr<MessagesRepository> messages,
                                                             std::shared_ptr<SourceAppsRepository> sourceApps,
                                                             std::shared_ptr<DeltaDocumentsRepository> deltaDocuments)
    : models_(std::move(documents), std::move(tasks), std::move(messages), std::move(sourceApps), std::move(deltaDocuments)) {}

kit::Stream<std::optional<TaskItemModel>> WatchTaskItemModelByIdUseCase::call(QString taskId) const {
    return kit::map(models_.callShared({taskId}), [](const SharedTaskItemModels& models) -> std::optional<TaskItemModel> {
        if (models.empty()) return std::nullopt;
        return *models.front();
    });
}

}  // namespace quillane
