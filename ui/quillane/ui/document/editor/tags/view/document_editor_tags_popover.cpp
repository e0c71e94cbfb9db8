/*
 * Shows the menu of candidates for the tag being typed and turns keys and clicks into a submitted
 * or cancelled tag. The plug-in's listener calls update(), which rebuilds the items, the popup's
 * props and the highlight; the kind of delegate behind the tag's rule decides what is listed. Keys
 * come in through handleKey(), where the tutorial gets the first say, and end in submit() or
 * cancel(), which act on the plug-in's current tag. The controller holds the highlight between
 * updates, and editor_ is a guarded pointer that is tested before use.
 */
#include "ui/quillane/ui/document/editor/tags/view/document_editor_tags_popover.h"

#include "kit/editor/model/editor.h"
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/design_system/components/avatar/user_stub.h"
#include "kit/editor/model/mutable_document.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_display.h"
#include "ui/quillane/ui/document/editor/tags/document_editor_tag_delegates.h"
#include "ui/quillane/ui/document/editor/tags/tag_search.h"
#include "ui/quillane/ui/tutorial/coachmark_conductor.h"
#include "ui/quillane/ui/tutorial/coachmark_target.h"
#include "ui/quillane/ui/tutorial/tutorial_coachmarks.h"
#include "ui/zyn_design/src/widgets/coachmark/coachmark.h"
#include "ui/quillane/ui/popovers/search/search_results_popup.h"

#include <QHash>
#include <QKeyEvent>
#include <QWidget>

#include <memory>

namespace quillane {

using namespace kit::editor;

namespace {

constexpr double kAvatarSize = 20;

}  // namespace

// popup_ has to exist before the listener is added and before update() runs, as update() goes
// straight to it. The closing update() picks up a tag that was already being typed when the
// popover was made.
DocumentEditorTagsPopover::DocumentEditorTagsPopover(Props props, QObject* parent)
    : QObject(parent), props_(props), editor_(props.editor) {
    popup_ = std::make_unique<SearchResultsPopup>(basePopupProps());
    popup_->setShown(false);
    if (props_.plugin) tagSubscription_ = props_.plugin->addComposingTagListener([this] { update(); });
    update();
}

DocumentEditorTagsPopover::~DocumentEditorTagsPopover() {
    // If a target is gone already, its QPointer is null and delete does nothing.
    delete selectTarget_.data();
    delete commitTarget_.data();
}

SearchResultsPopup::Props DocumentEditorTagsPopover::basePopupProps() {
    SearchResultsPopup::Props popup;
    popup.controller = &controller_;
    popup.anchor = props_.anchor;
    popup.width = 360;
    popup.maxHeight = 200;
    popup.onItemSelected = [this](const QString& id) {
        // The tutorial moves on first: submitting ends the tag, and with it go the targets that
        // refusesTypedText() looks for.
        tutorialBeforeClick();
        submit(id);
    };
    popup.onTapOutside = [] {};  // a tap elsewhere leaves the tag as it is
    return popup;
}

bool DocumentEditorTagsPopover::isShown() const { return popup_->isShown(); }

void DocumentEditorTagsPopover::update() {
    // The conditional makes a temporary, kept alive by the reference, so tag is a snapshot that
    // later calls into the plug-in cannot change.
    const auto& tag = props_.plugin ? props_.plugin->composingTag() : std::nullopt;
    if (!tag || !editor_) {
        popup_->setShown(false);
        followTutorialTargets(false);
        // The next tag starts afresh, on the current line's own type.
        controller_.setSelectedItemIndex(-1);
        return;
    }
    const auto delegate = props_.plugin->delegateForRule(tag->rule);
    const NodePtr node = editor_->document().nodeById(tag->tag.nodeId);
    const QString& token = tag->tag.tag.token;
    std::vector<zyn::PopoverItemValue> items;
    std::optional<QString> nodeTypeName;
    bool cancelsWhenEmpty = true;
    SearchResultsPopup::Props popup = basePopupProps();
    if (auto* users = dynamic_cast<DocumentEditorUserTagsDelegate*>(delegate.get())) {
        // Shared with the callback below, which the popup may call after this function has
        // returned.
        auto shown = std::make_shared<QHash<QString, User>>();
        for (const auto& user : users->search(token)) {
            items.push_back({user.id, tagUserDisplayName(user)});
            shown->insert(user.id, user);
        }
        // Each person's row is led by the person's round avatar.
        popup.leadingView = [shown](const QString& id, QWidget* parent) -> QWidget* {
            const auto found = shown->constFind(id);
            if (found == shown->constEnd()) return nullptr;
            UserAvatar::Props avatar;
            avatar.user = UserStub::fromUser(*found);
            avatar.size = kAvatarSize;
            return new UserAvatar(std::move(avatar), parent);
        };
        popup.leadingViewSize = kAvatarSize;
    } else if (auto* labels = dynamic_cast<DocumentEditorLabelTagsDelegate*>(delegate.get())) {
        cancelsWhenEmpty = false;
        controller_.setSearchTerm(token);
        for (const auto& label : labels->search(token)) items.push_back({label, label});
        popup.leading = [](const QString&, bool) { return std::optional(zyn::QuillaneIcons::label); };
        popup.newItemTitle = [](const QString& term) { return AppLocalizations::current().newLabelText(term); };
        // No value means the typed token itself is the label, the same as Enter with nothing
        // highlighted.
        popup.onNewItem = [this](const QString&) { submit(std::nullopt); };
    } else if (auto* blocks = dynamic_cast<DocumentEditorBlockTypeTagsDelegate*>(delegate.get())) {
        popup.maxHeight = 148;
        const BlockType nodeType = node ? blockTypeFromDocumentNode(*node) : BlockType::paragraph;
        // Block-type items use the type's name as their id, so this finds the line's own type
        // among them below.
        nodeTypeName = blockTypeName(nodeType);
        for (const auto& value : blockTypeTagItems(blocks->itemsBuilder(), nodeType, token)) items.push_back(value);
        popup.leading = [](const QString& id, bool) -> std::optional<zyn::QuillaneIconData> {
            if (const auto type = blockTypeFromName(id)) return blockTypeIcon(*type);
            return std::nullopt;
        };
    }
    // Read before the new items go in, so it speaks of the previous list.
    const bool hadSelection = controller_.selectedItemIndex() >= 0;
    controller_.setItems(items);
    // The first list of a tag highlights the line's own type, or the first item when that type is
    // not listed. On a heading 1 line "/" starts at Heading 1; the next letter finds a highlight
    // already there and goes to index 0.
    if (!hadSelection && !items.empty()) {
        int index = 0;
        for (int i = 0; i < int(items.size()); ++i)
            if (nodeTypeName && items[i].id == *nodeTypeName) index = i;
        controller_.setSelectedItemIndex(index);
    } else {
        // Once a choice was made, new candidates start again at the first.
        controller_.setSelectedItemIndex(items.empty() ? -1 : 0);
    }
    if (items.empty() && cancelsWhenEmpty) {
        // Hidden at once, because cancel() just queues its request and the tag is still composing
        // until that runs.
        popup_->setShown(false);
        followTutorialTargets(false);
        cancel();
        return;
    }
    popup_->setProps(popup);
    followTutorialTargets(dynamic_cast<DocumentEditorBlockTypeTagsDelegate*>(delegate.get()) != nullptr);
    popup_->setShown(true);
}

// Keeps the two tutorial targets in step with the menu: made once when block types are listed,
// kept while more letters are typed, and deleted for other tags or a closed menu.
void DocumentEditorTagsPopover::followTutorialTargets(bool blockTypes) {
    QWidget* panel = popup_ ? popup_->panel() : nullptr;
    if (!blockTypes || !panel) {
        delete selectTarget_.data();
        delete commitTarget_.data();
        return;
    }
    if (selectTarget_) return;
    // 40 beyond the menu at the sides and 32 above and below; the card off its top right corner.
    CoachmarkTargetConfiguration target;
    target.padding = QMarginsF(40, 32, 40, 32);
    target.alignment = QPointF(1, -1);
    target.offset = QPointF(12, 84);
    selectTarget_ = new CoachmarkTarget(panel, CoachmarkKeys::selectBlocktype, target,
                                        std::make_shared<CoachmarkCardBuilder>([](QWidget* parent) -> QWidget* { return TutorialCoachmark5p2(parent); }));
    commitTarget_ = new CoachmarkTarget(panel, CoachmarkKeys::commitBlocktype, target,
                                        std::make_shared<CoachmarkCardBuilder>([](QWidget* parent) -> QWidget* { return TutorialCoachmark5p3(parent); }));
}

// selectTarget_ exists while the menu lists block types and is deleted otherwise, so a tutorial
// step that is active at another time does not block typing.
bool DocumentEditorTagsPopover::refusesTypedText() const {
    if (!selectTarget_ || !props_.anchor) return false;
    const auto active = CoachmarkConductor::activeCoachmark(props_.anchor);
    return active == CoachmarkKeys::selectBlocktype || active == CoachmarkKeys::commitBlocktype;
}

// True means the key is used up; false hands it to the ordinary switch in handleKey(). So Up still
// moves the highlight, without advancing the tutorial.
bool DocumentEditorTagsPopover::tutorialKey(int key) {
    if (!refusesTypedText()) return false;
    const bool selecting = CoachmarkConductor::activeCoachmark(props_.anchor) == CoachmarkKeys::selectBlocktype;
    switch (key) {
    case Qt::Key_Escape: return true;  // the menu stays
    case Qt::Key_Down:
        controller_.moveSelectionDown();
        if (selecting) CoachmarkConductor::show(props_.anchor, CoachmarkKeys::commitBlocktype);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selecting) {
            // Not applied yet: the highlight moves down, the next step asks for Enter again.
            controller_.moveSelectionDown();
            CoachmarkConductor::show(props_.anchor, CoachmarkKeys::commitBlocktype);
            return true;
        }
        // Applied, the last card first (the menu, its target, goes with the choice).
        CoachmarkConductor::show(props_.anchor, CoachmarkKeys::youreAllDone);
        // False lets handleKey() go on to its own Enter case, which submits the highlighted item.
        return false;
    default: return false;
    }
}

// A click both chooses and commits, so the two steps are passed in one go, in their order.
void DocumentEditorTagsPopover::tutorialBeforeClick() {
    if (!refusesTypedText()) return;
    CoachmarkConductor::show(props_.anchor, CoachmarkKeys::commitBlocktype);
    CoachmarkConductor::show(props_.anchor, CoachmarkKeys::youreAllDone);
}

bool DocumentEditorTagsPopover::handleKey(int key) {
    if (!isShown()) return false;
    if (tutorialKey(key)) return true;
    switch (key) {
    case Qt::Key_Up: controller_.moveSelectionUp(); return true;
    case Qt::Key_Down: controller_.moveSelectionDown(); return true;
    case Qt::Key_Escape: cancel(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const auto selected = controller_.selectedItem();
        submit(selected ? std::optional(selected->id) : std::nullopt);
        return true;
    }
    default: return false;
    }
}

void DocumentEditorTagsPopover::submit(const std::optional<QString>& value) {
    if (!editor_ || !props_.plugin) return;
    submitComposingTag(*editor_, *props_.plugin, value);
}

// The request carries the tag's rule and the queued call does not capture this, so the popover may
// be gone by the time it runs.
void DocumentEditorTagsPopover::cancel() {
    if (!editor_ || !props_.plugin) return;
    const auto& tag = props_.plugin->composingTag();
    if (!tag) return;
    EditRequestPtr request = std::make_shared<CancelComposingZynActionTagRequest>(tag->rule);
    QPointer<Editor> editor = editor_;
    // Not from inside the plug-in's notification: after the current reactions.
    editor->runAfterReactions([editor, request] { executeIfAlive(editor, EditRequests{request}); });
}

}  // namespace quillane

#include "moc_document_editor_tags_popover.cpp"
