/*
 * Puts a packed row cache and change events around a database repository; reads and watches other
 * than the single-row read go straight through. A write runs inside step(): it takes the old row
 * where it needs one, changes the database, updates or drops the cached row, then registers events
 * and owed subtask counts as transaction hooks. On commit the hooks move event lists into an
 * outbox, which a queued call empties into the stream; on rollback they restore the cache and the
 * owed counts. The order matters: old row before the write, rollback snapshot before the cache
 * change.
 */
#include "ui/quillane/business_logic/tasks/repositories/task_repository_with_events.h"

#include "kit/json/json.h"
#include "kit/json/json_parse.h"
#include "ui/quillane/database/zyn_database.h"

#include <QMetaObject>
#include <QSet>

#include <cstring>
#include <iterator>

namespace quillane {

namespace {

// Subtask totals and completed counts are recounted only on a change of these two times, so a
// title edit costs no recount. Any difference counts: moving completedAt from one instant to
// another also asks for one, even if the numbers come out equal.
bool countsMayChange(const Task& before, const Task& after) {
    return before.completedAt != after.completedAt || before.deletedAt != after.deletedAt;
}

}  // namespace

TaskRepositoryWithEvents::TaskRepositoryWithEvents(std::shared_ptr<ZynDatabaseTasksRepository> inner) : inner_(std::move(inner)) {}

namespace {

// The cache never empties and the server reads every task it syncs, so each row is kept packed:
// its fields in declaration order as bytes, texts in UTF-8, instants as their microseconds with
// their UTC or local mark, and the two structured fields (repetition, external source) as the
// MessagePack form of their JSON. It reads back exactly, and packing costs no JSON on the write
// path (most rows have neither structured field).
class Packer {
public:
    explicit Packer(QByteArray& out) : out_(out) {}
    void byte(std::uint8_t b) { out_.append(char(b)); }
    // Copied in the machine's own byte order, which Unpacker::int64 reads back the same way; the
    // packed form is therefore meant for this process's memory, not for a file or another machine.
    void int64(std::int64_t v) {
        char bytes[sizeof v];
        std::memcpy(bytes, &v, sizeof v);
        out_.append(bytes, qsizetype(sizeof v));
    }
    // The length written is that of the UTF-8 bytes, not of the QString: "é" is one unit in the
    // QString but writes a length of 2. The reader steps over the text by this number, so the two
    // must agree.
    void text(const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        int64(utf8.size());
        out_.append(utf8);
    }
    // A presence byte keeps "no text" apart from an empty one: nullopt writes a single 0, an empty
    // string writes 1 and then a length of 0.
    void text(const std::optional<QString>& s) {
        byte(s ? 1 : 0);
        if (s) text(*s);
    }
    void integer(const std::optional<std::int64_t>& v) {
        byte(v ? 1 : 0);
        if (v) int64(*v);
    }
    // Writes 1 for UTC or 2 for local time before the microseconds. 0 is left free for the
    // optional overload's "none", so one reader, Unpacker::instant, serves both overloads.
    void instant(const DateTime& t) {
        if (const auto* utc = std::get_if<zyn::UtcDateTime>(&t)) {
            byte(1);
            int64(utc->microsecondsSinceEpoch());
        } else {
            byte(2);
            int64(std::get<zyn::LocalDateTime>(t).microsecondsSinceEpoch());
        }
    }
    void instant(const std::optional<DateTime>& t) {
        if (t) {
            instant(*t);
        } else {
            byte(0);
        }
    }
    // Three states in one byte: 0 for unset, 1 for false, 2 for true.
    void flag(const std::optional<bool>& b) { byte(!b ? 0 : (*b ? 2 : 1)); }
    void json(const std::optional<kit::Json>& j) {
        byte(j ? 1 : 0);
        if (!j) return;
        const std::vector<std::uint8_t> bytes = kit::Json::to_msgpack(*j);
        int64(qsizetype(bytes.size()));
        out_.append(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }

private:
    QByteArray& out_;
};

class Unpacker {
public:
    // Keeps a bare pointer into the array, which must stay alive and unchanged while it is read.
    // No end position or field names are kept, so the calls have to mirror those of packed() one
    // for one.
    explicit Unpacker(const QByteArray& in) : at_(in.constData()) {}
    std::uint8_t byte() { return std::uint8_t(*at_++); }
    // A number can start at any address, as texts of any length come before it; memcpy reads it
    // without needing alignment.
    std::int64_t int64() {
        std::int64_t v;
        std::memcpy(&v, at_, sizeof v);
        at_ += sizeof v;
        return v;
    }
    QString text() {
        const auto size = qsizetype(int64());
        const QString s = QString::fromUtf8(at_, size);
        at_ += size;
        return s;
    }
    std::optional<QString> optionalText() {
        if (byte() == 0) return std::nullopt;
        return text();
    }
    std::optional<std::int64_t> integer() {
        if (byte() == 0) return std::nullopt;
        return int64();
    }
    std::optional<DateTime> instant() {
        const auto kind = byte();
        if (kind == 0) return std::nullopt;
        const std::int64_t micros = int64();
        if (kind == 1) return DateTime(zyn::UtcDateTime::fromMicrosecondsSinceEpoch(micros));
        return DateTime(zyn::LocalDateTime::fromMicrosecondsSinceEpoch(micros));
    }
    std::optional<bool> flag() {
        const auto b = byte();
        if (b == 0) return std::nullopt;
        return b == 2;
    }
    // The position moves past the bytes before they are parsed, so where the next field starts
    // depends on the stored length alone.
    std::optional<kit::Json> json() {
        if (byte() == 0) return std::nullopt;
        const auto size = std::size_t(int64());
        const auto* begin = reinterpret_cast<const std::uint8_t*>(at_);
        at_ += size;
        return kit::jsonFromMsgpack(begin, begin + size);
    }

private:
    const char* at_;
};

// The order of these calls is the format. A field added, removed or moved here needs the same
// change at the same place in unpacked(), or every later field is read from the wrong bytes.
QByteArray packed(const Task& task) {
    QByteArray bytes;
    // Three bytes is the most UTF-8 needs for one UTF-16 unit, so these three texts fit whatever
    // their script. With ids of 36 units and a title of 20 this reserves 160 + 3 * 92 = 436 bytes.
    // It is only an estimate: longer rows still grow the array, and squeeze() below gives back
    // what is left over.
    bytes.reserve(160 + 3 * (task.id.size() + task.ownerId.size() + task.title.size()));
    Packer p(bytes);
    p.text(task.id);
    p.integer(task.sequenceId);
    p.text(task.ownerId);
    // One byte holds the enumerator, so the values of OwnerType must stay within 0 to 255 to come
    // back unchanged.
    p.byte(std::uint8_t(task.ownerType));
    p.text(task.authorId);
    p.text(task.title);
    p.instant(task.inceptionAt);
    p.instant(task.updatedAt);
    p.instant(task.completedAt);
    // A set date takes 11 bytes: the mark, eight for the year, and one each for month and day. An
    // unset one takes only the mark.
    p.byte(task.dueDate ? 1 : 0);
    if (task.dueDate) {
        p.int64(task.dueDate->year());
        p.byte(std::uint8_t(task.dueDate->month()));
        p.byte(std::uint8_t(task.dueDate->day()));
    }
    // This time is UTC by type, so it is stored as a plain optional number without the UTC or
    // local mark of the other instants.
    p.integer(task.dueDateWithTime ? std::optional(task.dueDateWithTime->microsecondsSinceEpoch()) : std::nullopt);
    p.integer(task.reminderOffsetInMinutes);
    p.json(task.repetition ? std::optional(taskRepetitionToJson(*task.repetition)) : std::nullopt);
    p.instant(task.deletedAt);
    p.instant(task.archivedAt);
    p.text(task.assigneeId);
    p.text(task.externalSourceSourceAppId);
    p.json(task.externalSource ? std::optional(externalSourceToJson(*task.externalSource)) : std::nullopt);
    p.flag(task.isSeen);
    p.flag(task.subscribed);
    p.flag(task.hasCompleteAccessInformation);
    bytes.squeeze();
    return bytes;
}

// Rebuilds the row by reading the fields in the order packed() wrote them; each statement moves
// the shared read position, so none can be reordered.
Task unpacked(const QByteArray& bytes) {
    Unpacker u(bytes);
    Task t;
    t.id = u.text();
    t.sequenceId = u.integer();
    t.ownerId = u.text();
    t.ownerType = OwnerType(u.byte());
    t.authorId = u.text();
    t.title = u.text();
    // These two times are not optional in a Task and were packed with a mark of 1 or 2, never 0,
    // so the optional read back here always holds a value.
    t.inceptionAt = *u.instant();
    t.updatedAt = *u.instant();
    t.completedAt = u.instant();
    if (u.byte() != 0) {
        // Read into named variables because C++ does not fix the order in which call arguments are
        // evaluated; reading them inside the LocalDate call could swap the year's, month's and
        // day's bytes.
        const int year = int(u.int64());
        const int month = u.byte();
        const int day = u.byte();
        t.dueDate = zyn::LocalDate(year, month, day);
    }
    if (const auto micros = u.integer()) t.dueDateWithTime = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(*micros);
    t.reminderOffsetInMinutes = u.integer();
    if (const auto repetition = u.json()) t.repetition = taskRepetitionFromJson(*repetition);
    t.deletedAt = u.instant();
    t.archivedAt = u.instant();
    t.assigneeId = u.optionalText();
    t.externalSourceSourceAppId = u.optionalText();
    if (const auto source = u.json()) t.externalSource = externalSourceFromJson(*source);
    t.isSeen = u.flag();
    t.subscribed = u.flag();
    t.hasCompleteAccessInformation = u.flag();
    return t;
}

}  // namespace

// Hooks hold only a weak pointer to this flag. Clearing it first covers the time while the members
// are being destroyed; once the flag itself is gone, lock() returns null and the hooks stop there.
TaskRepositoryWithEvents::~TaskRepositoryWithEvents() { *alive_ = false; }

// The bodies capture the parameters of the calling coroutine by reference. That holds because each
// caller awaits this step, so its frame, and the parameters in it, outlive the body.
template <class F>
QCoro::Task<> TaskRepositoryWithEvents::step(F body) {
    co_await inner_->database().sql().locked(std::move(body));
}

// Must run before the cache entry changes, as it records the value then present, or that there was
// none. Two changes of one row, A to B to C, leave two hooks holding A and B; running them newest
// first ends at A. The snapshot is cheap, since QByteArray shares its bytes until one copy is
// modified.
void TaskRepositoryWithEvents::rememberForRollback(const QString& id) {
    std::optional<QByteArray> previous;
    if (auto it = cache_.constFind(id); it != cache_.constEnd()) previous = *it;
    std::weak_ptr<bool> alive = alive_;
    inner_->database().sql().addTransactionHook({}, [this, alive, id, previous] {
        const auto live = alive.lock();
        if (!live || !*live) return;
        if (previous) {
            cache_.insert(id, *previous);
        } else {
            cache_.remove(id);
        }
    });
}

// A row found in the database is cached on the way out. An id with no row is not remembered, so
// asking for it again reads the database again.
std::optional<Task> TaskRepositoryWithEvents::cachedRead(const QString& id) {
    if (auto it = cache_.constFind(id); it != cache_.constEnd()) return unpacked(*it);
    auto task = inner_->readTask(id);
    if (task) cachePut(*task);
    return task;
}

void TaskRepositoryWithEvents::cachePut(const Task& task) {
    rememberForRollback(task.id);
    cache_.insert(task.id, packed(task));
}

// An id that is not cached has nothing to restore, so it returns before adding a rollback hook.
void TaskRepositoryWithEvents::cacheErase(const QString& id) {
    if (!cache_.contains(id)) return;
    rememberForRollback(id);
    cache_.remove(id);
}

// A row that is not cached stays out of the cache on both paths; the next cachedRead() loads it
// with the change already in it.
void TaskRepositoryWithEvents::touched(const QString& id, const ZynDatabaseTasksRepository::Touch& touch) {
    if (!touch) return refresh(id);
    // The new row is fully built from the iterator's bytes before cachePut() runs, so the iterator
    // is no longer needed when the insert may move the entries.
    if (auto it = cache_.constFind(id); it != cache_.constEnd()) cachePut(touch->applyTo(unpacked(*it)));
}

void TaskRepositoryWithEvents::refresh(const QString& id) {
    if (!cache_.contains(id)) return;
    if (auto task = inner_->readTask(id)) {
        cachePut(*task);
    } else {
        cacheErase(id);
    }
}

void TaskRepositoryWithEvents::broadcast(TaskRepositoryEvent event) {
    std::vector<TaskRepositoryEvent> events;
    events.push_back(std::move(event));
    broadcastAll(std::move(events));
}

void TaskRepositoryWithEvents::broadcastAll(std::vector<TaskRepositoryEvent> events) {
    if (events.empty()) return;
    std::weak_ptr<bool> alive = alive_;
    auto held = std::make_shared<std::vector<TaskRepositoryEvent>>(std::move(events));
    // The hook holds the list through a shared pointer, so copying the hook does not copy the
    // events. Posting moves that pointer out, and the check for an empty one makes a second run of
    // the same hook post nothing.
    inner_->database().sql().addTransactionHook([this, alive, held]() mutable {
        const auto live = alive.lock();
        if (!live || !*live || !held) return;
        post({std::move(held), nullptr});
    });
}

void TaskRepositoryWithEvents::post(Posted posted) {
    // The list is kept whole: a transaction of many writes commits thousands of events, each
    // large enough that moving them one by one into a queue cost an allocation apiece.
    outbox_.push_back(std::move(posted));
    // One queued call serves every list posted before it runs: three commits in a row leave three
    // lists in the outbox and a single pending call.
    if (std::exchange(deliveryPosted_, true)) return;
    // Queued, so listeners run from the event loop and not inside the commit hook. The call is
    // bound to context_, and Qt drops pending calls when that member is destroyed with this
    // object.
    QMetaObject::invokeMethod(&context_, [this] { deliverPosted(); }, Qt::QueuedConnection);
}

void TaskRepositoryWithEvents::deliverPosted() {
    // The flag and the outbox are reset before any event goes out. A listener that causes another
    // commit then fills a fresh outbox and books a new call, instead of growing the list being
    // walked here.
    deliveryPosted_ = false;
    auto lists = std::exchange(outbox_, {});
    for (auto& posted : lists) {
        if (posted.events) {
            for (auto& event : *posted.events) events_.add(std::move(event));
        } else if (posted.announced) {
            deliverAnnounced(*posted.announced);
        }
        // Each list goes once delivered.
        posted = {};
    }
}

// The events of an announced batch, made one at a time as they are delivered: each row, its
// labels, each subtask link with its parent's row, the parents' counts.
void TaskRepositoryWithEvents::deliverAnnounced(Announced& announced) {
    auto& written = announced.written;
    // A row no link needs later goes into its event as it is.
    for (auto& task : written.tasks) {
        if (announced.parents.contains(task.id)) {
            events_.add(TaskRepositoryEventUpsertTask{task});
        } else {
            events_.add(TaskRepositoryEventUpsertTask{std::move(task)});
        }
    }
    for (auto& [taskId, titles] : written.labels) {
        if (!titles.isEmpty()) events_.add(TaskRepositoryEventAddLabels{taskId, std::move(titles)});
    }
    for (const auto& [parentId, subtaskId] : written.subtaskLinks) {
        // A link whose parent row was not in the batch has no row to send and gives no event. With
        // rows P and A and links (P, A) and (Q, A), only P's link is announced.
        const auto row = announced.rowOf.constFind(parentId);
        if (row != announced.rowOf.constEnd()) events_.add(TaskRepositoryEventAddSubtask{written.tasks[*row], subtaskId});
    }
    for (auto& count : announced.counts) events_.add(std::move(count));
}

void TaskRepositoryWithEvents::updateCountsOfParentsOf(const QStringList& taskIds) { oweCounts(taskIds, true); }

void TaskRepositoryWithEvents::updateSubtaskCounts(const QStringList& parentIds) { oweCounts(parentIds, false); }

void TaskRepositoryWithEvents::oweCounts(const QStringList& ids, bool ofParents) {
    if (ids.isEmpty()) return;
    // The size and generation from before this call are what a rollback returns to. Say a first
    // write owes one entry (mark 0, generation 0 to 1) and a second, in a savepoint, owes two
    // (mark 1, generation 1 to 2). On commit the first hook sees 2 and does nothing, and the
    // second pays all three. If the savepoint rolls back, the list shrinks to one entry, the
    // generation returns to 1 and the first hook pays.
    const std::size_t mark = owedCounts_.size();
    const std::uint64_t before = owedGeneration_;
    for (const auto& id : ids) owedCounts_.push_back({id, ofParents});
    const std::uint64_t mine = ++owedGeneration_;
    std::weak_ptr<bool> alive = alive_;
    // Only the newest hook pays, so the counts follow every other event of the transaction; a
    // rolled-back savepoint takes back what it owed, and the hook before it pays again.
    inner_->database().sql().addTransactionHook(
        [this, alive, mine] {
            const auto live = alive.lock();
            if (live && *live && mine == owedGeneration_) payOwedCounts();
        },
        [this, alive, mark, before] {
            const auto live = alive.lock();
            if (!live || !*live) return;
            owedCounts_.resize(mark);
            owedGeneration_ = before;
        });
}

// Gathers the distinct subtasks first, so their parents come from one query, then walks the debts
// again to list each parent once, in the order owed. If A's parents are P and Q, the debts
// "parents of A" and "P itself" give two count events, not three.
void TaskRepositoryWithEvents::payOwedCounts() {
    // Taking the list out leaves it empty, so debts from the next transaction do not mix with
    // these.
    const auto owed = std::exchange(owedCounts_, {});
    QStringList subtasks;
    QSet<QString> seenSubtasks;
    for (const auto& [id, ofParents] : owed) {
        if (ofParents && !seenSubtasks.contains(id)) {
            seenSubtasks.insert(id);
            subtasks << id;
        }
    }
    QHash<QString, QStringList> parentsOf;
    for (auto& [parent, subtask] : inner_->linksOfSubtasks(subtasks)) parentsOf[subtask] << std::move(parent);
    QStringList parents;
    QSet<QString> seenParents;
    const auto add = [&](const QString& id) {
        if (seenParents.contains(id)) return;
        seenParents.insert(id);
        parents << id;
    };
    for (const auto& [id, ofParents] : owed) {
        if (!ofParents) {
            add(id);
        } else if (const auto it = parentsOf.constFind(id); it != parentsOf.constEnd()) {
            for (const auto& parent : *it) add(parent);
        }
    }
    broadcastAll(subtaskCountEvents(parents));
}

std::vector<TaskRepositoryEvent> TaskRepositoryWithEvents::subtaskCountEvents(const QStringList& parentIds) {
    std::vector<TaskRepositoryEvent> events;
    if (parentIds.isEmpty()) return events;
    const auto counts = inner_->subtaskCounts(parentIds);
    events.reserve(std::size_t(parentIds.size()));
    for (const auto& parent : parentIds) {
        // A parent missing from the result gets a default-constructed count, so every requested
        // parent still has its event, including one whose last subtask has just gone.
        const auto count = counts.value(parent);
        events.push_back(TaskRepositoryEventUpdateSubtaskCount{parent, count.total, count.completed});
    }
    return events;
}

void TaskRepositoryWithEvents::announceWritten(WrittenTasks written) {
    if (written.tasks.empty() && written.labels.empty() && written.subtaskLinks.empty()) return;
    // The batch's events are made as they are delivered, from its rows, not all at once here:
    // a first sync's run of events is larger than its rows.
    auto announced = std::make_shared<Announced>();
    // Only the parents of the written links are looked up by id later; no other row is indexed.
    QSet<QString> linkParents;
    for (const auto& link : written.subtaskLinks) linkParents.insert(link.first);
    for (std::size_t i = 0; i < written.tasks.size(); ++i) {
        // The cached copy is older than the row just written. It is dropped, not replaced, which
        // saves packing a whole batch; the next single-row read loads it afresh.
        cacheErase(written.tasks[i].id);
        // If a task appears twice in the batch, the later index replaces the earlier one, so its
        // links carry the last row written.
        if (linkParents.contains(written.tasks[i].id)) announced->rowOf.insert(written.tasks[i].id, i);
    }
    QStringList parents;
    for (const auto& [parentId, subtaskId] : written.subtaskLinks) {
        // Counts are prepared once per parent, and only for parents whose row is in the batch.
        // Links (P, A), (P, B) and (Q, C) with P but not Q among the rows give one count event,
        // for P.
        if (!announced->rowOf.contains(parentId) || announced->parents.contains(parentId)) continue;
        announced->parents.insert(parentId);
        parents << parentId;
    }
    announced->counts = subtaskCountEvents(parents);
    // Moved last, because the loops above still read it. The indexes in rowOf stay right, as
    // moving a vector keeps its elements in place.
    announced->written = std::move(written);
    std::weak_ptr<bool> alive = alive_;
    inner_->database().sql().addTransactionHook([this, alive, announced]() mutable {
        const auto live = alive.lock();
        if (!live || !*live || !announced) return;
        post({nullptr, std::move(announced)});
    });
}

// Rows.

QCoro::Task<BulkTaskData<Task>> TaskRepositoryWithEvents::getTasksByIds(QStringList ids) { return inner_->getTasksByIds(std::move(ids)); }

// The one public read answered from the cache; the bulk read by ids asks the database each time.
QCoro::Task<std::optional<Task>> TaskRepositoryWithEvents::getTaskById(QString id) { co_return cachedRead(id); }

QCoro::Task<> TaskRepositoryWithEvents::upsertTask(Task task) {
    co_await step([&] {
        // Has to come before the write: on a cache miss it reads the database, and after the write
        // it would return the new row, so no change of counts would be noticed.
        const auto old = cachedRead(task.id);
        inner_->writeTask(task);
        cachePut(task);
        broadcast(TaskRepositoryEventUpsertTask{task});
        if (old && countsMayChange(*old, task)) updateCountsOfParentsOf({task.id});
    });
}

QCoro::Task<> TaskRepositoryWithEvents::updateTask(QString id, TaskRowUpdate update) {
    co_await step([&] {
        const auto old = cachedRead(id);
        inner_->writeUpdate(id, update);
        // With no earlier row there is nothing to apply the update to, so nothing is cached or
        // broadcast. Otherwise the new row is worked out in memory, without a second read.
        if (!old) return;
        const Task updated = update.applyTo(*old);
        broadcast(TaskRepositoryEventUpsertTask{updated});
        cachePut(updated);
        if (countsMayChange(*old, updated)) updateCountsOfParentsOf({id});
    });
}

QCoro::Task<> TaskRepositoryWithEvents::deleteTask(QString id) {
    co_await step([&] {
        // Collected before the row is removed. The counts are then owed by parent id, since
        // looking up the parents through the task at commit would come after its removal.
        const auto parents = inner_->parentIdsOf(id);
        inner_->removeTask(id);
        cacheErase(id);
        broadcast(TaskRepositoryEventDeleteTask{id});
        updateSubtaskCounts(parents);
    });
}

QCoro::Task<> TaskRepositoryWithEvents::changeTaskDeletedAt(QStringList taskIds, std::optional<DateTime> deletedAt) {
    co_await step([&] {
        inner_->writeDeletedAt(taskIds, deletedAt);
        // The rows are dropped rather than rebuilt, and no row event is sent; listeners hear of
        // this change only through the parents' counts.
        for (const auto& id : taskIds) cacheErase(id);
        updateCountsOfParentsOf(taskIds);
    });
}

QCoro::Task<std::vector<EventReference>> TaskRepositoryWithEvents::getAllTasksReferences() { return inner_->getAllTasksReferences(); }

QCoro::Task<std::int64_t> TaskRepositoryWithEvents::countCompletedTasksByUserId(QString userId) {
    return inner_->countCompletedTasksByUserId(std::move(userId));
}

kit::Stream<QStringList> TaskRepositoryWithEvents::watchIdsOfAllTasks() { return inner_->watchIdsOfAllTasks(); }

kit::Stream<QStringList> TaskRepositoryWithEvents::watchIdsOfTasksDueTodayOrOverdue(QString forUserId, zyn::LocalDate today) {
    return inner_->watchIdsOfTasksDueTodayOrOverdue(std::move(forUserId), today);
}

kit::Stream<QStringList> TaskRepositoryWithEvents::watchIdsOfTasksDueTodayOrOverdueByDueTime(QString forUserId, zyn::LocalDate today) {
    return inner_->watchIdsOfTasksDueTodayOrOverdueByDueTime(std::move(forUserId), today);
}

kit::Stream<std::vector<Task>> TaskRepositoryWithEvents::watchNotifiableTasks() { return inner_->watchNotifiableTasks(); }

kit::Stream<TaskRepositoryEvent> TaskRepositoryWithEvents::watchEvents() { return events_.stream(); }

// Subtasks.

QCoro::Task<> TaskRepositoryWithEvents::addSubtask(QString taskId, QString subtaskId, std::optional<std::int64_t> sequenceId,
                                                   DateTime updatedAt) {
    co_await step([&] {
        const auto before = cachedRead(taskId);
        const auto touch = inner_->linkSubtask(taskId, subtaskId, sequenceId, updatedAt);
        // The parent as the link's touch left it, cached whether it was before or not.
        const auto parent = !touch ? inner_->readTask(taskId) : before ? std::optional(touch->applyTo(*before)) : std::nullopt;
        // There is a row if the touch was empty and a fresh read found one, or if the touch was
        // applied to the row read before the link. Without one no link event goes out, as that
        // event carries the parent's row, but the counts are owed all the same.
        if (parent) {
            cachePut(*parent);
            broadcast(TaskRepositoryEventAddSubtask{*parent, subtaskId});
        } else {
            cacheErase(taskId);
        }
        updateSubtaskCounts({taskId});
    });
}

QCoro::Task<> TaskRepositoryWithEvents::removeSubtask(QString taskId, QString subtaskId, std::optional<std::int64_t> sequenceId,
                                                      DateTime updatedAt, bool removeRelationLocally) {
    co_await step([&] {
        // The argument is evaluated first, so the link is gone from the database or marked there
        // before the cached parent is patched.
        touched(taskId, inner_->unlinkSubtask(taskId, subtaskId, sequenceId, updatedAt, removeRelationLocally));
        broadcast(TaskRepositoryEventRemoveSubtask{taskId, subtaskId});
        updateSubtaskCounts({taskId});
    });
}

QCoro::Task<QStringList> TaskRepositoryWithEvents::getTaskSubtaskIds(QString taskId) { return inner_->getTaskSubtaskIds(std::move(taskId)); }

QCoro::Task<QStringList> TaskRepositoryWithEvents::getTaskIdsThatContainSubtask(QString subtaskId) {
    return inner_->getTaskIdsThatContainSubtask(std::move(subtaskId));
}

QCoro::Task<BulkTaskData<std::vector<TaskParentModel>>> TaskRepositoryWithEvents::getParentTasksBySubtaskIds(QStringList subtaskIds) {
    return inner_->getParentTasksBySubtaskIds(std::move(subtaskIds));
}

QCoro::Task<SubtaskMap> TaskRepositoryWithEvents::getSubtaskIdsByDeletedAt(DateTime deletedAt) {
    return inner_->getSubtaskIdsByDeletedAt(std::move(deletedAt));
}

QCoro::Task<SubtaskMap> TaskRepositoryWithEvents::getSubtaskIdsThatHaveNotBeenDeleted() {
    return inner_->getSubtaskIdsThatHaveNotBeenDeleted();
}

QCoro::Task<BulkTaskData<std::int64_t>> TaskRepositoryWithEvents::getTotalSubtaskCountsByParentTaskIds(QStringList parentIds) {
    return inner_->getTotalSubtaskCountsByParentTaskIds(std::move(parentIds));
}

QCoro::Task<BulkTaskData<std::int64_t>> TaskRepositoryWithEvents::getCompletedSubtaskCountsByParentTaskIds(QStringList parentIds) {
    return inner_->getCompletedSubtaskCountsByParentTaskIds(std::move(parentIds));
}

// Labels.

QCoro::Task<> TaskRepositoryWithEvents::addLabels(QStringList labels, QString taskId, ColumnValue<std::int64_t> sequenceId,
                                                  ColumnValue<DateTime> updatedAt) {
    co_await step([&] {
        // Label events carry only the task id and titles, so an uncached row need not be loaded
        // for them, unlike in addSubtask.
        touched(taskId, inner_->linkLabels(labels, taskId, sequenceId, updatedAt));
        broadcast(TaskRepositoryEventAddLabels{taskId, labels});
    });
}

QCoro::Task<> TaskRepositoryWithEvents::removeLabels(QStringList labels, QString taskId, ColumnValue<std::int64_t> sequenceId,
                                                     ColumnValue<DateTime> updatedAt) {
    co_await step([&] {
        touched(taskId, inner_->unlinkLabels(labels, taskId, sequenceId, updatedAt));
        broadcast(TaskRepositoryEventRemoveLabels{taskId, labels});
    });
}

QCoro::Task<> TaskRepositoryWithEvents::clearLabels(QString taskId, ColumnValue<std::int64_t> sequenceId,
                                                    ColumnValue<DateTime> updatedAt) {
    co_await step([&] {
        touched(taskId, inner_->unlinkAllLabels(taskId, sequenceId, updatedAt));
        broadcast(TaskRepositoryEventClearLabels{taskId});
    });
}

QCoro::Task<TitleSet> TaskRepositoryWithEvents::getLabelsForTaskId(QString taskId) { return inner_->getLabelsForTaskId(std::move(taskId)); }

QCoro::Task<BulkTaskData<TitleSet>> TaskRepositoryWithEvents::getLabelsForTaskIds(QStringList taskIds) {
    return inner_->getLabelsForTaskIds(std::move(taskIds));
}

QCoro::Task<TitleSet> TaskRepositoryWithEvents::getAllUsedLabels() { return inner_->getAllUsedLabels(); }

kit::Stream<TitleSet> TaskRepositoryWithEvents::watchAllUsedLabels() { return inner_->watchAllUsedLabels(); }

// Attachments and access.

QCoro::Task<> TaskRepositoryWithEvents::addAttachmentToTask(QString attachmentId, QString taskId, DateTime updatedAt,
                                                            std::optional<std::int64_t> sequenceId) {
    co_await step([&] {
        // Only the cached row is brought up to date; no event is broadcast, and views follow
        // attachments through the database watch.
        touched(taskId, inner_->linkAttachment(attachmentId, taskId, sequenceId, updatedAt));
    });
}

QCoro::Task<> TaskRepositoryWithEvents::removeAttachmentFromTask(QString attachmentId, QString taskId,
                                                                 std::optional<std::int64_t> sequenceId, DateTime updatedAt) {
    co_await step([&] {
        touched(taskId, inner_->unlinkAttachment(attachmentId, taskId, sequenceId, updatedAt));
    });
}

QCoro::Task<QStringList> TaskRepositoryWithEvents::getTaskAttachmentIds(QString taskId) {
    return inner_->getTaskAttachmentIds(std::move(taskId));
}

kit::Stream<std::vector<ZynAttachment>> TaskRepositoryWithEvents::watchAttachmentsByTaskId(QString taskId) {
    return inner_->watchAttachmentsByTaskId(std::move(taskId));
}

QCoro::Task<std::vector<TaskAccess>> TaskRepositoryWithEvents::getAccessList(QString taskId) { return inner_->getAccessList(std::move(taskId)); }

kit::Stream<std::vector<TaskAccess>> TaskRepositoryWithEvents::watchAccessList(QString taskId) {
    return inner_->watchAccessList(std::move(taskId));
}

QCoro::Task<> TaskRepositoryWithEvents::setAccessList(std::vector<TaskAccess> accessList, QString taskId) {
    co_await step([&] {
        inner_->writeAccessList(accessList, taskId);
        // The access flag just changed: views that wait for it read it from the fresh row.
        if (auto task = inner_->readTask(taskId)) {
            cachePut(*task);
            broadcast(TaskRepositoryEventUpsertTask{*task});
        } else {
            // No row means no event, and a cached copy, if there was one, must not outlive it.
            cacheErase(taskId);
        }
    });
}

QCoro::Task<> TaskRepositoryWithEvents::updateAccess(QString taskId, QString accessorId, TaskAccessorType accessorType,
                                                     std::int64_t refCount) {
    // Writes a single accessor and touches neither the cache nor the event stream, unlike
    // setAccessList, which reads the row again and broadcasts it.
    co_await step([&] { inner_->writeAccess(taskId, accessorId, accessorType, refCount); });
}

}  // namespace quillane
