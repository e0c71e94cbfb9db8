#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace quillane {

class UndoRedoSideEffect;
using SideEffectPtr = std::shared_ptr<const UndoRedoSideEffect>;

enum class SideEffectKind {
    DeleteTasks,
    UndeleteTasks,
    DeleteAttachments,
    UndeleteAttachments,
    DeleteSublists,
    UndeleteSublists,
    UpdateTaskTitle,
    ConvertTaskToSublist,
    ConvertSublistToTask,
    Composite,
};

// What undoing (or redoing) an edit of a body must do outside the body: tasks, attachments or
// nested lists that the edit created, removed or converted, or a task title it retyped.
// Values: equality compares the fields (id sets by content, composites member by member).
class UndoRedoSideEffect : public std::enable_shared_from_this<UndoRedoSideEffect> {
public:
    virtual ~UndoRedoSideEffect() = default;
    virtual SideEffectKind kind() const = 0;
    // The side effect of the opposite direction.
    virtual SideEffectPtr invert() const = 0;
    // One side effect that does this one, then `other`.
    virtual SideEffectPtr compose(const SideEffectPtr& other) const = 0;
    // The class name, then the fields in braces ("DeleteTasksSideEffect{_taskIdsToDelete: {a}}").
    virtual QString toString() const = 0;
    bool operator==(const UndoRedoSideEffect& other) const { return kind() == other.kind() && sameFields(other); }

protected:
    virtual bool sameFields(const UndoRedoSideEffect& other) const = 0;
    SideEffectPtr self() const { return shared_from_this(); }
};

// A side effect over a set of ids (tasks, attachments or nested lists); the set keeps the order
// in which ids were added.
class IdSetSideEffect final : public UndoRedoSideEffect {
public:
    IdSetSideEffect(SideEffectKind kind, QStringList ids);
    SideEffectKind kind() const override { return kind_; }
    const QStringList& ids() const { return ids_; }
    SideEffectPtr invert() const override;
    SideEffectPtr compose(const SideEffectPtr& other) const override;
    QString toString() const override;

protected:
    bool sameFields(const UndoRedoSideEffect& other) const override;

private:
    SideEffectKind kind_;
    QStringList ids_;
};

class UpdateTaskTitleSideEffect final : public UndoRedoSideEffect {
public:
    // Carrying it out sets the task's title to newTitle.
    UpdateTaskTitleSideEffect(QString taskId, QString oldTitle, QString newTitle);
    SideEffectKind kind() const override { return SideEffectKind::UpdateTaskTitle; }
    const QString& taskId() const { return taskId_; }
    const QString& oldTitle() const { return oldTitle_; }
    const QString& newTitle() const { return newTitle_; }
    SideEffectPtr invert() const override;
    SideEffectPtr compose(const SideEffectPtr& other) const override;
    QString toString() const override;

protected:
    bool sameFields(const UndoRedoSideEffect& other) const override;

private:
    QString taskId_;
    QString oldTitle_;
    QString newTitle_;
};

// Turning a task line into a nested list (ConvertTaskToSublist) or back (ConvertSublistToTask).
class ConversionSideEffect final : public UndoRedoSideEffect {
public:
    ConversionSideEffect(SideEffectKind kind, QString taskId, QString sublistId);
    SideEffectKind kind() const override { return kind_; }
    const QString& taskId() const { return taskId_; }
    const QString& sublistId() const { return sublistId_; }
    SideEffectPtr invert() const override;
    SideEffectPtr compose(const SideEffectPtr& other) const override;
    QString toString() const override;

protected:
    bool sameFields(const UndoRedoSideEffect& other) const override;

private:
    SideEffectKind kind_;
    QString taskId_;
    QString sublistId_;
};

class CompositeSideEffect final : public UndoRedoSideEffect {
public:
    explicit CompositeSideEffect(std::vector<SideEffectPtr> sideEffects);
    SideEffectKind kind() const override { return SideEffectKind::Composite; }
    const std::vector<SideEffectPtr>& sideEffects() const { return sideEffects_; }
    SideEffectPtr invert() const override;
    SideEffectPtr compose(const SideEffectPtr& other) const override;
    QString toString() const override;

protected:
    bool sameFields(const UndoRedoSideEffect& other) const override;

private:
    std::vector<SideEffectPtr> sideEffects_;
};

namespace side_effects {
SideEffectPtr deleteTasks(QStringList ids);
SideEffectPtr undeleteTasks(QStringList ids);
SideEffectPtr deleteAttachments(QStringList ids);
SideEffectPtr undeleteAttachments(QStringList ids);
SideEffectPtr deleteSublists(QStringList ids);
SideEffectPtr undeleteSublists(QStringList ids);
SideEffectPtr updateTaskTitle(QString taskId, QString oldTitle, QString newTitle);
SideEffectPtr convertTaskToSublist(QString taskId, QString sublistId);
SideEffectPtr convertSublistToTask(QString sublistId, QString taskId);
SideEffectPtr composite(std::vector<SideEffectPtr> sideEffects);
}  // namespace side_effects

// The text form of an optional side effect ("null" when there is none).
QString sideEffectText(const SideEffectPtr& sideEffect);
// Both none, or equal values.
bool sameSideEffect(const SideEffectPtr& a, const SideEffectPtr& b);

}  // namespace quillane
