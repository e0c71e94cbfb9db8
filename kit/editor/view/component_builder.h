#pragma once

#include "kit/editor/model/document_position.h"
#include "kit/editor/view/component_view_models.h"
#include "kit/editor/view/node_components.h"
#include "kit/editor/view/stylesheet.h"

#include <functional>
#include <memory>
#include <vector>

namespace kit::editor {

class Document;
class DocumentNode;
class Editor;

// What a builder may use when it makes a component.
struct ComponentContext {
    const Document& document;
    Editor* editor = nullptr;  // null in a read-only preview
};

// Turns nodes into view models and view models into components. Either call answers null for
// what the builder does not make, and the next builder is asked.
class ComponentBuilder {
public:
    virtual ~ComponentBuilder() = default;
    virtual std::unique_ptr<ComponentViewModel> createViewModel(const Document& document, const DocumentNode& node) const = 0;
    virtual std::unique_ptr<NodeComponent> createComponent(const ComponentContext& context,
                                                           const ComponentViewModel& viewModel) const = 0;
};

using ComponentBuilderPtr = std::shared_ptr<const ComponentBuilder>;

// The toolkit's builders: block quote, paragraph with a hint (the only, empty paragraph of a
// document), paragraph, list item, task, image; in that order.
ComponentBuilderPtr blockquoteComponentBuilder();
ComponentBuilderPtr paragraphWithHintComponentBuilder(QString hintText);
ComponentBuilderPtr paragraphComponentBuilder();
ComponentBuilderPtr listItemComponentBuilder();
ComponentBuilderPtr taskComponentBuilder();
ComponentBuilderPtr imageComponentBuilder();
std::vector<ComponentBuilderPtr> defaultComponentBuilders(QString hintText = {});

// A style phase changes a copy of a node's view model after the stylesheet's and before the
// selection's.
using StylePhase = std::function<void(const Document& document, const DocumentNode& node, ComponentViewModel& viewModel)>;

// The phases the view runs, in order: stylesheet (padding, maximum width, block-type rules, the
// inline styler), the custom ones, selection (its part in this node, the colour, empty blocks
// highlighted when asked), composing region (with its underline shown when asked).
void applyStylesheet(const Stylesheet& stylesheet, const DocumentNode& node, ComponentViewModel& viewModel);
void applySelection(const Document& document, const std::optional<DocumentSelection>& selection, QColor color,
                    bool highlightEmptyBlocks, ComponentViewModel& viewModel);
void applyComposingRegion(const std::optional<DocumentRange>& region, bool showUnderline, ComponentViewModel& viewModel);

// The node's part of a document range, or none when the range does not reach it.
std::optional<NodeSelection> nodeSelectionWithin(const Document& document, const DocumentRange& range, const DocumentNode& node);

}  // namespace kit::editor
