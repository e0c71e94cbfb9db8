#pragma once

// The box under a task's conversation in which the signed-in person writes a chat message: at
// most 670 wide, growing from one to five lines (taller text scrolls inside), "Leave a message..."
// while empty, a round send button while it holds text. Enter sends the trimmed text (nothing
// for blanks, which stay), Shift+Enter breaks the line; the send button sends too and goes, the
// blanks staying. Escape hands the keyboard back to the page.

#include <QWidget>

#include <functional>

class QKeyEvent;
class QPlainTextEdit;

namespace zyn {
class ZynButton;
}

namespace quillane {

class TaskDetailsMessageInput final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        std::function<void(const QString& text)> onSend;
        // Told whenever the box changes between empty and not empty (blanks count as text).
        std::function<void(bool hasText)> onHasTextChanged;
        std::function<void()> onEscape;
        // A key of the page (Ctrl+D) that the box does not keep: true when the page took it.
        std::function<bool(const QKeyEvent& event)> pageKey;
    };
    static constexpr int kMaxWidth = 670;
    static constexpr int kMaxLines = 5;

    explicit TaskDetailsMessageInput(Props props, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return editor_; }
    zyn::ZynButton* sendButton() const { return send_; }
    bool hasText() const { return hasText_; }
    bool hasInputFocus() const;
    void focusInput();
    // The box as drawn (centred, at most 670 wide), in this widget's coordinates.
    QRect boxRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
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
    QPlainTextEdit* editor_ = nullptr;
    zyn::ZynButton* send_ = nullptr;
    bool hasText_ = false;
    bool hovered_ = false;
};

}  // namespace quillane
