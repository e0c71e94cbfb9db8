/*
 * Builds, combines, inverts, prints and compares the values that describe what an undo step
 * changes outside a body. The factories in side_effects create them as shared pointers; invert and
 * compose then return new or already shared values and leave their own members as they were. The
 * id-set, title and conversion classes try to fold the next effect into themselves and otherwise
 * fall back to a composite, whose own compose appends without folding. The kind decides the target
 * of each static_cast, so it has to be known before the cast. Values must be owned by a
 * shared_ptr, because compose can hand out self().
 */
#include "ui/quillane/business_logic/document/undo_redo/undo_redo_side_effect.h"

#include <QSet>

namespace quillane {

namespace {

struct IdSetNames {
    const char* className;
    const char* fieldName;
};

// Another kind than the six id-set kinds gets empty names, and toString then prints text such as
// {: {a}}.
IdSetNames namesOf(SideEffectKind kind) {
    switch (kind) {
        case SideEffectKind::DeleteTasks: return {"DeleteTasksSideEffect", "_taskIdsToDelete"};
        case SideEffectKind::UndeleteTasks: return {"UndeleteTasksSideEffect", "_deletedTaskIds"};
        case SideEffectKind::DeleteAttachments: return {"DeleteAttachmentsSideEffect", "_attachmentIdsToDelete"};
        case SideEffectKind::UndeleteAttachments: return {"UndeleteAttachmentsSideEffect", "_deletedAttachmentIds"};
        case SideEffectKind::DeleteSublists: return {"DeleteSublistsSideEffect", "_sublistIdsToDelete"};
        case SideEffectKind::UndeleteSublists: return {"UndeleteSublistsSideEffect", "_deletedSublistIds"};
        default: return {"", ""};
    }
}

// The pairs are symmetric, so inverting twice gives the first kind again, and a new pair needs a
// case in each direction. UpdateTaskTitle and Composite fall to the default, but their classes
// have their own invert and do not call this.
SideEffectKind oppositeOf(SideEffectKind kind) {
    switch (kind) {
        case SideEffectKind::DeleteTasks: return SideEffectKind::UndeleteTasks;
        case SideEffectKind::UndeleteTasks: return SideEffectKind::DeleteTasks;
        case SideEffectKind::DeleteAttachments: return SideEffectKind::UndeleteAttachments;
        case SideEffectKind::UndeleteAttachments: return SideEffectKind::DeleteAttachments;
        case SideEffectKind::DeleteSublists: return SideEffectKind::UndeleteSublists;
        case SideEffectKind::UndeleteSublists: return SideEffectKind::DeleteSublists;
        case SideEffectKind::ConvertTaskToSublist: return SideEffectKind::ConvertSublistToTask;
        case SideEffectKind::ConvertSublistToTask: return SideEffectKind::ConvertTaskToSublist;
        default: return kind;
    }
}

QString setText(const QStringList& ids) { return QLatin1Char('{') + ids.join(QStringLiteral(", ")) + QLatin1Char('}'); }

// The fallback of compose when two effects cannot become one; the order of the arguments is the
// order in which they are carried out. A composite passed as second stays nested, as flattening
// happens only in CompositeSideEffect::compose.
SideEffectPtr pair(SideEffectPtr first, SideEffectPtr second) {
    return std::make_shared<CompositeSideEffect>(std::vector<SideEffectPtr>{std::move(first), std::move(second)});
}

}  // namespace

// Repeated ids are dropped and the first place of each is kept: a, b, a becomes a, b. compose
// relies on this when it joins two lists. contains scans the list, so the cost grows with the
// square of the number of distinct ids.
IdSetSideEffect::IdSetSideEffect(SideEffectKind kind, QStringList ids) : kind_(kind) {
    for (auto& id : ids) {
        if (!ids_.contains(id)) ids_.push_back(std::move(id));
    }
}

SideEffectPtr IdSetSideEffect::invert() const { return std::make_shared<IdSetSideEffect>(oppositeOf(kind_), ids_); }

// Sets of one kind merge: {a, b} then {b, c} gives {a, b, c}. Opposite kinds do not cancel out:
// deleting a and then undeleting a stays a composite of two steps. As in the other compose
// methods, other must not be null.
SideEffectPtr IdSetSideEffect::compose(const SideEffectPtr& other) const {
    if (other->kind() != kind_) return pair(self(), other);
    QStringList merged = ids_;
    merged.append(static_cast<const IdSetSideEffect&>(*other).ids_);
    return std::make_shared<IdSetSideEffect>(kind_, merged);
}

QString IdSetSideEffect::toString() const {
    const auto names = namesOf(kind_);
    return QString::fromLatin1(names.className) + QLatin1Char('{') + QString::fromLatin1(names.fieldName) + QStringLiteral(": ") +
           setText(ids_) + QLatin1Char('}');
}

// Order does not count here: a, b equals b, a, although toString prints them differently. The cast
// holds because operator== compares the kinds before it calls this.
bool IdSetSideEffect::sameFields(const UndoRedoSideEffect& other) const {
    const auto& ids = static_cast<const IdSetSideEffect&>(other).ids_;
    return QSet<QString>(ids_.begin(), ids_.end()) == QSet<QString>(ids.begin(), ids.end());
}

UpdateTaskTitleSideEffect::UpdateTaskTitleSideEffect(QString taskId, QString oldTitle, QString newTitle)
    : taskId_(std::move(taskId)), oldTitle_(std::move(oldTitle)), newTitle_(std::move(newTitle)) {}

SideEffectPtr UpdateTaskTitleSideEffect::invert() const { return std::make_shared<UpdateTaskTitleSideEffect>(taskId_, newTitle_, oldTitle_); }

SideEffectPtr UpdateTaskTitleSideEffect::compose(const SideEffectPtr& other) const {
    if (other->kind() == SideEffectKind::UpdateTaskTitle) {
        const auto& next = static_cast<const UpdateTaskTitleSideEffect&>(*other);
        // Two retypings of one task become one that spans both: A to B, then B to C, gives A to C.
        // next.oldTitle_ is not looked at. Titles of different tasks stay separate steps.
        if (next.taskId_ == taskId_) return std::make_shared<UpdateTaskTitleSideEffect>(taskId_, oldTitle_, next.newTitle_);
    }
    return pair(self(), other);
}

QString UpdateTaskTitleSideEffect::toString() const {
    // One arg call with all three values replaces the markers in a single pass, so a title that
    // itself contains %1 is printed as typed. Chained calls would substitute into it.
    return QStringLiteral("UpdateTaskTitleSideEffect{taskId: %1, oldTitle: %2, newTitle: %3}").arg(taskId_, oldTitle_, newTitle_);
}

bool UpdateTaskTitleSideEffect::sameFields(const UndoRedoSideEffect& other) const {
    const auto& o = static_cast<const UpdateTaskTitleSideEffect&>(other);
    return taskId_ == o.taskId_ && oldTitle_ == o.oldTitle_ && newTitle_ == o.newTitle_;
}

// The task id comes first and the sublist id second for both directions; the kind alone tells
// which of them is the source. That is why invert changes the kind and leaves the ids in place.
ConversionSideEffect::ConversionSideEffect(SideEffectKind kind, QString taskId, QString sublistId)
    : kind_(kind), taskId_(std::move(taskId)), sublistId_(std::move(sublistId)) {}

SideEffectPtr ConversionSideEffect::invert() const { return std::make_shared<ConversionSideEffect>(oppositeOf(kind_), taskId_, sublistId_); }

SideEffectPtr ConversionSideEffect::compose(const SideEffectPtr& other) const {
    const bool toSublist = kind_ == SideEffectKind::ConvertTaskToSublist;
    if (other->kind() == kind_) {
        const auto& next = static_cast<const ConversionSideEffect&>(*other);
        // The source id tells whether it is the same line: the task on the way to a list, the
        // sublist on the way back. The later conversion then replaces this one, so t1 to s1
        // followed by t1 to s2 leaves t1 to s2.
        if (toSublist ? next.taskId_ == taskId_ : next.sublistId_ == sublistId_) return other;
    }
    // A conversion already brings the converted line's counterpart back or removes it: the
    // sublist or task of the conversion leaves the set, the other lines of the same edit keep
    // their step.
    const auto absorbed = toSublist ? std::pair{SideEffectKind::UndeleteSublists, SideEffectKind::DeleteTasks}
                                    : std::pair{SideEffectKind::DeleteSublists, SideEffectKind::UndeleteTasks};
    if (other->kind() == absorbed.first || other->kind() == absorbed.second) {
        const bool ofSublists = other->kind() == SideEffectKind::UndeleteSublists || other->kind() == SideEffectKind::DeleteSublists;
        QStringList rest = static_cast<const IdSetSideEffect&>(*other).ids();
        // For the conversion of task t1 to sublist s1, a following DeleteTasks {t1, t2} is cut to
        // {t2}, and UndeleteSublists {s1} is cut to nothing, which leaves the conversion alone. A
        // set without the converted id goes on whole as the second step.
        rest.removeAll(ofSublists ? sublistId_ : taskId_);
        if (rest.isEmpty()) return self();
        return pair(self(), std::make_shared<IdSetSideEffect>(other->kind(), std::move(rest)));
    }
    return pair(self(), other);
}

QString ConversionSideEffect::toString() const {
    if (kind_ == SideEffectKind::ConvertTaskToSublist) {
        return QStringLiteral("ConvertTaskToSublistSideEffect{taskId: %1, sublistId: %2}").arg(taskId_, sublistId_);
    }
    return QStringLiteral("ConvertSublistToTaskSideEffect{sublistId: %1, taskId: %2}").arg(sublistId_, taskId_);
}

bool ConversionSideEffect::sameFields(const UndoRedoSideEffect& other) const {
    const auto& o = static_cast<const ConversionSideEffect&>(other);
    return taskId_ == o.taskId_ && sublistId_ == o.sublistId_;
}

// No member may be null, as invert, toString and sameFields dereference each one. An empty list is
// accepted.
CompositeSideEffect::CompositeSideEffect(std::vector<SideEffectPtr> sideEffects) : sideEffects_(std::move(sideEffects)) {}

SideEffectPtr CompositeSideEffect::invert() const {
    std::vector<SideEffectPtr> inverted;
    inverted.reserve(sideEffects_.size());
    for (const auto& member : sideEffects_) inverted.push_back(member->invert());
    return std::make_shared<CompositeSideEffect>(std::move(inverted));
}

SideEffectPtr CompositeSideEffect::compose(const SideEffectPtr& other) const {
    // Works on a copy of the member list, since this value is const and may be shared by other
    // holders; the members themselves are shared, not copied.
    auto members = sideEffects_;
    if (other->kind() == SideEffectKind::Composite) {
        const auto& more = static_cast<const CompositeSideEffect&>(*other).sideEffects_;
        // Appending the members instead of the composite keeps the list flat by one level.
        // Neighbours of the same kind are not merged here, so DeleteTasks {a} and DeleteTasks {b}
        // remain two members.
        members.insert(members.end(), more.begin(), more.end());
    } else {
        members.push_back(other);
    }
    return std::make_shared<CompositeSideEffect>(std::move(members));
}

QString CompositeSideEffect::toString() const {
    QStringList texts;
    for (const auto& member : sideEffects_) texts.push_back(member->toString());
    return QStringLiteral("CompositeSideEffect{_sideEffects: [") + texts.join(QStringLiteral(", ")) + QStringLiteral("]}");
}

// Members are compared by position, so the same effects in another order are not equal. Each pair
// goes through operator==, which checks the kinds first and descends into nested composites.
bool CompositeSideEffect::sameFields(const UndoRedoSideEffect& other) const {
    const auto& members = static_cast<const CompositeSideEffect&>(other).sideEffects_;
    if (members.size() != sideEffects_.size()) return false;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (!(*members[i] == *sideEffects_[i])) return false;
    }
    return true;
}

namespace side_effects {
SideEffectPtr deleteTasks(QStringList ids) { return std::make_shared<IdSetSideEffect>(SideEffectKind::DeleteTasks, std::move(ids)); }
SideEffectPtr undeleteTasks(QStringList ids) { return std::make_shared<IdSetSideEffect>(SideEffectKind::UndeleteTasks, std::move(ids)); }
SideEffectPtr deleteAttachments(QStringList ids) {
    return std::make_shared<IdSetSideEffect>(SideEffectKind::DeleteAttachments, std::move(ids));
}
SideEffectPtr undeleteAttachments(QStringList ids) {
    return std::make_shared<IdSetSideEffect>(SideEffectKind::UndeleteAttachments, std::move(ids));
}
SideEffectPtr deleteSublists(QStringList ids) { return std::make_shared<IdSetSideEffect>(SideEffectKind::DeleteSublists, std::move(ids)); }
SideEffectPtr undeleteSublists(QStringList ids) {
    return std::make_shared<IdSetSideEffect>(SideEffectKind::UndeleteSublists, std::move(ids));
}
SideEffectPtr updateTaskTitle(QString taskId, QString oldTitle, QString newTitle) {
    return std::make_shared<UpdateTaskTitleSideEffect>(std::move(taskId), std::move(oldTitle), std::move(newTitle));
}
SideEffectPtr convertTaskToSublist(QString taskId, QString sublistId) {
    return std::make_shared<ConversionSideEffect>(SideEffectKind::ConvertTaskToSublist, std::move(taskId), std::move(sublistId));
}
// The parameters come in the order sublist, task, but the constructor takes the task first. Both
// are QString, so a swapped call would still compile.
SideEffectPtr convertSublistToTask(QString sublistId, QString taskId) {
    return std::make_shared<ConversionSideEffect>(SideEffectKind::ConvertSublistToTask, std::move(taskId), std::move(sublistId));
}
SideEffectPtr composite(std::vector<SideEffectPtr> sideEffects) { return std::make_shared<CompositeSideEffect>(std::move(sideEffects)); }
}  // namespace side_effects

QString sideEffectText(const SideEffectPtr& sideEffect) { return sideEffect ? sideEffect->toString() : QStringLiteral("null"); }

bool sameSideEffect(const SideEffectPtr& a, const SideEffectPtr& b) {
    // With one side null, the two are equal only if the other is null too; past this line both can
    // be dereferenced.
    if (!a || !b) return !a && !b;
    return *a == *b;
}

}  // namespace quillane
