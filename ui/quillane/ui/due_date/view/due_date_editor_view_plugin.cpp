/*
 * Connects due date recognition in the document editor to a popup with one row. When text gets the
 * composing mark, the layer creates a DueDatePopover over it; the popover takes keys at once and,
 * through a queued call, asks the plugin to show the popup. Enter, or selecting the row, goes to
 * accept, and Escape or Backspace to decline, and both act on the document through editor
 * requests. Plugin and popover point at each other, so whichever is destroyed first has to tell
 * the other.
 */
#include "ui/quillane/ui/due_date/view/due_date_editor_view_plugin.h"

#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/view/document_editor_view.h"
#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/due_date/due_date_attributions.h"
#include "ui/quillane/ui/due_date/due_date_localized_repetition.h"
#include "ui/zyn_design/src/widgets/button/key_combination.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"


namespace quillane {

using namespace kit::editor;

namespace {


// Starts with the widget itself and walks up its parents. Returns null outside a document view,
// and the popover is then not opened for keys.
DocumentEditorView* viewAround(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* view = qobject_cast<DocumentEditorView*>(w)) return view;
    return nullptr;
}

}  // namespace

DueDateEditorViewPlugin::DueDateEditorViewPlugin(std::shared_ptr<DueDateEditorPlugin> plugin, HourCycle hourCycle,
                                                 std::function<void(const QString&, const DueDate&)> onDueDateSelected)
    : plugin_(std::move(plugin)), hourCycle_(hourCycle), onDueDateSelected_(std::move(onDueDateSelected)) {
    DueDateEditorViewPlugin* self = this;
    layer_ = std::make_shared<AttributionBoundsLayer>(
        [](const Attribution& a) { return a.id() == QLatin1String(DueDateComposingAttribution::kId); },
        [self](QWidget* parent, const Attribution&) -> QWidget* { return new DueDatePopover(parent, *self); });
    // The listener holds a plain pointer to this object, so the destructor has to remove it before
    // the object is gone.
    listening_ = plugin_->composingDueDateNotifier().addListener([self] { self->updateItems(); });
}

DueDateEditorViewPlugin::~DueDateEditorViewPlugin() {
    // Cuts the link first: a popover that outlives the plugin then skips its calls to it,
    // including the one in its destructor.
    if (current_) current_->owner_ = nullptr;
    plugin_->composingDueDateNotifier().removeListener(listening_);
    popup_.reset();
}

void DueDateEditorViewPlugin::attach(Editor& editor) {
    // Set before the recognition plugin attaches, so that an offer made from then on finds its
    // task item through currentNode. detach goes in the opposite order.
    editor_ = &editor;
    plugin_->attach(editor);
}

void DueDateEditorViewPlugin::detach(Editor& editor) {
    plugin_->detach(editor);
    editor_.clear();
}

void DueDateEditorViewPlugin::beforeKey(DocumentEditorView& view, const KeyEvent& key) {
    // Keys that type text are left out, since they change the words and the recognition would be
    // out of date at once.
    if (!key.isDownOrRepeat() || !plugin_->holdsRecognition() || key.typesText()) return;
    // A modifier on its own does nothing yet (Shift before a capital).
    switch (key.key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock: return;
    default: break;
    }
    // Example: "tomorrow" is typed fast and Enter follows while recognition still waits. Running
    // it now creates the offer, so that Enter can accept it and does not go to the editor as a
    // plain Enter.
    plugin_->runHeldRecognition();
    // The offer's popover stands once the lines are laid out with its mark.
    if (plugin_->composingDueDate()) view.layoutNow();
}

DueDatePopover* DueDateEditorViewPlugin::popover() const { return current_; }

std::optional<QString> DueDateEditorViewPlugin::currentNode() const {
    if (!editor_) return std::nullopt;
    const auto& selection = editor_->composer().selection();
    // With a range selected there is no single caret position, so no task item is chosen. When
    // collapsed, both ends are the same and extent is enough.
    if (!selection || !selection->isCollapsed()) return std::nullopt;
    const NodePtr node = editor_->document().nodeById(selection->extent.nodeId);
    if (!node || !plugin_->trait().isTaskItem(*node)) return std::nullopt;
    return node->id();
}

void DueDateEditorViewPlugin::updateItems() {
    const std::optional<DueDate>& due = plugin_->composingDueDate();
    // The old row stays in the controller when an offer ends. The popup is hidden by the popover's
    // destructor through hideFor, not here.
    if (!due) return;
    if (!currentNode()) {
        // An empty list is the sign that showFor and followFocus use to keep the popup hidden.
        controller_.setItems({});
        return;
    }
    zyn::PopoverItemValue item;
    item.id = QStringLiteral("id");
    item.title = due->repetition ? getLocalizedRepetition(*due, AppLocalizations::current(), hourCycle_ == HourCycle::twentyFour)
                                 : TaskDueFormatter::relativeDueString(due->due);
    item.trailingShortcut = zyn::KeyCombination{Qt::Key_Return};
    controller_.setItems({item});
    controller_.setSelectedItemIndex(0);
}

void DueDateEditorViewPlugin::showFor(DueDatePopover* popover) {
    // Recorded even if nothing can be shown, because followFocus and hideFor compare against it to
    // ignore calls from another popover.
    current_ = popover;
    updateItems();
    if (controller_.items().empty()) return;
    DueDateEditorViewPlugin* self = this;
    SearchResultsPopup::Props props;
    props.controller = &controller_;
    props.anchor = popover;
    props.width = kDueDatePopupMaxWidth;
    props.maxHeight = kDueDatePopupMaxHeight;
    props.leading = [self](const QString&, bool) -> std::optional<zyn::QuillaneIconData> {
        // Read again at each call, so the icon follows the current offer and not the one for which
        // the popup was opened.
        const auto& due = self->plugin_->composingDueDate();
        return due && due->repetition ? zyn::QuillaneIcons::repeat : zyn::QuillaneIcons::calendar;
    };
    props.leadingColor = dueDateIconColor;
    props.onItemSelected = [self](const QString&) { self->accept(); };
    // A press elsewhere leaves the offer as it is.
    props.onTapOutside = [] {};
    // A later popover reuses the popup, but the props must be replaced because they hold the new
    // anchor.
    if (popup_) {
        popup_->setProps(std::move(props));
        popup_->setShown(true);
    } else {
        popup_ = std::make_unique<SearchResultsPopup>(std::move(props));
    }
}

void DueDateEditorViewPlugin::followFocus(DueDatePopover* popover, bool focused) {
    if (!popup_ || current_ != popover) return;
    popup_->setShown(focused && !controller_.items().empty());
}

void DueDateEditorViewPlugin::hideFor(DueDatePopover* popover) {
    // A new popover may already have taken over when the old one is destroyed. Without this check
    // the old one would hide the popup of its successor.
    if (current_ && current_ != popover) return;
    current_.clear();
    // The anchor is going: the popup waits, hidden, for the next one (which brings its own).
    if (popup_) popup_->setShown(false);
}

void DueDateEditorViewPlugin::accept() {
    // Node and due date are copied before the request runs, because removing the words ends the
    // offer and composingDueDate no longer holds it. The callback therefore runs after the text
    // has changed.
    const std::optional<QString> node = currentNode();
    const std::optional<DueDate> due = plugin_->composingDueDate();
    if (!node || !due || !editor_) return;
    const QString id = *node;
    const DueDate chosen = *due;
    QPointer<Editor> editor = editor_;
    executeIfAlive(editor, {std::make_shared<RemoveDueDateComposingTextRequest>(id)});
    if (onDueDateSelected_) onDueDateSelected_(id, chosen);
}

void DueDateEditorViewPlugin::decline() {
    if (editor_) executeIfAlive(editor_, {std::make_shared<CancelDueDateComposingRequest>()});
}

DueDatePopover::DueDatePopover(QWidget* parent, DueDateEditorViewPlugin& owner) : EditorPopover(parent), owner_(&owner) {
    setObjectName(QStringLiteral("DueDatePopover"));
    // The popover lies over the words, so mouse events have to pass through it to reach the text.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Returning true keeps the key from the editor; key releases and other keys go on. Tab is not
    // taken here, unlike in the text field's popover.
    onKey = [this](const KeyEvent& event) {
        if (!event.isDownOrRepeat()) return false;
        switch (event.key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (owner_) owner_->accept();
            return true;
        case Qt::Key_Escape:
        case Qt::Key_Backspace:
            if (owner_) owner_->decline();
            return true;
        default: return false;
        }
    };
    if (DocumentEditorView* view = viewAround(parent)) {
        open(*view);
        connect(view, &DocumentEditorView::editorFocusChanged, this, [this](bool focused) {
            if (owner_) owner_->followFocus(this, focused);
        });
    }
    // Shown once the layer has placed it.
    QPointer<DueDatePopover> self(this);
    // Queued, so it runs after this constructor has returned and the event loop is reached again.
    // The popover or the plugin may be gone by then, hence both checks.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->owner_) self->owner_->showFor(self);
        },
        Qt::QueuedConnection);
}

DueDatePopover::~DueDatePopover() {
    if (owner_) owner_->hideFor(this);
}

}  // namespace quillane

#include "moc_due_date_editor_view_plugin.cpp"
