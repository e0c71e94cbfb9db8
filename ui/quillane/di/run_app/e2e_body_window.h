#pragma once

#include "kit/async/subscription.h"
#include "kit/delta/delta.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <memory>

class QLabel;

namespace kit::editor {
class DocumentComposer;
class DocumentEditorView;
class Editor;
class MutableDocument;
}  // namespace kit::editor

namespace quillane {

// A real window over an open body for the cross-process tests: the body's lines in the editor
// toolkit's view, one paragraph per line (a line keeps its node id), and whoever else has it
// open. What the user types is handed on as the whole new body; what arrives from elsewhere
// replaces the paragraphs and keeps the caret where its line still is. Lines that are not text
// (attachments, sublists, dividers) show their kind and cannot be typed into.
class BodyEditorWindow final : public QWidget {
public:
    // `edited` gets the body after each of the user's edits; `title` names the window, `heading`
    // stands above the body.
    BodyEditorWindow(QString title, QString heading, std::function<void(kit::Delta)> edited, bool dark);
    ~BodyEditorWindow() override;

    // The body as it is now (from the store or another device); `change` (from the body shown
    // before) moves the caret with the text around it, else it keeps its line and offset.
    void show(const kit::Delta& body, const std::optional<kit::Delta>& change = std::nullopt);
    void setPresent(const QStringList& userIds);
    void setDark(bool dark);
    // The window as it looks now, without the caret.
    QImage grabWithoutCaret();
    // The body the paragraphs stand for.
    kit::Delta body() const;
    QWidget* editorView() const;

private:
    void build(bool dark);
    void userEdited();

    std::function<void(kit::Delta)> edited_;
    kit::Delta shown_;
    std::shared_ptr<kit::editor::MutableDocument> document_;
    std::shared_ptr<kit::editor::DocumentComposer> composer_;
    std::unique_ptr<kit::editor::Editor> editor_;
    kit::editor::DocumentEditorView* view_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* present_ = nullptr;
    bool replacing_ = false;
    kit::Subscription listening_;
};

}  // namespace quillane
