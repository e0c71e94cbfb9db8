#pragma once

#include "kit/editor/input/key_event.h"
#include "kit/editor/input/text_input_types.h"
#include "kit/editor/model/text_range.h"

#include <QString>

#include <optional>

namespace kit::editor {

class CommonEditorOperations;
class Editor;

// What the input method does to an editor. Ranges are offsets in the caret's node.
class TextInputClient {
public:
    virtual ~TextInputClient() = default;
    // Commits text: it replaces `replacement` (else the composing region, else the selection)
    // and ends the composition.
    virtual void insertText(const QString& text, std::optional<TextRange> replacement = {}) = 0;
    // The composition's text: it replaces the composing region (or goes in at the caret) and
    // becomes the composing region; empty text removes the composition.
    virtual void setComposing(const QString& preedit, std::optional<TextRange> replacement = {}) = 0;
    virtual void performAction(TextInputAction action) = 0;
    // An editing command by name ("moveLeft:", "insertNewline:"); false for one it does not know.
    virtual bool performSelector(const QString& selector) = 0;
};

// Passes every call to the client it wraps; an app overrides what it changes.
class TextInputClientDecorator : public TextInputClient {
public:
    explicit TextInputClientDecorator(TextInputClient& client) : client_(&client) {}
    TextInputClient& client() const { return *client_; }

    void insertText(const QString& text, std::optional<TextRange> replacement = {}) override {
        client_->insertText(text, replacement);
    }
    void setComposing(const QString& preedit, std::optional<TextRange> replacement = {}) override {
        client_->setComposing(preedit, replacement);
    }
    void performAction(TextInputAction action) override { client_->performAction(action); }
    bool performSelector(const QString& selector) override { return client_->performSelector(selector); }

private:
    TextInputClient* client_;
};

// The toolkit's client on an editor: text goes in with the typing style; the newline action
// splits the block.
class DocumentTextInputClient : public TextInputClient {
public:
    explicit DocumentTextInputClient(CommonEditorOperations& operations) : ops_(operations) {}

    void insertText(const QString& text, std::optional<TextRange> replacement = {}) override;
    void setComposing(const QString& preedit, std::optional<TextRange> replacement = {}) override;
    void performAction(TextInputAction action) override;
    bool performSelector(const QString& selector) override;

    // Whether the latest composing-region change came from this client (the view resets the
    // input method when a command cleared the region instead).
    bool isChangingComposition() const { return changing_; }

private:
    void replace(const QString& text, std::optional<TextRange> replacement, bool composing);

    CommonEditorOperations& ops_;
    bool changing_ = false;
};

// Linux's table from keys to editing selectors, standing in for the key bindings a desktop
// text system would apply to a key it is sent.
namespace TextInputBindings {
std::optional<QString> selectorFor(const KeyEvent& event);
}  // namespace TextInputBindings

}  // namespace kit::editor
