#pragma once

#include "kit/editor/model/edit_pipeline.h"
#include "kit/editor/model/document_node.h"
#include "ui/quillane/ui/due_date/due_date_match_finder.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QPointer>

#include <functional>
#include <memory>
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
//
// The recognition after a key may wait for the frame that shows the key (`holdRecognitionUntil`):
// keys typed until it runs are recognised once, after the last of them, and anything else asked
// of the editor (Enter, a caret move or click, Tab, a deletion, a popover's change) runs the
// waiting recognition first, so that it meets the marks and the offer as they would stand had
// the recognition run at the key.
class DueDateEditorPlugin {
public:
    static inline const QString contextKey = QStringLiteral("due_date_editor_plugin");

    DueDateEditorPlugin(DueDateMatchFinder finder, TaskItemTrait trait = TaskItemTrait::toolkitTasks());
    ~DueDateEditorPlugin();

    const std::optional<DueDate>& composingDueDate() const { return composingDueDate_; }
    zyn::ChangeNotifier& composingDueDateNotifier() { return notifier_; }
    const TaskItemTrait& trait() const { return trait_; }

    // Holds each key's recognition back: `later` is given the recognition and runs it once the
    // frame that shows the key is painted (or at once). Unset (the default), it runs at the key.
    void holdRecognitionUntil(std::function<void(std::function<void()>)> later);
    bool holdsRecognition() const { return held_.has_value(); }
    // Runs a recognition that waits, now: before a key that types no text, when the keyboard
    // leaves the editor, before what reads the marks. Outside the editor's transactions.
    void runHeldRecognition();
    // The same for the plugin attached to `editor`, if any.
    static void runHeldRecognition(kit::editor::Editor& editor);

    void attach(kit::editor::Editor& editor);
    void detach(kit::editor::Editor& editor);

    const std::vector<kit::editor::EditRequestHandler>& requestHandlers() const { return handlers_; }
    const std::vector<kit::editor::EditReactionPtr>& reactions() const { return reactions_; }

private:
    friend class DueDateCommands;
    void setComposingDueDate(std::optional<DueDate> value);
    void scheduleHeldRecognition();

    // A key's recognition that waits: the task line typed into, and whether a tag was being
    // typed in it at the key (its recognition then changes no mark).
    struct HeldRecognition {
        QString nodeId;
        bool tagComposing = false;
    };

    DueDateMatchFinder finder_;
    TaskItemTrait trait_;
    std::optional<DueDate> composingDueDate_;
    zyn::ChangeNotifier notifier_;
    std::vector<kit::editor::EditRequestHandler> handlers_;
    std::vector<kit::editor::EditReactionPtr> reactions_;
    std::function<void(std::function<void()>)> later_;
    std::optional<HeldRecognition> held_;
    bool scheduled_ = false;
    QPointer<kit::editor::Editor> editor_;
    // Lets a scheduled recognition that runs after the plugin is gone do nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The plugin's requests.
struct UpdateDueDateComposingRequest : kit::editor::EditRequest {
    explicit UpdateDueDateComposingRequest(QString id, std::optional<bool> tagComposing = std::nullopt)
        : nodeId(std::move(id)), tagComposingAtKey(tagComposing) {}
    QString nodeId;
    // Whether a tag was being typed in the title at the key, for a recognition that waited;
    // none: as the title stands now.
    std::optional<bool> tagComposingAtKey;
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
