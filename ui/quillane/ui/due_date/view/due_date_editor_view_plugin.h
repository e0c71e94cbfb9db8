#pragma once

#include "kit/editor/view/attribution_bounds_layer.h"
#include "kit/editor/view/document_editor_view.h"
#include "kit/editor/view/editor_plugin.h"
#include "kit/editor/view/editor_popover.h"
#include "ui/quillane/ui/due_date/due_date_editor_plugin.h"
#include "ui/quillane/ui/popovers/search/search_popup_controller.h"
#include "ui/quillane/ui/popovers/search/search_results_popup.h"
#include "ui/quillane/ui/due_date/view/due_date_zyn_text_field_popover.h"
#include "ui/quillane/utils/hour_cycle.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace quillane {

class DueDatePopover;

// The document editor's due-date recognition with its suggestion popover: the plugin of the
// model layer attached to the editor, and a layer that puts a `DueDatePopover` over the text
// marked "due-date-composing" while such text exists. Its popup (one row: the due date in words,
// the calendar or repeat icon, the Enter chip) lives for the view's whole life and shows while a
// popover does. Accepting removes the words and hands the due date to `onDueDateSelected` with
// the task item's node id.
class DueDateEditorViewPlugin final : public kit::editor::EditorPlugin {
public:
    DueDateEditorViewPlugin(std::shared_ptr<DueDateEditorPlugin> plugin, HourCycle hourCycle,
                            std::function<void(const QString& nodeId, const DueDate& dueDate)> onDueDateSelected);
    ~DueDateEditorViewPlugin() override;

    void attach(kit::editor::Editor& editor) override;
    void detach(kit::editor::Editor& editor) override;
    std::vector<kit::editor::EditorLayerPtr> layers() const override { return {layer_}; }
    // A key that types no text (Enter, Escape, Backspace, an arrow, Tab, a shortcut) meets the
    // offer of the keys typed before it: a recognition that waits runs first, and its popover is
    // placed before the key reaches the popovers.
    void beforeKey(kit::editor::DocumentEditorView& view, const kit::editor::KeyEvent& key) override;

    DueDateEditorPlugin& plugin() const { return *plugin_; }
    DueDatePopover* popover() const;
    bool popupShown() const { return popup_ && popup_->isShown(); }
    const SearchPopupController& items() const { return controller_; }

    // The task item holding a collapsed selection, if any.
    std::optional<QString> currentNode() const;
    void accept();
    void decline();

private:
    friend class DueDatePopover;
    void showFor(DueDatePopover* popover);
    void hideFor(DueDatePopover* popover);
    // The popup shows only while its editor has the keyboard: the offer waits, hidden, while
    // the keyboard is elsewhere (the list beside a task's notes), and shows again on its return.
    void followFocus(DueDatePopover* popover, bool focused);
    void updateItems();

    std::shared_ptr<DueDateEditorPlugin> plugin_;
    HourCycle hourCycle_;
    std::function<void(const QString&, const DueDate&)> onDueDateSelected_;
    std::shared_ptr<kit::editor::AttributionBoundsLayer> layer_;
    QPointer<kit::editor::Editor> editor_;
    QPointer<DueDatePopover> current_;
    SearchPopupController controller_;
    std::unique_ptr<SearchResultsPopup> popup_;
    zyn::ChangeNotifier::ListenerId listening_ = 0;
};

// The invisible anchor over the composing words: while it exists the view offers it every key
// first (Enter accepts, Escape and Backspace decline, everything else goes on to the editor).
class DueDatePopover final : public kit::editor::EditorPopover {
    Q_OBJECT
public:
    DueDatePopover(QWidget* parent, DueDateEditorViewPlugin& owner);
    ~DueDatePopover() override;

private:
    friend class DueDateEditorViewPlugin;
    // Cleared when the plugin goes first.
    DueDateEditorViewPlugin* owner_;
};

}  // namespace quillane
