#pragma once

#include "kit/editor/input/key_event.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace kit::editor {

class DocumentEditorView;

// A popover of the editor (a tag list, a due-date suggestion) that leaves Qt's focus and the
// input method on the view: while it is open the view offers each key to it first, and only
// what it does not take goes through the keyboard actions. With `blocksTextInput` typed text
// and the input method's commits do not reach the document.
class EditorPopover : public QWidget {
    Q_OBJECT
public:
    explicit EditorPopover(QWidget* parent = nullptr);
    ~EditorPopover() override;

    // Whether the popover takes a key (true: the view stops there).
    std::function<bool(const KeyEvent&)> onKey;
    bool blocksTextInput = false;

    // Shows the popover over `view` (a child of the view's window) and routes keys to it.
    void open(DocumentEditorView& view);
    void close();
    bool isOpenOn(const DocumentEditorView& view) const { return view_ == &view && isVisible(); }

private:
    QPointer<DocumentEditorView> view_;
};

// Part of the editor's interface that takes real focus (a bar with a URL field): while the
// focus is inside it, the editor still counts as focused, so its selection, interaction mode
// and composition stay as they are.
class EditorPopoverScope : public QWidget {
    Q_OBJECT
public:
    EditorPopoverScope(DocumentEditorView& view, QWidget* parent = nullptr);
    DocumentEditorView* view() const { return view_; }
    // The scope around `widget` that belongs to `view`, or null.
    static EditorPopoverScope* around(const QWidget* widget, const DocumentEditorView& view);

private:
    QPointer<DocumentEditorView> view_;
};

}  // namespace kit::editor
