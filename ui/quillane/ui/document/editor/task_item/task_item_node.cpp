/*
 * Builds, copies, compares and prints task lines. A line is changed by making a new one: the copy
 * methods gather the wanted changes and pass them to copyTaskItemNodeWith, which applies them to
 * copies of the fields and text and constructs the result. That method also decides whether
 * updatedAt moves, so a change made around it would miss the stamp. Equality and hash look at the
 * task's shown state and not at the node id, and must be kept in step when a field is added.
 */
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include "ui/quillane/ui/document/editor/block_node_content.h"

#include "kit/async/clock.h"
#include "kit/editor/model/attribution.h"

#include <QHashFunctions>

#include <functional>
#include <typeinfo>

namespace quillane {

namespace {

using kit::editor::AttributedText;
using kit::editor::NodeMetadata;

// Runs in the constructor, so copies pass through it too: metadata taken from another kind of
// block still ends up with the task block type.
NodeMetadata withTaskBlockType(NodeMetadata metadata) {
    metadata.set(kit::editor::kBlockTypeKey, kit::editor::named(kit::editor::AttributionIds::task));
    return metadata;
}

// A missing value prints as null, which keeps it apart from an empty string.
QString printed(const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); }
QString printed(const std::optional<zyn::UtcDateTime>& value) {
    return value ? value->toIso8601String() : QStringLiteral("null");
}
QString printed(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Applies a change of a field that takes part in the stamp: a change to the current value
// counts as not given.
template <class T>
bool applyStamped(const FieldChange<T>& change, std::optional<T>& field) {
    // Both sides are optionals, so clearing is compared like setting: setNone() on a line without
    // an assignee is no change, while on an assigned line it clears the field and returns true.
    if (!change.isGiven() || change.value() == field) return false;
    field = change.value();
    return true;
}

template <class T>
bool applyStamped(const std::optional<T>& change, T& field) {
    if (!change || *change == field) return false;
    field = *change;
    return true;
}

// The unstamped counterpart: it assigns without comparing and reports nothing, so these fields
// cannot move updatedAt.
template <class T>
void apply(const FieldChange<T>& change, std::optional<T>& field) {
    if (change.isGiven()) field = change.value();
}

template <class T>
void apply(const std::optional<T>& change, T& field) {
    if (change) field = *change;
}


}  // namespace

TaskItemNode::TaskItemNode(QString id, TaskItemFields fields, AttributedText text, NodeMetadata metadata)
    : TextNode(std::move(id), std::move(text), withTaskBlockType(std::move(metadata))), fields_(std::move(fields)) {}

// Completion, reminder, author and newMessagesCount are not looked at: a line with no title but
// with completedAt set still counts as empty.
bool TaskItemNode::isEmpty() const {
    return text().isEmpty() && !fields_.hasContent && !fields_.assigneeId && fields_.subtasksCount == 0 &&
           !fields_.dueDate && fields_.labels.isEmpty() && !fields_.externalSourceUrl && !fields_.externalSourceIconUrl;
}

TaskItemNodePtr TaskItemNode::copyTaskItemNodeWith(const TaskItemNodeChanges& changes) const {
    TaskItemFields fields = fields_;
    AttributedText newText = text();
    bool stamped = false;
    // Text equal to the current text is dropped, so writing the same title again leaves updatedAt
    // alone.
    if (changes.text && !(*changes.text == newText)) {
        newText = *changes.text;
        stamped = true;
    }
    // The |= evaluates its right side even when stamped is already true. A short-circuiting ||
    // would skip the remaining fields after the first change and lose their new values.
    stamped |= applyStamped(changes.authorId, fields.authorId);
    stamped |= applyStamped(changes.dueDate, fields.dueDate);
    stamped |= applyStamped(changes.reminderOffset, fields.reminderOffset);
    stamped |= applyStamped(changes.labels, fields.labels);
    stamped |= applyStamped(changes.completedAt, fields.completedAt);
    stamped |= applyStamped(changes.assigneeId, fields.assigneeId);
    stamped |= applyStamped(changes.draft, fields.draft);
    stamped |= applyStamped(changes.seen, fields.seen);

    // A given updatedAt wins over the clock, even with setNone(), which clears it. This lets a
    // caller carry over a task's own time together with changed fields.
    if (changes.updatedAt.isGiven()) {
        fields.updatedAt = changes.updatedAt.value();
    } else if (stamped) {
        fields.updatedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(kit::currentClock().nowMicros());
    }

    // Changes from here on leave updatedAt as it is: newMessagesCount going from 0 to 2 gives a
    // line that differs from the old one but has the same time.
    apply(changes.externalSourceIconUrl, fields.externalSourceIconUrl);
    apply(changes.externalSourceUrl, fields.externalSourceUrl);
    apply(changes.hasContent, fields.hasContent);
    apply(changes.newMessagesCount, fields.newMessagesCount);
    apply(changes.subtasksCount, fields.subtasksCount);
    apply(changes.completedSubtasksCount, fields.completedSubtasksCount);
    apply(changes.isPopoverOpen, fields.isPopoverOpen);

    // The task id has no entry in the changes, so a copy shows the same task even under a new node
    // id.
    return std::make_shared<TaskItemNode>(changes.nodeId.value_or(id()), std::move(fields), std::move(newText),
                                          changes.metadata.value_or(metadata()));
}

// The exact type check makes the cast below valid. isPopoverOpen is left out, so opening the
// popover gives an equal line. updatedAt is compared, so a title changed and then changed back is
// unequal to the first line once the clock has moved on.
bool TaskItemNode::hasEquivalentContent(const kit::editor::DocumentNode& other) const {
    if (typeid(other) != typeid(*this)) return false;
    const auto& o = static_cast<const TaskItemNode&>(other);
    const TaskItemFields& a = fields_;
    const TaskItemFields& b = o.fields_;
    return a.taskId == b.taskId && a.updatedAt == b.updatedAt && a.authorId == b.authorId && text() == o.text() &&
           a.externalSourceIconUrl == b.externalSourceIconUrl && a.externalSourceUrl == b.externalSourceUrl &&
           a.dueDate == b.dueDate && a.reminderOffset == b.reminderOffset && a.labels == b.labels &&
           a.assigneeId == b.assigneeId && a.completedAt == b.completedAt && a.seen == b.seen &&
           a.hasContent == b.hasContent && a.newMessagesCount == b.newMessagesCount &&
           a.subtasksCount == b.subtasksCount && a.completedSubtasksCount == b.completedSubtasksCount &&
           a.draft == b.draft && metadata() == o.metadata();
}

// Metadata is no stamped field, so this copy keeps updatedAt.
kit::editor::NodePtr TaskItemNode::copyWithMetadata(NodeMetadata metadata) const {
    TaskItemNodeChanges changes;
    changes.metadata = std::move(metadata);
    return copyTaskItemNodeWith(changes);
}

// Generic text edits arrive here without knowing about tasks; passing through the task copy keeps
// the other fields and stamps updatedAt when the text differs. Arguments left out keep the current
// values.
kit::editor::TextNodePtr TaskItemNode::copyTextNodeWith(std::optional<QString> id, std::optional<AttributedText> text,
                                                        std::optional<NodeMetadata> metadata) const {
    TaskItemNodeChanges changes;
    changes.nodeId = std::move(id);
    changes.text = std::move(text);
    changes.metadata = std::move(metadata);
    return copyTaskItemNodeWith(changes);
}

QString TaskItemNode::describe() const {
    const TaskItemFields& f = fields_;
    // The title is user text: the printed form, which goes into logs and breadcrumbs, gives its
    // length only.
    return QStringLiteral("TaskItemNode{nodeId: ") + id() + QStringLiteral(", taskId: ") + f.taskId +
           QStringLiteral(", _text: (length %1)").arg(text().length()) + QStringLiteral(", updatedAt: ") +
           printed(f.updatedAt) + QStringLiteral(", authorId: ") + printed(f.authorId) +
           QStringLiteral(", externalSourceIconUrl: ") + printed(f.externalSourceIconUrl) +
           QStringLiteral(", externalSourceUrl: ") + printed(f.externalSourceUrl) +
           QStringLiteral(", dueDate: ") + (f.dueDate ? f.dueDate->toString() : QStringLiteral("null")) +
           QStringLiteral(", reminderOffsetInMinutes: ") +
           (f.reminderOffset ? QString::number(f.reminderOffset->inMinutes()) : QStringLiteral("null")) +
           QStringLiteral(", newMessagesCount: ") + QString::number(f.newMessagesCount) +
           QStringLiteral(", completedSubtasksCount: ") + QString::number(f.completedSubtasksCount) +
           QStringLiteral(", subtasksCount: ") + QString::number(f.subtasksCount) + QStringLiteral(", labels: [") +
           f.labels.join(QStringLiteral(", ")) + QStringLiteral("], assigneeId: ") + printed(f.assigneeId) +
           QStringLiteral(", isPopoverOpen: ") + printed(f.isPopoverOpen) + QStringLiteral(", seen: ") +
           printed(f.seen) + QStringLiteral(", completedAt: ") + printed(f.completedAt) +
           QStringLiteral(", hasContent: ") + printed(f.hasContent) + QStringLiteral(", draft: ") + printed(f.draft) +
           QStringLiteral("}");
}

// Uses only fields that hasEquivalentContent compares, so equal lines hash alike. Adding
// isPopoverOpen or the node id would break that. Compared fields missing here, such as labels or
// dueDate, only cost collisions.
std::size_t TaskItemNode::hash() const {
    const TaskItemFields& f = fields_;
    std::size_t seed = qHash(f.taskId);
    combineHash(seed, qHash(text().text()));
    combineHash(seed, f.assigneeId ? qHash(*f.assigneeId) : 0);
    combineHash(seed, f.completedAt ? std::hash<zyn::UtcDateTime>()(*f.completedAt) : 0);
    combineHash(seed, f.updatedAt ? std::hash<zyn::UtcDateTime>()(*f.updatedAt) : 0);
    // Each flag gets its own bit: seen and hasContent without draft give 1 + 4 = 5.
    combineHash(seed, std::size_t(f.seen) | std::size_t(f.draft) << 1 | std::size_t(f.hasContent) << 2);
    // The factor keeps the two counts apart: 3 subtasks with 1 completed give 94, 2 with 2 give
    // 64, where a plain sum would be 4 for both.
    combineHash(seed, std::size_t(f.subtasksCount) * 31 + std::size_t(f.completedSubtasksCount));
    combineHash(seed, std::size_t(f.newMessagesCount));
    return seed;
}

}  // namespace quillane
