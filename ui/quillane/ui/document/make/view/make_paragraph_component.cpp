/*
 * Chooses and draws the special looks of a paragraph that holds a prompt. The builder at the end
 * inspects a node and returns a preview model, a prompt model or null, and null leaves the node to
 * another builder; createComponent then picks the component by the model's exact type. The prompt
 * component lays out a second text to paint the hint over the normal line. The preview component
 * turns its nodes into child components, which layout must place before paint can draw them.
 */
#include "ui/quillane/ui/document/make/view/make_paragraph_component.h"

#include "kit/editor/model/attribution.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/view/laid_out_text.h"
#include "ui/quillane/ui/document/make/make_context.h"
#include "ui/quillane/ui/document/make/make_prompt.h"

#include <QPainter>

#include <typeinfo>

namespace quillane {

using namespace kit::editor;

void MakePromptComponent::paintOver(QPainter& painter) const {
    const auto& vm = static_cast<const MakePromptViewModel&>(viewModel());
    if (vm.hintText.isEmpty()) return;
    // Starting from the line's own input keeps its styles and settings, so the hint is shaped like
    // the text it sits on.
    TextLayoutInput input = vm.layoutInput();
    AttributedText text(MakePrompt::prefix + QLatin1Char(' ') + vm.hintText);
    // Bold has to match the visible prefix, as bold letters differ in width and the hint would
    // start in the wrong place. The end offset is inclusive: 0 to 4 covers the five characters of
    // "Make:".
    text.addAttribution(std::make_shared<NamedAttribution>(AttributionIds::bold), 0, 4);
    // Alpha 0 hides the prefix and the space after it, offsets 0 to 5, while they still take up
    // their width.
    text.addAttribution(std::make_shared<ColorAttribution>(0x00000000), 0, 5);
    input.text = text;
    // The composing region and the spelling errors belong to offsets in the user's text and would
    // mark the wrong characters in this one.
    input.composingRegion.reset();
    input.spellingErrors.clear();
    LaidOutText hint;
    hint.layout(input, laidOutText().width());
    painter.save();
    painter.setOpacity(0.5);
    hint.paint(painter, textOrigin());
    painter.restore();
}

MakePreviewComponent::MakePreviewComponent(const MakePreviewViewModel& viewModel, std::vector<ComponentBuilderPtr> builders,
                                           Stylesheet stylesheet)
    : viewModel_(viewModel), builders_(std::move(builders)), stylesheet_(std::move(stylesheet)) {
    build();
}

MakePreviewComponent::~MakePreviewComponent() = default;

// The model must be a MakePreviewViewModel, as the cast is unchecked. All lines are created anew,
// so layout() has to run again before the next paint.
void MakePreviewComponent::setViewModel(const ComponentViewModel& viewModel) {
    viewModel_ = static_cast<const MakePreviewViewModel&>(viewModel);
    build();
}

// For each node the first builder that gives both a model and a component wins; a null from either
// step moves on to the next builder.
void MakePreviewComponent::build() {
    lines_.clear();
    // The lines are drawn against a document of their own: the preview is no part of the list.
    const MutableDocument shown(viewModel_.nodes);
    const ComponentContext context{shown, nullptr};
    for (const NodePtr& node : viewModel_.nodes) {
        std::unique_ptr<NodeComponent> line;
        for (const auto& builder : builders_) {
            auto vm = builder->createViewModel(shown, *node);
            if (!vm) continue;
            // Styles go into the model before the component is created from it, so the component
            // starts out styled.
            applyStylesheet(stylesheet_, *node, *vm);
            line = builder->createComponent(context, *vm);
            if (line) break;
        }
        // A null line is stored too, which keeps the index of a line equal to that of its node.
        lines_.push_back(std::move(line));
    }
}

// Stacks the lines from the top padding down. With top padding 4 and lines of height 20, none and
// 30, the tops are 4, 24 and 24, and the total is 54 plus the bottom padding.
void MakePreviewComponent::layout(qreal width) {
    const QMarginsF& padding = viewModel_.padding;
    qreal y = padding.top();
    tops_.clear();
    // A width smaller than the side padding gives 0 instead of a negative width for the lines.
    const qreal inner = std::max<qreal>(0, width - padding.left() - padding.right());
    for (const auto& line : lines_) {
        tops_.push_back(y);
        if (!line) continue;
        line->layout(inner);
        y += line->size().height();
    }
    size_ = QSizeF(width, y + padding.bottom());
}

void MakePreviewComponent::paint(QPainter& painter) const {
    // After a rebuild tops_ still holds the previous layout and may differ in length from lines_,
    // so both bounds are checked.
    for (std::size_t i = 0; i < lines_.size() && i < tops_.size(); ++i) {
        if (!lines_[i]) continue;
        painter.save();
        painter.translate(viewModel_.padding.left(), tops_[i]);
        lines_[i]->paint(painter);
        painter.restore();
    }
}

namespace {

class MakeAwareParagraphBuilder final : public ComponentBuilder {
public:
    MakeAwareParagraphBuilder(std::shared_ptr<MakeContext> context, std::shared_ptr<DocumentComposer> composer,
                              std::vector<ComponentBuilderPtr> previewBuilders, Stylesheet stylesheet)
        : context_(std::move(context)), composer_(std::move(composer)), previewBuilders_(std::move(previewBuilders)),
          stylesheet_(std::move(stylesheet)), paragraphs_(paragraphComponentBuilder()) {}

    std::unique_ptr<ComponentViewModel> createViewModel(const kit::editor::Document& document, const DocumentNode& node) const override {
        // The exact type is compared, so classes derived from ParagraphNode are left to other
        // builders. The cast to ParagraphNode below relies on this test.
        if (!context_ || typeid(node) != typeid(ParagraphNode)) return nullptr;
        // Tested before the caret, so a running prompt shows its preview whether or not the
        // selection is in it.
        if (const MakeSession* session = context_->currentMakeSession(); session && session->promptNodeId() == node.id()) {
            auto vm = std::make_unique<MakePreviewViewModel>();
            vm->nodeId = node.id();
            vm->nodes = session->nodes();
            return vm;
        }
        const auto& selection = composer_ ? composer_->selection() : std::nullopt;
        // One end of the selection in the node is enough. A node lying wholly between the two ends
        // does not count.
        if (!selection || (selection->base.nodeId != node.id() && selection->extent.nodeId != node.id())) return nullptr;
        const auto& paragraph = static_cast<const ParagraphNode&>(node);
        const auto prompt = MakePrompt::parse(paragraph.text().text());
        if (!prompt) return nullptr;
        auto base = paragraphs_->createViewModel(document, node);
        auto* plain = dynamic_cast<ParagraphComponentViewModel*>(base.get());
        if (!plain) return nullptr;
        auto vm = std::make_unique<MakePromptViewModel>();
        // Copies the ordinary paragraph model into the base part, so only the text, the underline
        // and the hint are set differently below.
        static_cast<ParagraphComponentViewModel&>(*vm) = *plain;
        // The prefix in its own case and colour, whatever the user typed; no earlier styles.
        AttributedText text(MakePrompt::prefix + paragraph.text().text().mid(MakePrompt::prefixEnd));
        text.addAttribution(std::make_shared<NamedAttribution>(AttributionIds::bold), 0, MakePrompt::prefixEnd - 1);
        text.addAttribution(std::make_shared<ColorAttribution>(kMakePrefixColor), 0, MakePrompt::prefixEnd - 1);
        vm->text = text;
        vm->composingRegionUnderlineStyle = UnderlineStyle{UnderlineStyle::Kind::straight, QColor::fromRgba(kMakePrefixColor)};
        if (prompt->showHint) vm->hintText = context_->getSuggestedPromptForNodeId(node.id());
        return vm;
    }

    std::unique_ptr<NodeComponent> createComponent(const ComponentContext&, const ComponentViewModel& viewModel) const override {
        // Exact types again: a model from another builder gives null. The preview gets its own
        // copies of the builders and the stylesheet.
        if (typeid(viewModel) == typeid(MakePromptViewModel)) return std::make_unique<MakePromptComponent>(static_cast<const MakePromptViewModel&>(viewModel));
        if (typeid(viewModel) == typeid(MakePreviewViewModel))
            return std::make_unique<MakePreviewComponent>(static_cast<const MakePreviewViewModel&>(viewModel), previewBuilders_, stylesheet_);
        return nullptr;
    }

private:
    std::shared_ptr<MakeContext> context_;
    std::shared_ptr<DocumentComposer> composer_;
    std::vector<ComponentBuilderPtr> previewBuilders_;
    Stylesheet stylesheet_;
    ComponentBuilderPtr paragraphs_;
};

}  // namespace

ComponentBuilderPtr makeAwareParagraphComponentBuilder(std::shared_ptr<MakeContext> context, std::shared_ptr<DocumentComposer> composer,
                                                       std::vector<ComponentBuilderPtr> previewBuilders, Stylesheet stylesheet) {
    return std::make_shared<MakeAwareParagraphBuilder>(std::move(context), std::move(composer), std::move(previewBuilders), std::move(stylesheet));
}

}  // namespace quillane
