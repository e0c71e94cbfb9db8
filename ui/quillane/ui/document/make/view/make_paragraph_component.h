#pragma once

// How a "Make:" line looks in the editor: the prefix bold in the writer's colour with the
// suggested prompt faint after it while the caret is in the line, and, while its generation
// runs, a read-only preview of the streamed lines in its place.

#include "kit/editor/model/document_composer.h"
#include "kit/editor/view/component_builder.h"
#include "kit/editor/view/component_view_models.h"
#include "kit/editor/view/node_components.h"
#include "kit/editor/view/stylesheet.h"

#include <QString>

#include <memory>
#include <vector>

namespace quillane {

class MakeContext;

inline constexpr quint32 kMakePrefixColor = 0xFF8F89FA;

// A prompt line holding the caret: the prefix as "Make:" in bold and colour, and the hint.
struct MakePromptViewModel : kit::editor::ViewModelOf<MakePromptViewModel, kit::editor::ParagraphComponentViewModel> {
    QString hintText;
    bool sameAs(const MakePromptViewModel& o) const { return ParagraphComponentViewModel::sameAs(o) && hintText == o.hintText; }
};

// The generation's lines shown in place of its prompt (compared by the nodes' identity).
struct MakePreviewViewModel : kit::editor::ViewModelOf<MakePreviewViewModel, kit::editor::ComponentViewModel> {
    std::vector<kit::editor::NodePtr> nodes;
    bool sameAs(const MakePreviewViewModel& o) const { return baseEquals(o) && nodes == o.nodes; }
};

class MakePromptComponent final : public kit::editor::TextNodeComponent {
public:
    using TextNodeComponent::TextNodeComponent;

protected:
    // The hint laid out behind an invisible prefix so that it lines up, at half opacity.
    void paintOver(QPainter& painter) const override;
};

// The preview: the lines drawn by the given builders in one column. It takes no part in
// selection: every position in it is offset 0 and every selection rectangle is empty, so the
// caret never enters it and a click places nothing inside.
class MakePreviewComponent final : public kit::editor::NodeComponent {
public:
    MakePreviewComponent(const MakePreviewViewModel& viewModel, std::vector<kit::editor::ComponentBuilderPtr> builders,
                         kit::editor::Stylesheet stylesheet);
    ~MakePreviewComponent() override;

    const kit::editor::ComponentViewModel& viewModel() const override { return viewModel_; }
    void setViewModel(const kit::editor::ComponentViewModel& viewModel) override;
    void layout(qreal width) override;
    void paint(QPainter& painter) const override;
    bool handlePress(QPointF) override { return true; }
    // The lines' components, in order (a line no builder draws is an empty box).
    const std::vector<std::unique_ptr<kit::editor::NodeComponent>>& lines() const { return lines_; }

    QSizeF size() const override { return size_; }
    kit::editor::NodePosition beginningPosition() const override { return kit::editor::TextNodePosition{0}; }
    kit::editor::NodePosition endPosition() const override { return kit::editor::TextNodePosition{0}; }
    std::optional<kit::editor::NodePosition> movePositionLeft(const kit::editor::NodePosition&,
                                                              std::optional<kit::editor::MovementModifier>) const override {
        return std::nullopt;
    }
    std::optional<kit::editor::NodePosition> movePositionRight(const kit::editor::NodePosition&,
                                                               std::optional<kit::editor::MovementModifier>) const override {
        return std::nullopt;
    }
    std::optional<kit::editor::NodePosition> movePositionUp(const kit::editor::NodePosition&) const override { return std::nullopt; }
    std::optional<kit::editor::NodePosition> movePositionDown(const kit::editor::NodePosition&) const override { return std::nullopt; }
    kit::editor::NodePosition positionNearest(QPointF) const override { return kit::editor::TextNodePosition{0}; }
    std::optional<kit::editor::NodePosition> positionAt(QPointF) const override { return std::nullopt; }
    QRectF rectForPosition(const kit::editor::NodePosition&) const override { return {}; }
    QRectF rectForSelection(const kit::editor::NodePosition&, const kit::editor::NodePosition&) const override { return {}; }
    kit::editor::NodeSelection wordSelectionAt(const kit::editor::NodePosition&) const override { return kit::editor::TextNodeSelection(0, 0); }
    bool isVisualSelectionSupported() const override { return false; }

private:
    void build();

    MakePreviewViewModel viewModel_;
    std::vector<kit::editor::ComponentBuilderPtr> builders_;
    kit::editor::Stylesheet stylesheet_;
    std::vector<std::unique_ptr<kit::editor::NodeComponent>> lines_;
    std::vector<qreal> tops_;
    QSizeF size_;
};

// The builder to stand before the paragraph builders: a prompt line holding the caret and a
// prompt whose generation runs; any other node goes to the next builder. The preview draws its
// lines with `previewBuilders` and `stylesheet`.
kit::editor::ComponentBuilderPtr makeAwareParagraphComponentBuilder(std::shared_ptr<MakeContext> context,
                                                                    std::shared_ptr<kit::editor::DocumentComposer> composer,
                                                                    std::vector<kit::editor::ComponentBuilderPtr> previewBuilders,
                                                                    kit::editor::Stylesheet stylesheet);

}  // namespace quillane
