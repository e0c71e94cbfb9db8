/*
 * Makes view models from document nodes, components from view models, and runs the style phases in
 * between. A builder answers null for a node or view model it does not handle, so the order of the
 * builder list decides who gets a node that several could take. The phases then fill in the same
 * view model: the stylesheet sets the base text style and colours, and selection and composing
 * region add what depends on the current editing state. Both of those reset their own fields
 * first, so they can run again on a view model that already carries older values.
 */
#include "kit/editor/view/component_builder.h"

#include "kit/editor/model/document.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/node_requests.h"
#include "kit/editor/model/text_node.h"

namespace kit::editor {

namespace {

// Fills what all text view models share. The style builder is a neutral default until
// applyStylesheet replaces it. Spelling errors come from attributions in the text; their inclusive
// span ends become exclusive range ends, so a span 4..7 is stored as {4, 8}.
template <class VM>
void fillText(VM& vm, const DocumentNode& node, const TextNode& text) {
    vm.nodeId = node.id();
    vm.text = text.text();
    vm.textStyleBuilder = noStyleBuilder();
    for (const auto& span : text.text().spans())
        if (span.attribution->id() == AttributionIds::spellingError) vm.spellingErrors.push_back({span.start, span.end + 1});
}

// A node without a block type counts as a paragraph, so callers can compare the result without a
// null check.
QString blockTypeOf(const DocumentNode& node) {
    const auto type = node.blockType();
    return type ? type->id() : AttributionIds::paragraph;
}

// Supplies createComponent for builders whose component needs nothing but its view model. The
// exact typeid comparison makes each view model type match its own builder only, and it is what
// makes the static_cast valid.
template <class Node, class VM, class Component>
class SimpleBuilder : public ComponentBuilder {
public:
    std::unique_ptr<NodeComponent> createComponent(const ComponentContext&, const ComponentViewModel& vm) const override {
        if (typeid(vm) != typeid(VM)) return nullptr;
        return std::make_unique<Component>(static_cast<const VM&>(vm));
    }
};

class BlockquoteBuilder final : public SimpleBuilder<ParagraphNode, BlockquoteComponentViewModel, BlockquoteComponent> {
public:
    std::unique_ptr<ComponentViewModel> createViewModel(const Document&, const DocumentNode& node) const override {
        const auto* p = dynamic_cast<const ParagraphNode*>(&node);
        if (!p || blockTypeOf(node) != AttributionIds::blockquote) return nullptr;
        auto vm = std::make_unique<BlockquoteComponentViewModel>();
        fillText(*vm, node, *p);
        return vm;
    }
};

class HintBuilder final : public SimpleBuilder<ParagraphNode, HintComponentViewModel, HintComponent> {
public:
    explicit HintBuilder(QString hint) : hint_(std::move(hint)) {}
    std::unique_ptr<ComponentViewModel> createViewModel(const Document& document, const DocumentNode& node) const override {
        const auto* p = dynamic_cast<const ParagraphNode*>(&node);
        // Applies only while the document is a single empty paragraph; once text or a second node
        // appears, this answers null and the plain paragraph builder takes the node.
        if (hint_.isEmpty() || !p || document.nodeCount() != 1 || !p->text().isEmpty()) return nullptr;
        auto vm = std::make_unique<HintComponentViewModel>();
        fillText(*vm, node, *p);
        vm->hintText = hint_;
        return vm;
    }

private:
    QString hint_;
};

class ParagraphBuilder final : public SimpleBuilder<ParagraphNode, ParagraphComponentViewModel, ParagraphComponent> {
public:
    // Accepts every ParagraphNode whatever its block type, so the more specific block quote and
    // hint builders have to be asked before this one.
    std::unique_ptr<ComponentViewModel> createViewModel(const Document&, const DocumentNode& node) const override {
        const auto* p = dynamic_cast<const ParagraphNode*>(&node);
        if (!p) return nullptr;
        auto vm = std::make_unique<ParagraphComponentViewModel>();
        fillText(*vm, node, *p);
        vm->blockType = blockTypeOf(node);
        return vm;
    }
};

class ListItemBuilder final : public SimpleBuilder<ListItemNode, ListItemComponentViewModel, ListItemComponent> {
public:
    std::unique_ptr<ComponentViewModel> createViewModel(const Document& document, const DocumentNode& node) const override {
        const auto* item = dynamic_cast<const ListItemNode*>(&node);
        if (!item) return nullptr;
        auto vm = std::make_unique<ListItemComponentViewModel>();
        fillText(*vm, node, *item);
        vm->ordered = item->itemType() == ListItemType::ordered;
        vm->indent = item->indent();
        if (vm->ordered) {
            // Counted among the ordered items of the same indent right above it.
            int ordinal = 1;
            // Walks upwards from the item. Deeper items are skipped, while a shallower item, an
            // unordered one of the same indent or a node that is no list item ends the run. For
            // ordered A (indent 0), B (indent 1), C (indent 0), C skips B, counts A and gets 2; B
            // stops at A and gets 1.
            for (int i = document.indexOfNode(node.id()) - 1; i >= 0; --i) {
                const auto* above = dynamic_cast<const ListItemNode*>(document.nodeAt(i).get());
                if (!above || above->indent() < item->indent()) break;
                if (above->indent() > item->indent()) continue;
                if (above->itemType() != ListItemType::ordered) break;
                ++ordinal;
            }
            vm->ordinal = ordinal;
        }
        return vm;
    }
};

// Written out instead of using SimpleBuilder because the component also needs a callback that
// edits the document.
class TaskBuilder final : public ComponentBuilder {
public:
    std::unique_ptr<ComponentViewModel> createViewModel(const Document&, const DocumentNode& node) const override {
        const auto* task = dynamic_cast<const TaskNode*>(&node);
        if (!task) return nullptr;
        auto vm = std::make_unique<TaskComponentViewModel>();
        fillText(*vm, node, *task);
        vm->isComplete = task->isComplete();
        return vm;
    }
    std::unique_ptr<NodeComponent> createComponent(const ComponentContext& context, const ComponentViewModel& vm) const override {
        if (typeid(vm) != typeid(TaskComponentViewModel)) return nullptr;
        // The callback may outlive both the editor and the node it was made for, so it holds a
        // guarded pointer and the node's id rather than references.
        QPointer<Editor> editor = context.editor;
        const QString id = vm.nodeId;
        auto toggle = [editor, id] {
            if (!editor) return;
            // Looks the task up at the time of the click, so the toggle flips its present state,
            // and does nothing if the node has gone or is no longer a task.
            const auto task = std::dynamic_pointer_cast<const TaskNode>(editor->document().nodeById(id));
            if (!task) return;
            // The node is not changed in place: a copy with the opposite state replaces it under
            // the same id, through the editor's request path.
            editor->execute(std::make_shared<const ReplaceNodeRequest>(id, task->copyTaskWith(!task->isComplete())));
        };
        // Without an editor, as in a read-only preview, the component receives an empty function,
        // which it must test before calling.
        return std::make_unique<TaskComponent>(static_cast<const TaskComponentViewModel&>(vm),
                                               context.editor ? std::function<void()>(toggle) : std::function<void()>());
    }
};

class ImageBuilder final : public SimpleBuilder<ImageNode, ImageComponentViewModel, ImageComponent> {
public:
    std::unique_ptr<ComponentViewModel> createViewModel(const Document&, const DocumentNode& node) const override {
        const auto* image = dynamic_cast<const ImageNode*>(&node);
        if (!image) return nullptr;
        auto vm = std::make_unique<ImageComponentViewModel>();
        vm->nodeId = node.id();
        vm->imageUrl = image->imageUrl();
        vm->altText = image->altText();
        return vm;
    }
};

int orderOf(const Document& document, const DocumentPosition& p) { return document.indexOfNode(p.nodeId); }

}  // namespace

ComponentBuilderPtr blockquoteComponentBuilder() { return std::make_shared<BlockquoteBuilder>(); }
ComponentBuilderPtr paragraphWithHintComponentBuilder(QString hintText) { return std::make_shared<HintBuilder>(std::move(hintText)); }
ComponentBuilderPtr paragraphComponentBuilder() { return std::make_shared<ParagraphBuilder>(); }
ComponentBuilderPtr listItemComponentBuilder() { return std::make_shared<ListItemBuilder>(); }
ComponentBuilderPtr taskComponentBuilder() { return std::make_shared<TaskBuilder>(); }
ComponentBuilderPtr imageComponentBuilder() { return std::make_shared<ImageBuilder>(); }

// The order matters: block quote and hint come before the paragraph builder, which would otherwise
// take their nodes. An empty block quote alone in a document stays a quote, since its builder is
// asked before the hint's.
std::vector<ComponentBuilderPtr> defaultComponentBuilders(QString hintText) {
    return {blockquoteComponentBuilder(),  paragraphWithHintComponentBuilder(std::move(hintText)), paragraphComponentBuilder(),
            listItemComponentBuilder(),    taskComponentBuilder(),                                 imageComponentBuilder()};
}

void applyStylesheet(const Stylesheet& stylesheet, const DocumentNode& node, ComponentViewModel& viewModel) {
    viewModel.maxWidth = stylesheet.maxWidth;
    // The style rule is the block type's name, except that list items, tasks and images use a
    // fixed name chosen by node class, whatever their block type says.
    QString rule = blockTypeOf(node);
    if (dynamic_cast<const ListItemNode*>(&node)) rule = QStringLiteral("listItem");
    else if (dynamic_cast<const TaskNode*>(&node)) rule = QStringLiteral("task");
    else if (dynamic_cast<const ImageNode*>(&node)) rule = QStringLiteral("image");
    viewModel.padding = stylesheet.paddingFor(rule);
    if (auto* image = dynamic_cast<ImageComponentViewModel*>(&viewModel)) image->placeholderColor = stylesheet.quoteBackgroundColor;
    if (auto* text = dynamic_cast<TextComponentViewModel*>(&viewModel)) {
        // Has to be set before the hint, list item and task branches below, which derive their
        // colours from it.
        text->textStyle = stylesheet.textStyleFor(rule);
        text->textStyleBuilder = stylesheet.inlineTextStyler ? stylesheet.inlineTextStyler : noStyleBuilder();
        text->inlineViewBuilders = stylesheet.inlineViewBuilders;
        if (auto* hint = dynamic_cast<HintComponentViewModel*>(&viewModel)) hint->hintStyle = text->textStyle.withColor(stylesheet.hintColor);
        if (auto* quote = dynamic_cast<BlockquoteComponentViewModel*>(&viewModel)) quote->backgroundColor = stylesheet.quoteBackgroundColor;
        if (auto* item = dynamic_cast<ListItemComponentViewModel*>(&viewModel)) item->dotColor = text->textStyle.color.value_or(Qt::black);
        if (auto* task = dynamic_cast<TaskComponentViewModel*>(&viewModel)) {
            task->checkboxColor = stylesheet.accentColor;
            // A completed task keeps its text style but takes the hint colour, so it looks dimmed.
            if (task->isComplete) task->textStyle = task->textStyle.withColor(stylesheet.hintColor);
        }
    }
}

// Clips a document range, given in either direction, to one node. For a range from offset 3 in
// node 0 to offset 5 in node 2, node 0 gets 3 to its end, node 1 its whole content, and node 2
// gets 0 to 5. The result always runs from the earlier to the later position.
std::optional<NodeSelection> nodeSelectionWithin(const Document& document, const DocumentRange& range, const DocumentNode& node) {
    DocumentPosition a = range.start;
    DocumentPosition b = range.end;
    const int ia = orderOf(document, a);
    const int ib = orderOf(document, b);
    const int in = document.indexOfNode(node.id());
    // An end or a node that the document does not contain gives no selection.
    if (ia < 0 || ib < 0 || in < 0) return std::nullopt;
    // Only the positions are swapped, not ia and ib, which is why lo and hi are computed with min
    // and max afterwards. Within one node the offsets decide; a position without a text offset
    // counts as 0.
    if (ia > ib || (ia == ib && a.textOffset().value_or(0) > b.textOffset().value_or(0))) std::swap(a, b);
    const int lo = std::min(ia, ib);
    const int hi = std::max(ia, ib);
    if (in < lo || in > hi) return std::nullopt;
    const NodePosition from = in == lo ? a.nodePosition : node.beginningPosition();
    const NodePosition to = in == hi ? b.nodePosition : node.endPosition();
    if (const auto* text = dynamic_cast<const TextNode*>(&node)) {
        // A position of another kind than the node expects falls back to the node's own start or
        // end.
        const auto* f = std::get_if<TextNodePosition>(&from);
        const auto* t = std::get_if<TextNodePosition>(&to);
        return TextNodeSelection(f ? f->offset : 0, t ? t->offset : text->text().length());
    }
    const auto* f = std::get_if<UpstreamDownstreamNodePosition>(&from);
    const auto* t = std::get_if<UpstreamDownstreamNodePosition>(&to);
    return UpstreamDownstreamNodeSelection{f ? *f : UpstreamDownstreamNodePosition::upstream(),
                                           t ? *t : UpstreamDownstreamNodePosition::downstream()};
}

// Writes one node's share of the selection into its view model. Old values are cleared first, so a
// node the selection has left loses its highlight.
void applySelection(const Document& document, const std::optional<DocumentSelection>& selection, QColor color,
                    bool highlightEmptyBlocks, ComponentViewModel& viewModel) {
    const auto node = document.nodeById(viewModel.nodeId);
    std::optional<NodeSelection> part;
    if (selection && node) part = nodeSelectionWithin(document, DocumentRange{selection->base, selection->extent}, *node);
    if (auto* text = dynamic_cast<TextComponentViewModel*>(&viewModel)) {
        text->selectionColor = color;
        text->selection.reset();
        text->highlightWhenEmpty = false;
        if (const auto* s = part ? std::get_if<TextNodeSelection>(&*part) : nullptr) {
            text->selection = TextRange{s->start(), s->end()};
            // A mere caret in an empty block must not highlight it; only an expanded selection
            // that reaches the block does.
            text->highlightWhenEmpty = highlightEmptyBlocks && !selection->isCollapsed();
        }
    } else if (auto* image = dynamic_cast<ImageComponentViewModel*>(&viewModel)) {
        image->selectionColor = color;
        // An image is either wholly selected or not at all: it counts as selected when its part of
        // the range is not collapsed.
        image->selected = part && !isCollapsed(*part);
    }
}

void applyComposingRegion(const std::optional<DocumentRange>& region, bool showUnderline, ComponentViewModel& viewModel) {
    auto* text = dynamic_cast<TextComponentViewModel*>(&viewModel);
    if (!text) return;
    text->composingRegion.reset();
    text->showComposingRegionUnderline = false;
    // The region is shown only when both of its ends lie in this node; one that spans nodes is
    // drawn in none of them.
    if (!region || region->start.nodeId != viewModel.nodeId || region->end.nodeId != viewModel.nodeId) return;
    const auto a = region->start.textOffset();
    const auto b = region->end.textOffset();
    if (!a || !b) return;
    // The ends may come in either order, so 7 and 4 become {4, 7}.
    text->composingRegion = TextRange{std::min(*a, *b), std::max(*a, *b)};
    text->showComposingRegionUnderline = showUnderline;
    // Takes the colour from the text style, so this phase has to run after the stylesheet and any
    // custom phase that changes it.
    text->composingRegionUnderlineStyle.color = text->textStyle.color.value_or(Qt::black);
}

}  // namespace kit::editor
