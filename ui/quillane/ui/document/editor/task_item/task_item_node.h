#pragma once

#include "ui/quillane/business_logic/tasks/models/reminder_offset.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/zyn_utils/utc_date_time.h"

#include "kit/editor/model/text_node.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

namespace quillane {

// One field of a copy of a task line: left unchanged, set to a value, or (for the fields that
// may be empty) set to none. Keeping "unchanged" apart from "none" is what lets a copy clear an
// assignee or a due date.
template <class T>
class FieldChange {
public:
    FieldChange() = default;
    static FieldChange set(T value) { return FieldChange(std::optional<T>(std::move(value))); }
    static FieldChange setNone() { return FieldChange(std::optional<T>()); }

    bool isGiven() const { return given_; }
    // The new value (none when set to none); only meaningful when given.
    const std::optional<T>& value() const { return value_; }

private:
    explicit FieldChange(std::optional<T> value) : given_(true), value_(std::move(value)) {}

    bool given_ = false;
    std::optional<T> value_;
};

class TaskItemNode;
using TaskItemNodePtr = std::shared_ptr<const TaskItemNode>;

// The fields of a task line other than its node id, text and metadata.
struct TaskItemFields {
    QString taskId;
    std::optional<QString> authorId;
    std::optional<QString> externalSourceIconUrl;
    std::optional<QString> externalSourceUrl;
    std::optional<DueDate> dueDate;
    std::optional<ReminderOffset> reminderOffset;
    int newMessagesCount = 0;
    int completedSubtasksCount = 0;
    int subtasksCount = 0;
    QStringList labels;
    std::optional<QString> assigneeId;
    bool isPopoverOpen = false;
    bool seen = true;
    std::optional<zyn::UtcDateTime> completedAt;
    bool hasContent = false;
    bool draft = false;
    std::optional<zyn::UtcDateTime> updatedAt;
};

// What a copy of a task line changes; every field not given stays as it is.
struct TaskItemNodeChanges {
    std::optional<QString> nodeId;
    std::optional<kit::editor::AttributedText> text;
    FieldChange<QString> authorId;
    FieldChange<QString> externalSourceIconUrl;
    FieldChange<QString> externalSourceUrl;
    FieldChange<DueDate> dueDate;
    FieldChange<ReminderOffset> reminderOffset;
    std::optional<QStringList> labels;
    FieldChange<QString> assigneeId;
    FieldChange<zyn::UtcDateTime> completedAt;
    std::optional<bool> seen;
    std::optional<bool> hasContent;
    std::optional<int> newMessagesCount;
    std::optional<int> subtasksCount;
    std::optional<int> completedSubtasksCount;
    std::optional<bool> draft;
    std::optional<bool> isPopoverOpen;
    std::optional<kit::editor::NodeMetadata> metadata;
    FieldChange<zyn::UtcDateTime> updatedAt;
};

// A line of the editor that shows a task: its title is the node's text, the rest of the task's
// state it shows rides along in the fields. Two lines showing the same task the same way are
// equal whatever their node ids.
class TaskItemNode : public kit::editor::TextNode {
public:
    TaskItemNode(QString id, TaskItemFields fields, kit::editor::AttributedText text = {},
                 kit::editor::NodeMetadata metadata = {});

    const QString& taskId() const { return fields_.taskId; }
    const TaskItemFields& fields() const { return fields_; }
    const std::optional<QString>& authorId() const { return fields_.authorId; }
    const std::optional<QString>& externalSourceIconUrl() const { return fields_.externalSourceIconUrl; }
    const std::optional<QString>& externalSourceUrl() const { return fields_.externalSourceUrl; }
    const std::optional<DueDate>& dueDate() const { return fields_.dueDate; }
    const std::optional<ReminderOffset>& reminderOffset() const { return fields_.reminderOffset; }
    int newMessagesCount() const { return fields_.newMessagesCount; }
    int completedSubtasksCount() const { return fields_.completedSubtasksCount; }
    int subtasksCount() const { return fields_.subtasksCount; }
    const QStringList& labels() const { return fields_.labels; }
    const std::optional<QString>& assigneeId() const { return fields_.assigneeId; }
    bool isPopoverOpen() const { return fields_.isPopoverOpen; }
    bool seen() const { return fields_.seen; }
    const std::optional<zyn::UtcDateTime>& completedAt() const { return fields_.completedAt; }
    bool isCompleted() const { return fields_.completedAt.has_value(); }
    bool hasContent() const { return fields_.hasContent; }
    bool draft() const { return fields_.draft; }
    const std::optional<zyn::UtcDateTime>& updatedAt() const { return fields_.updatedAt; }

    // No title and nothing that would be lost with the line: no notes, assignee, subtasks, due
    // date, labels or external source.
    bool isEmpty() const;

    // A copy with the changes applied. A change of a user-visible field (title, author, due
    // date, reminder, labels, completion, assignee, draft, seen) to a new value stamps
    // updatedAt with the current time of the context's clock, unless updatedAt is given.
    TaskItemNodePtr copyTaskItemNodeWith(const TaskItemNodeChanges& changes) const;

    bool hasEquivalentContent(const kit::editor::DocumentNode& other) const override;
    kit::editor::NodePtr copyWithMetadata(kit::editor::NodeMetadata metadata) const override;
    kit::editor::TextNodePtr copyTextNodeWith(std::optional<QString> id = {},
                                              std::optional<kit::editor::AttributedText> text = {},
                                              std::optional<kit::editor::NodeMetadata> metadata = {}) const override;
    QString typeName() const override { return QStringLiteral("TaskItemNode"); }
    QString describe() const override;
    // Agrees with hasEquivalentContent.
    std::size_t hash() const;

    bool operator==(const TaskItemNode& other) const { return hasEquivalentContent(other); }

private:
    TaskItemFields fields_;
};

}  // namespace quillane
