/*
 * Ties a popover to one editor view at a time. open() first leaves any earlier view, then
 * registers and shows the popover; close() unregisters it, skipping a view that is already
 * destroyed. The scope lookup climbs a widget's parents until it meets a scope of the given view.
 */
#include "kit/editor/view/editor_popover.h"

#include "kit/editor/view/document_editor_view.h"

namespace kit::editor {

EditorPopover::EditorPopover(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    hide();
}

EditorPopover::~EditorPopover() { close(); }

void EditorPopover::open(DocumentEditorView& view) {
    close();
    view_ = &view;
    // Reparenting hides a widget, so show() has to come after this.
    if (!parentWidget()) setParent(view.window());
    view.addPopover(this);
    show();
    raise();
}

void EditorPopover::close() {
    if (view_) view_->removePopover(this);
    view_ = nullptr;
    hide();
}

EditorPopoverScope::EditorPopoverScope(DocumentEditorView& view, QWidget* parent) : QWidget(parent), view_(&view) {}

EditorPopoverScope* EditorPopoverScope::around(const QWidget* widget, const DocumentEditorView& view) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* scope = qobject_cast<const EditorPopoverScope*>(w); scope && scope->view() == &view)
            return const_cast<EditorPopoverScope*>(scope);
    return nullptr;
}

}  // namespace kit::editor

#include "moc_editor_popover.cpp"
