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
    const auto models = models_;
    const auto ids = kit::distinct(boxes_->watchTaskIdsForBoxId(boxId));
    return watchModelsOfIds(ids, [models, firstRowsFirst, allLater](const QStringList& taskIds) {
        return firstRowsFirst ? models->callFirstRowsFirstShared(taskIds, allLater) : models->callShared(taskIds);
    });
}

namespace {

// One listen of watchModelsOfIds: the watches of the ids, each over the ids that came in one
// change, and the latest model of each id.
class IdsModels : public std::enable_shared_from_this<IdsModels> {
public:
    using Models = SharedTaskItemModels;
    IdsModels(std::function<kit::Stream<Models>(const QStringList&)> watch, const std::shared_ptr<kit::StreamSink<Models>>& sink)
        : watch_(std::move(watch)), sink_(sink) {}

    void idsChanged(const QStringList& ids) {
        const QStringList before = std::exchange(ids_, ids);
        // The ids before and after one short stretch that changed (a task added at the top of a
        // box of thousands, one moved or removed) stay as they were: the stretch alone is looked
        // at, when the ids before were each listed once.
        qsizetype from = 0;
        qsizetype suffix = 0;
        if (partOf_.size() == before.size()) {
            while (from < before.size() && from < ids.size() && before[from] == ids[from]) ++from;
            while (suffix < before.size() - from && suffix < ids.size() - from &&
                   before[before.size() - 1 - suffix] == ids[ids.size() - 1 - suffix])
                ++suffix;
        }
        constexpr qsizetype kStretch = 64;
        const bool inAStretch = partOf_.size() == before.size() && before.size() - from - suffix <= kStretch &&
                                ids.size() - from - suffix <= kStretch;
        const qsizetype cameEnd = inAStretch ? ids.size() - suffix : ids.size();
        if (inAStretch) {
            const QSet<QString> now(ids.begin() + from, ids.begin() + cameEnd);
            for (qsizetype i = from; i < before.size() - suffix; ++i)
                if (!now.contains(before[i]))
                    if (const auto it = partOf_.find(before[i]); it != partOf_.end()) drop(it);
        } else {
            from = 0;
            const QSet<QString> now(ids.begin(), ids.end());
            // The ids gone: their models go, and a watch none of whose ids is left goes with them.
            for (auto it = partOf_.begin(); it != partOf_.end();) {
                if (now.contains(it.key())) ++it;
                else it = drop(it);
            }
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
        if (added.isEmpty()) {
            send();
            return;
        }
        auto part = std::make_shared<Part>();
        part->ids = added;
        part->live = int(added.size());
        for (const QString& id : added) partOf_.insert(id, part);
        parts_.insert(part);
        std::weak_ptr<IdsModels> weak = weak_from_this();
        std::weak_ptr<Part> weakPart = part;
        // Its first models may come inside listen().
        part->subscription = watch_(added).listen(
            [weak, weakPart](const Models& models) {
                const auto self = weak.lock();
                const auto part = weakPart.lock();
                if (self && part) self->delivered(*part, models);
            },
            [weak](std::exception_ptr error) {
                if (const auto self = weak.lock())
                    if (const auto sink = self->sink_.lock()) sink->addError(std::move(error));
            });
    }

private:
    struct Part {
        QStringList ids;
        int live = 0;
        bool delivered = false;
        kit::Subscription subscription;
    };

    // An id gone: its model goes, and a watch none of whose ids is left goes with it.
    QHash<QString, std::shared_ptr<Part>>::iterator drop(QHash<QString, std::shared_ptr<Part>>::iterator it) {
        const std::shared_ptr<Part> part = it.value();
        if (models_.remove(it.key()) > 0) modelsChanged_ = true;
        it = partOf_.erase(it);
        if (--part->live == 0) {
            part->subscription.cancel();
            parts_.erase(part);
        }
        return it;
    }

    void delivered(Part& part, const Models& models) {
        QSet<QString> got;
        for (const SharedTaskItemModel& model : models) {
            const auto owner = partOf_.constFind(model->id);
            if (owner == partOf_.constEnd() || owner.value().get() != &part) continue;
            got.insert(model->id);
            if (const auto known = models_.find(model->id); known == models_.end()) {
                models_.insert(model->id, model);
                modelsChanged_ = true;
            } else if (*known != model) {
                // An equal value made anew is kept all the same: the watch holds it, not the old one.
                if (!(**known == *model)) modelsChanged_ = true;
                *known = model;
            }
        }
        // A task of this watch that it no longer delivers (deleted) has no model.
        for (const QString& id : part.ids) {
            const auto owner = partOf_.constFind(id);
            if (!got.contains(id) && owner != partOf_.constEnd() && owner.value().get() == &part && models_.remove(id) > 0)
                modelsChanged_ = true;
        }
        part.delivered = true;
        send();
    }

    // Once every watch has delivered: the models in the ids' order, unless neither the ids nor a
    // model changed since the last send. (Comparing here, where the changes are known, spares a
    // listener's copy of the last list of thousands of models to compare the next one with.)
    void send() {
        for (const auto& part : parts_)
            if (!part->delivered) return;
        const auto sink = sink_.lock();
        if (!sink) return;
        if (sentOnce_ && !modelsChanged_ && ids_ == sentIds_) return;
        sentOnce_ = true;
        modelsChanged_ = false;
        sentIds_ = ids_;
        Models list;
        list.reserve(std::size_t(ids_.size()));
        for (const QString& id : ids_)
            if (const auto model = models_.constFind(id); model != models_.constEnd()) list.push_back(*model);
        sink->add(list);
    }

    std::function<kit::Stream<Models>(const QStringList&)> watch_;
    std::weak_ptr<kit::StreamSink<Models>> sink_;
    QStringList ids_;
    std::set<std::shared_ptr<Part>> parts_;
    QHash<QString, std::shared_ptr<Part>> partOf_;
    QHash<QString, SharedTaskItemModel> models_;
    // What the last send was made of: its ids, and whether a model was added, changed or
    // removed since.
    QStringList sentIds_;
    bool sentOnce_ = false;
    bool modelsChanged_ = false;
};

}  // namespace

kit::Stream<SharedTaskItemModels> watchModelsOfIds(const kit::Stream<QStringList>& ids,
                                                   std::function<kit::Stream<SharedTaskItemModels>(const QStringList&)> watch) {
    using Models = SharedTaskItemModels;
    return kit::Stream<Models>::create(ids.isBroadcast(), [ids, watch](const std::shared_ptr<kit::StreamSink<Models>>& sink) {
        auto state = std::make_shared<IdsModels>(watch, sink);
        std::weak_ptr<IdsModels> weak = state;
        std::weak_ptr<kit::StreamSink<Models>> weakSink = sink;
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

}  // namespace quillane
