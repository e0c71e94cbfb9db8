#include "ui/quillane/business_logic/boxes/box_use_cases.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_item_models_by_ids_use_case.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <memory>
#include <set>
#include <utility>

namespace quillane {

namespace {

std::int64_t indexOfPosition(double position) { return std::int64_t(std::trunc(position)); }

QCoro::Task<std::int64_t> addTarget(BoxesRepository& boxes, const BoxIdentifier& box, const std::optional<QString>& afterTaskId) {
    if (!afterTaskId) co_return 0;
    const auto anchor = co_await boxes.getBoxTaskById(box, *afterTaskId);
    if (!anchor) throw kit::StateError(QStringLiteral("Cannot move task below non-existent task"));
    co_return indexOfPosition(anchor->position) + 1;
}

QCoro::Task<std::int64_t> rearrangeTarget(BoxesRepository& boxes, const BoxIdentifier& box, const QString& taskId,
                                          const std::optional<QString>& afterTaskId) {
    if (!afterTaskId) co_return 0;
    const auto task = co_await boxes.getBoxTaskById(box, taskId);
    if (!task) throw kit::StateError(QStringLiteral("Cannot move non-existent task"));
    const auto anchor = co_await boxes.getBoxTaskById(box, *afterTaskId);
    if (!anchor) throw kit::StateError(QStringLiteral("Cannot move task below non-existent task"));
    const std::int64_t current = indexOfPosition(task->position);
    const std::int64_t below = indexOfPosition(anchor->position);
    if (current == below) throw kit::StateError(QStringLiteral("Cannot move task to same position"));
    co_return below > current ? below : below + 1;
}

}  // namespace

QCoro::Task<> AddTaskToBoxUseCase::call(QString taskId, BoxIdentifier boxId, ReasonInBox reasonInBox, std::optional<QString> afterTaskId) const {
    std::int64_t target = 0;
    std::exception_ptr failure;
    try {
        target = co_await addTarget(*boxes_, boxId, afterTaskId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await errorReporting_->logException(failure, QString());
        co_return;
    }
    BoxEvent event(BoxEvent::TaskAdded{taskId, reasonInBox.name(), target}, boxId.name());
    co_await engine_->sendEvent(std::move(event));
}

QCoro::Task<> MaybeAddTaskToBoxUseCase::call(QString taskId, BoxIdentifier boxId, ReasonInBox reasonInBox) const {
    const auto link = co_await boxes_->getBoxTaskById(boxId, taskId);
    if (link) co_return;
    BoxEvent event(BoxEvent::TaskAdded{taskId, reasonInBox.name(), 0}, boxId.name());
    co_await engine_->sendEvent(std::move(event));
}

QCoro::Task<> RearrangeTaskInBoxUseCase::call(QString taskId, BoxIdentifier boxId, std::optional<QString> afterTaskId) const {
    std::int64_t target = 0;
    std::exception_ptr failure;
    try {
        target = co_await rearrangeTarget(*boxes_, boxId, taskId, afterTaskId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await errorReporting_->logException(failure, QString());
        co_return;
    }
    BoxEvent event(BoxEvent::TaskRearranged{taskId, target}, boxId.name());
    co_await engine_->sendEvent(std::move(event));
}

QCoro::Task<> RemoveTaskFromBoxUseCase::call(QString taskId, BoxIdentifier boxId) const {
    BoxEvent event(BoxEvent::TaskRemoved{taskId}, boxId.name());
    co_await engine_->sendEvent(std::move(event));
}

kit::Stream<SharedTaskItemModels> WatchTasksInBoxUseCase::call(BoxIdentifier boxId, bool firstRowsFirst,
                                                              std::function<void(std::function<void()>)> allLater) const {
    return watchModelsOfIds(kit::distinct(boxes_->watchTaskIdsForBoxId(boxId)), readModels(firstRowsFirst, std::move(allLater)));
}

kit::Stream<TaskModelsChange> WatchTasksInBoxUseCase::callChanges(BoxIdentifier boxId, bool firstRowsFirst,
                                                                  std::function<void(std::function<void()>)> allLater) const {
    return watchModelChangesOfIds(kit::distinct(boxes_->watchTaskIdsForBoxId(boxId)), readModels(firstRowsFirst, std::move(allLater)));
}

std::function<kit::Stream<SharedTaskItemModels>(const QStringList&)> WatchTasksInBoxUseCase::readModels(
    bool firstRowsFirst, std::function<void(std::function<void()>)> allLater) const {
    return [models = models_, firstRowsFirst, allLater = std::move(allLater)](const QStringList& taskIds) {
        return firstRowsFirst ? models->callFirstRowsFirstShared(taskIds, allLater) : models->callShared(taskIds);
    };
}

namespace {

// One listen of watchModelChangesOfIds: the watches of the ids, each over the ids that came in
// one change, the latest model of each id, and what changed since the last send.
class IdsModels : public std::enable_shared_from_this<IdsModels> {
public:
    IdsModels(std::function<kit::Stream<SharedTaskItemModels>(const QStringList&)> watch,
              const std::shared_ptr<kit::StreamSink<TaskModelsChange>>& sink)
        : watch_(std::move(watch)), sink_(sink) {}

    void idsChanged(const QStringList& ids) {
        const QStringList before = std::exchange(ids_, ids);
        // The ids before and after one short stretch that changed (a task added at the top of a
        // box of thousands, one moved or removed) stay as they were: the stretch alone is looked
        // at, when the ids before were each listed once.
        qsizetype from = 0;
        qsizetype suffix = 0;
        if (listedOnce_) {
            while (from < before.size() && from < ids.size() && before[from] == ids[from]) ++from;
            while (suffix < before.size() - from && suffix < ids.size() - from &&
                   before[before.size() - 1 - suffix] == ids[ids.size() - 1 - suffix])
                ++suffix;
        }
        constexpr qsizetype kStretch = 64;
        const bool inAStretch = listedOnce_ && before.size() - from - suffix <= kStretch && ids.size() - from - suffix <= kStretch;
        const qsizetype cameEnd = inAStretch ? ids.size() - suffix : ids.size();
        if (inAStretch) {
            missing_ -= withoutModel(before, from, before.size() - suffix);
            const QSet<QString> now(ids.begin() + from, ids.begin() + cameEnd);
            for (qsizetype i = from; i < before.size() - suffix; ++i)
                if (!now.contains(before[i]))
                    if (const auto it = partOf_.find(before[i]); it != partOf_.end()) drop(it);
            // What is left unchanged since the last send, at either end.
            unchangedFront_ = std::min(unchangedFront_, from);
            unchangedBack_ = std::min(unchangedBack_, suffix);
        } else {
            from = 0;
            const QSet<QString> now(ids.begin(), ids.end());
            // The ids gone: their models go, and a watch none of whose ids is left goes with them.
            for (auto it = partOf_.begin(); it != partOf_.end();) {
                if (now.contains(it.key())) ++it;
                else it = drop(it);
            }
            takenWhole_ = true;
        }
        // A set beside the list: a box's first ids are thousands, all of them new.
        QStringList added;
        QSet<QString> adding;
        for (qsizetype i = from; i < cameEnd; ++i) {
            const QString& id = ids[i];
            if (partOf_.contains(id) || adding.contains(id)) continue;
            adding.insert(id);
            added << id;
        }
        std::shared_ptr<Part> part;
        if (!added.isEmpty()) {
            part = std::make_shared<Part>();
            part->ids = added;
            part->live = int(added.size());
            for (const QString& id : added) partOf_.insert(id, part);
            parts_.insert(part);
        }
        // An id listed twice (here or elsewhere in the box) is told with the whole list.
        listedOnce_ = partOf_.size() == ids_.size();
        if (!listedOnce_) takenWhole_ = true;
        if (inAStretch) missing_ += withoutModel(ids_, from, cameEnd);
        else missing_ = withoutModel(ids_, 0, ids_.size());
        // Its first models may come inside the watch's listen, and be sent there.
        if (part) watchPart(part);
        send();
    }

private:
    struct Part {
        QStringList ids;
        int live = 0;
        bool delivered = false;
        kit::Subscription subscription;
    };

    void watchPart(const std::shared_ptr<Part>& part) {
        std::weak_ptr<IdsModels> weak = weak_from_this();
        std::weak_ptr<Part> weakPart = part;
        // Its first models may come inside listen().
        part->subscription = watch_(part->ids).listen(
            [weak, weakPart](const SharedTaskItemModels& models) {
                const auto self = weak.lock();
                const auto part = weakPart.lock();
                if (self && part) self->delivered(*part, models);
            },
            [weak](std::exception_ptr error) {
                if (const auto self = weak.lock())
                    if (const auto sink = self->sink_.lock()) sink->addError(std::move(error));
            });
    }

    qsizetype withoutModel(const QStringList& ids, qsizetype from, qsizetype to) const {
        qsizetype count = 0;
        for (qsizetype i = from; i < to; ++i) count += models_.contains(ids[i]) ? 0 : 1;
        return count;
    }

    // An id gone: its model goes, and a watch none of whose ids is left goes with it.
    QHash<QString, std::shared_ptr<Part>>::iterator drop(QHash<QString, std::shared_ptr<Part>>::iterator it) {
        const std::shared_ptr<Part> part = it.value();
        if (models_.remove(it.key()) > 0) modelsChanged_ = true;
        updated_.remove(it.key());
        it = partOf_.erase(it);
        if (--part->live == 0) {
            part->subscription.cancel();
            parts_.erase(part);
        }
        return it;
    }

    void delivered(Part& part, const SharedTaskItemModels& models) {
        QSet<QString> got;
        for (const SharedTaskItemModel& model : models) {
            const auto owner = partOf_.constFind(model->id);
            if (owner == partOf_.constEnd() || owner.value().get() != &part) continue;
            got.insert(model->id);
            if (const auto known = models_.find(model->id); known == models_.end()) {
                models_.insert(model->id, model);
                modelsChanged_ = true;
                --missing_;
                updated_.insert(model->id);
            } else if (*known != model) {
                // An equal value made anew is kept all the same: the watch holds it, not the old one.
                if (!(**known == *model)) {
                    modelsChanged_ = true;
                    updated_.insert(model->id);
                }
                *known = model;
            }
        }
        // A task of this watch that it no longer delivers (deleted) has no model.
        for (const QString& id : part.ids) {
            const auto owner = partOf_.constFind(id);
            if (!got.contains(id) && owner != partOf_.constEnd() && owner.value().get() == &part && models_.remove(id) > 0) {
                modelsChanged_ = true;
                updated_.remove(id);
                ++missing_;
                // The list sent leaves it out: its places after it are no longer the ids' places.
                takenWhole_ = true;
            }
        }
        part.delivered = true;
        send();
    }

    // Once every watch has delivered: the change since the last send, unless neither the ids nor
    // a model changed. While every id listed once has its model, the models sent are the ids'
    // places one for one, and a change tells the stretch that changed and the models changed
    // elsewhere; otherwise the whole list goes. (Comparing here, where the changes are known,
    // spares a listener's copy of the last list of thousands of models to compare the next one
    // with.)
    void send() {
        for (const auto& part : parts_)
            if (!part->delivered) return;
        const auto sink = sink_.lock();
        if (!sink) return;
        const bool whole = !sentOnce_ || takenWhole_ || !sentInPlaces_ || missing_ != 0;
        TaskModelsChange change;
        if (whole) {
            if (sentOnce_ && !modelsChanged_ && ids_ == sentIds_) return;
            change.models.reserve(std::size_t(ids_.size()));
            for (const QString& id : ids_)
                if (const auto model = models_.constFind(id); model != models_.constEnd()) change.models.push_back(*model);
        } else {
            const qsizetype front = unchangedFront_;
            // Nothing changed since: front is every id, and nothing stands behind it.
            const qsizetype back = std::min(unchangedBack_, std::min(sentCount_, ids_.size()) - front);
            const qsizetype putEnd = ids_.size() - back;
            change.whole = false;
            change.at = front;
            change.removed = sentCount_ - front - back;
            for (qsizetype i = front; i < putEnd; ++i) change.models.push_back(models_.value(ids_[i]));
            for (const QString& id : updated_) {
                // Those of the stretch are sent in it.
                const auto model = models_.constFind(id);
                if (model == models_.constEnd()) continue;
                if (indexIn(id, front, putEnd) >= 0) continue;
                change.updated.push_back(*model);
            }
            if (change.removed == 0 && change.models.empty() && change.updated.empty()) {
                updated_.clear();
                modelsChanged_ = false;
                return;
            }
        }
        sentOnce_ = true;
        modelsChanged_ = false;
        takenWhole_ = false;
        sentInPlaces_ = listedOnce_ && missing_ == 0;
        sentIds_ = ids_;
        sentCount_ = ids_.size();
        unchangedFront_ = ids_.size();
        unchangedBack_ = ids_.size();
        updated_.clear();
        sink->add(change);
    }

    // Where `id` stands among the ids from `from` to `to`, or -1.
    qsizetype indexIn(const QString& id, qsizetype from, qsizetype to) const {
        for (qsizetype i = from; i < to; ++i)
            if (ids_[i] == id) return i;
        return -1;
    }

    std::function<kit::Stream<SharedTaskItemModels>(const QStringList&)> watch_;
    std::weak_ptr<kit::StreamSink<TaskModelsChange>> sink_;
    QStringList ids_;
    bool listedOnce_ = true;
    // The ids listed without a model yet (their watch has not delivered, or their task is gone).
    qsizetype missing_ = 0;
    std::set<std::shared_ptr<Part>> parts_;
    QHash<QString, std::shared_ptr<Part>> partOf_;
    QHash<QString, SharedTaskItemModel> models_;
    // What the last send was made of (its ids, how many), whether its models stood in the ids'
    // places one for one, and since then: whether a model was added, changed or removed, the
    // ids whose model is new or changed, how many ids at either end are as they were, and
    // whether the next send goes whole.
    QStringList sentIds_;
    qsizetype sentCount_ = 0;
    bool sentOnce_ = false;
    bool sentInPlaces_ = false;
    bool modelsChanged_ = false;
    QSet<QString> updated_;
    qsizetype unchangedFront_ = 0;
    qsizetype unchangedBack_ = 0;
    bool takenWhole_ = false;
};

}  // namespace

kit::Stream<TaskModelsChange> watchModelChangesOfIds(const kit::Stream<QStringList>& ids,
                                                     std::function<kit::Stream<SharedTaskItemModels>(const QStringList&)> watch) {
    return kit::Stream<TaskModelsChange>::create(ids.isBroadcast(), [ids, watch](const std::shared_ptr<kit::StreamSink<TaskModelsChange>>& sink) {
        auto state = std::make_shared<IdsModels>(watch, sink);
        std::weak_ptr<IdsModels> weak = state;
        std::weak_ptr<kit::StreamSink<TaskModelsChange>> weakSink = sink;
        sink->addResource(ids.listen(
            [weak](const QStringList& next) {
                if (const auto self = weak.lock()) self->idsChanged(next);
            },
            [weakSink](std::exception_ptr error) {
                if (const auto s = weakSink.lock()) s->addError(std::move(error));
            }));
        // The watches live as long as the listen.
        sink->addResource(kit::Subscription([state] {}));
    });
}

kit::Stream<SharedTaskItemModels> watchModelsOfIds(const kit::Stream<QStringList>& ids,
                                                   std::function<kit::Stream<SharedTaskItemModels>(const QStringList&)> watch) {
    const kit::Stream<TaskModelsChange> changes = watchModelChangesOfIds(ids, std::move(watch));
    return kit::Stream<SharedTaskItemModels>::create(ids.isBroadcast(), [changes](const std::shared_ptr<kit::StreamSink<SharedTaskItemModels>>& sink) {
        auto held = std::make_shared<SharedTaskItemModels>();
        std::weak_ptr<kit::StreamSink<SharedTaskItemModels>> weak = sink;
        sink->addResource(changes.listen(
            [held, weak](const TaskModelsChange& change) {
                applyTaskModelsChange(*held, change);
                if (const auto s = weak.lock()) s->add(*held);
            },
            [weak](std::exception_ptr error) {
                if (const auto s = weak.lock()) s->addError(std::move(error));
            }));
    });
}


}  // namespace quillane
