#pragma once

// The box under a task's conversation in which the signed-in person writes a chat message: at
// most 670 wide, growing from one to five lines (taller text scrolls inside), "Leave a message..."
// while empty, a round send button while it holds text. "@" offers the account's people (the
// signed-in person first); a choice stays in the text as "@<name> ", drawn as a token. Enter (or
// numpad Enter) without Shift sends the trimmed text, each chosen name after its "@" written as
// "@[user:<id>]", with the ids of everybody chosen; while the people list shows, Up, Down, Enter,
// Tab and Escape are its own. Shift+Enter breaks the line; a text of blanks is never sent.
// Escape (nothing to cancel) hands the keyboard back to the page; Alt+N types nothing and opens
// nothing here.

#include "kit/async/subscription.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QKeyEvent;

namespace kit::editor {
class AttributedTextField;
}
namespace quillane {

class MessageInputFieldViewModel;
class MessageInputSendButton;
class TokenizingAttributedTextEditingController;
class TokenizingZynTextField;
class TokenSearchPopover;

class MessageInputField final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        // Initialised by the field (it starts reading the people), disposed with it.
        std::shared_ptr<MessageInputFieldViewModel> viewModel;
        std::function<void(const QString& text, const QStringList& mentionedUuids)> onSend;
        // Told whenever the box changes between empty and not empty (blanks count as text).
        std::function<void(bool hasText)> onHasTextChanged;
        // Escape with nothing to cancel, and a press outside the box and its people list while it
        // has the keyboard: the host takes the keyboard back.
        std::function<void()> onEscape;
        // A key of the page (Ctrl+D) that the box does not keep: true when the page took it.
        std::function<bool(const QKeyEvent& event)> pageKey;
    };
    static constexpr int kMaxWidth = 670;
    static constexpr int kMaxLines = 5;

    explicit MessageInputField(Props props, QWidget* parent = nullptr);
    ~MessageInputField() override;

    kit::editor::AttributedTextField& editor() const;
    QString text() const;
    void clear();
    MessageInputSendButton* sendButton() const { return send_; }
    TokenSearchPopover* mentions() const { return popover_; }
    bool hasText() const { return hasText_; }
    bool hasInputFocus() const;
    // Drawn on the highlighted input colour: the pointer came over the box or the keyboard came to
    // it, whichever happened last (and went neither since).
    bool highlighted() const { return highlighted_; }
    void focusInput();
    // The box as drawn (centred, at most 670 wide), in this widget's coordinates.
    QRect boxRect() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A press anywhere in the application while the box has the keyboard.
    void pressedAt(QPoint globalPosition);
    void focusChanged();
    void setHighlighted(bool highlighted);
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Enter, or the send button (`fromButton`: the button goes even when blanks stay).
    void send(bool fromButton);
    void textChanged();
    void setHasText(bool hasText);
    void fitHeight();
    void place();
    void style();

    Props props_;
    std::unique_ptr<TokenizingAttributedTextEditingController> controller_;
    TokenSearchPopover* popover_ = nullptr;
    TokenizingZynTextField* field_ = nullptr;
    MessageInputSendButton* send_ = nullptr;
    kit::Subscription listening_;
    bool hasText_ = false;
    bool hovered_ = false;
    bool highlighted_ = false;
    bool watchingPresses_ = false;
    bool handingBack_ = false;
};

}  // namespace quillane
