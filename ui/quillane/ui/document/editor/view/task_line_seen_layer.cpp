/*
 * Keeps the time since when unseen, non-draft task lines have been wholly in view, and queues a
 * request marking a line seen once it leaves after a second or more. Each update rebuilds that
 * table from the built lines and compares it with the previous one; the destructor settles what is
 * still in it. Marking runs later on the editor's own event queue, so it works even after the
 * layer is gone.
 */
#include "ui/quillane/ui/document/editor/view/task_line_seen_layer.h"

#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_requests.h"

#include "kit/async/clock.h"
#include "kit/editor/model/document.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/view/document_editor_view.h"

#include <QPointer>
#include <QtGlobal>
#include <QWidget>

#include <map>
#include <typeinfo>

namespace quillane {

namespace {

constexpr std::int64_t kSeenAfterMicros = 1'000'000;

class TaskLineSeenLayer final : public kit::editor::EditorLayer {
public:
    explicit TaskLineSeenLayer(kit::editor::Editor& editor) : editor_(&editor) {}
    ~TaskLineSeenLayer() override {
        // The view goes: every line that was in view long enough is seen.
        const std::int64_t now = kit::currentClock().nowMicros();
        for (const auto& [nodeId, since] : inView_)
            if (now - since >= kSeenAfterMicros) markSeen(nodeId);
    }

    void update(const kit::editor::DocumentEditorView& view, QWidget& host) override {
        if (!editor_) return;
        const std::int64_t now = kit::currentClock().nowMicros();
        const QRect visible = host.visibleRegion().boundingRect();
        std::map<QString, std::int64_t> still;
        for (const QString& nodeId : view.builtNodeIds()) {
            const auto node = editor_->document().nodeById(nodeId);
            if (!node || typeid(*node) != typeid(TaskItemNode)) continue;
            const auto& line = static_cast<const TaskItemNode&>(*node);
            if (line.seen() || line.draft()) continue;
            const auto rect = view.documentLayout().componentRect(nodeId);
            // Partly visible does not count: a line scrolled half out drops from the table, and
            // its second starts over when it is whole again.
            if (!rect || visible.isEmpty() || !QRectF(visible).contains(view.documentToViewport(*rect))) continue;
            const auto was = inView_.find(nodeId);
            // A line already in the table keeps its first time, so repeated updates do not restart
            // its second.
            still[nodeId] = was == inView_.end() ? now : was->second;
        }
        // Lines that left the view after a second in it are seen.
        for (const auto& [nodeId, since] : inView_)
            if (!still.contains(nodeId) && now - since >= kSeenAfterMicros) markSeen(nodeId);
        inView_ = std::move(still);
    }

private:
    // Once the current pass is over: an edit inside the view's layout pass would not be laid out.
    void markSeen(const QString& nodeId) const {
        if (!editor_) return;
        QPointer<kit::editor::Editor> editor = editor_;
        // The editor is the receiver because the layer may be in its destructor; the lambda
        // captures no `this`.
        QMetaObject::invokeMethod(
            editor.data(),
            [editor, nodeId] {
                if (!editor) return;
                const auto node = editor->document().nodeById(nodeId);
                // Between queuing and running, the line may have been deleted, converted or marked
                // already.
                if (!node || typeid(*node) != typeid(TaskItemNode) || static_cast<const TaskItemNode&>(*node).seen()) return;
                // Qt does not support exceptions passing through its event loop, so they end here
                // as a warning.
                try {
                    editor->execute(kit::editor::EditRequests{std::make_shared<MarkTaskAsSeenRequest>(nodeId)});
                } catch (const std::exception& error) {
                    qWarning("Marking a task line seen failed: %s", error.what());
                }
            },
            Qt::QueuedConnection);
    }

    QPointer<kit::editor::Editor> editor_;
    // The unseen lines wholly in view, since when.
    std::map<QString, std::int64_t> inView_;
};

}  // namespace

kit::editor::EditorLayerPtr taskLineSeenLayer(kit::editor::Editor& editor) { return std::make_shared<TaskLineSeenLayer>(editor); }

}  // namespace quillane
