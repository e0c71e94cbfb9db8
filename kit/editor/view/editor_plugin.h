#pragma once

#include "kit/editor/input/keyboard_action.h"
#include "kit/editor/model/edit_pipeline.h"
#include "kit/editor/view/component_builder.h"

#include <memory>
#include <vector>

class QWidget;

namespace kit::editor {

class DocumentEditorView;
class Editor;

// Drawn over the document after each layout pass, in document coordinates: `update` places or
// hides the layer's widgets, children of `host` (which covers the view's content).
class EditorLayer {
public:
    virtual ~EditorLayer() = default;
    virtual void update(const DocumentEditorView& view, QWidget& host) = 0;
};

using EditorLayerPtr = std::shared_ptr<EditorLayer>;

// Adds to an editor and its view: attached when the view starts, detached when it ends; its
// keyboard actions come before the view's, its builders before the view's, its layers above.
class EditorPlugin {
public:
    virtual ~EditorPlugin() = default;
    virtual void attach(Editor& editor) = 0;
    virtual void detach(Editor& editor) = 0;
    virtual std::vector<KeyboardAction> keyActions() const { return {}; }
    virtual std::vector<EditorLayerPtr> layers() const { return {}; }
    virtual std::vector<ComponentBuilderPtr> builders() const { return {}; }
    // Runs before the view hands on a key (its popovers and keyboard actions see it after).
    virtual void beforeKey(DocumentEditorView& view, const KeyEvent& key) {
        (void)view;
        (void)key;
    }
};

// Inline Markdown typed before the caret: "**x**" bold, "*x*" italics, "~~x~~" strikethrough,
// "`x`" code. The markers go, the text between them takes the style, and the caret stays after
// it without the style for what is typed next.
class InlineMarkdownPlugin final : public EditorPlugin {
public:
    InlineMarkdownPlugin();
    void attach(Editor& editor) override;
    void detach(Editor& editor) override;

private:
    EditReactionPtr reaction_;
};

}  // namespace kit::editor
