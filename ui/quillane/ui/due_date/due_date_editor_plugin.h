#pragma once

#include "kit/editor/model/edit_pipeline.h"
#include "kit/editor/model/document_node.h"
#include "ui/quillane/ui/due_date/due_date_match_finder.h"
#include "ui/zyn_utils/change_notifier.h"

#include <functional>
#include <optional>
#include <vector>

namespace kit::editor {
class AttributedText;
class Editor;
}  // namespace kit::editor

namespace quillane {

// How the plugin sees the document's task items; the list editor's own node type plugs in here.
struct TaskItemTrait {
    std::function<bool(const kit::editor::DocumentNode&)> isTaskItem;
    std::function<kit::editor::AttributedText(const kit::editor::DocumentNode&)> title;
    // Whether an "@", "#" or "/" tag is being typed in the title (then nothing is recognised).
    std::function<bool(const kit::editor::AttributedText&)> tagComposing;

    // The toolkit's task node, with no tags composed.
    static TaskItemTrait toolkitTasks();
};

// The document editor's due-date recognition: after every text insertion in a task item's
// title, the expression that ends at the caret (in the 50 characters before it, only spaces
// after it) is marked "due-date-composing" and offered as `composingDueDate`; a caret move or
// typing elsewhere removes every mark. Accepting removes the marked words; declining marks them
// "due-date-cancelled" so that typing on does not offer them again.
class DueDateEditorPlugin {
public:
    static inline const QString contextKey = QStringLiteral("due_date_editor_plugin");

    DueDateEditorPlugin(DueDateMatchFinder finder, TaskItemTrait trait = TaskItemTrait::toolkitTasks());
    ~DueDateEditorPlugin();

    const std::optional<DueDate>& composingDueDate() const { return composingDueDate_; }
    zyn::ChangeNotifier& composingDueDateNotifier() { return notifier_; }
    const TaskItemTrait& trait() const { return trait_; }

    void attach(kit::editor::Editor& editor);
    void detach(kit::editor::Editor& editor);

    const std::vector<kit::editor::EditRequestHandler>& requestHandlers() const { return handlers_; }
    const std::vector<kit::editor::EditReactionPtr>& reactions() const { return reactions_; }

private:
    friend class DueDateCommands;
    void setComposingDueDate(std::optional<DueDate> value);

    DueDateMatchFinder finder_;
    TaskItemTrait trait_;
    std::optional<DueDate> composingDueDate_;
    zyn::ChangeNotifier notifier_;
    std::vector<kit::editor::EditRequestHandler> handlers_;
    std::vector<kit::editor::EditReactionPtr> reactions_;
};

// The plugin's requests.
struct UpdateDueDateComposingRequest : kit::editor::EditRequest {
    explicit UpdateDueDateComposingRequest(QString id) : nodeId(std::move(id)) {}
    QString nodeId;
    QString describe() const override { return QStringLiteral("UpdateDueDateComposingRequest(nodeId: %1)").arg(nodeId); }
};
struct RemoveDueDateComposingTextRequest : kit::editor::EditRequest {
    explicit RemoveDueDateComposingTextRequest(QString id) : nodeId(std::move(id)) {}
    QString nodeId;
    QString describe() const override { return QStringLiteral("RemoveDueDateComposingTextRequest(nodeId: %1)").arg(nodeId); }
};
struct RemoveDueDateComposingAttributionsRequest : kit::editor::EditRequest {
    QString describe() const override { return QStringLiteral("RemoveDueDateComposingAttributionsRequest()"); }
};
struct CancelDueDateComposingRequest : kit::editor::EditRequest {
    QString describe() const override { return QStringLiteral("CancelDueDateComposingRequest()"); }
};

}  // namespace quillane
