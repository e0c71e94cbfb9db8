#pragma once

// A task's conversation: the messages by the local day of their time, oldest day first, under a
// header ("Tuesday, December 29"), each day in the delivered order, each in its bubble by kind:
// a text (links and mentions styled, mentions as the person's name), an audio message with its
// player, or the due-date suggestion card (its actions until answered, then one line). The
// signed-in person's own messages open a menu on a right click with one action, "Delete message",
// which asks first and then deletes. Nothing shows without messages.

#include "ui/quillane/business_logic/messages/chat_message.h"
#include "ui/zyn_native_extensions/menu.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QVBoxLayout;

namespace kit {
class EngineInstance;
}

namespace quillane {

class AudioWaveformPlayerViewModel;
class AutoStyleTextViewModel;
class InteractiveMessageViewModel;
class UrlHandler;

class MessagesSection final : public QWidget {
    Q_OBJECT
signals:
    // The rows were made again (other messages, another theme): their height may differ.
    void rebuilt();

public:
    struct Props {
        QString taskId;
        // Left and right inset of every row.
        int horizontalInset = 0;
        // Runs the deletion (after the dialog's "Delete").
        std::function<void(const QString& messageId)> onDelete;
        // A text's links and mentions (one per message); none: the text as it is.
        std::function<std::shared_ptr<AutoStyleTextViewModel>()> makeTextViewModel;
        std::shared_ptr<UrlHandler> urlHandler;
        // A new card view model per suggestion bubble; none: suggestions show their question only.
        std::function<std::shared_ptr<InteractiveMessageViewModel>()> makeInteractiveViewModel;
        // A new player view model (own: in the signed-in person's bubble) per audio bubble.
        std::function<std::shared_ptr<AudioWaveformPlayerViewModel>(bool own)> makeAudioPlayerViewModel;
        // The window's engine: a finger held on one's own message opens its menu as a touch menu
        // (none: only the pointer's menu).
        kit::EngineInstance* engine = nullptr;
    };

    explicit MessagesSection(Props props, QWidget* parent = nullptr);
    ~MessagesSection() override;

    // Rebuilds the rows when the messages differ from those shown (true then).
    bool setMessages(const std::vector<ChatMessage>& messages);
    bool isEmpty() const { return shown_.empty(); }
    // What shows, top down: day headers as they read, messages as "<id> <mine|theirs> <time>",
    // a suggestion as "<id> card <its text or answered line>", an audio message's time left after
    // its own.
    QStringList shownRows() const;
    // A text message's words as shown (mentions as the person's "@<name>"), and its mentions.
    struct ShownText {
        QString text;
        QStringList mentions;
    };
    std::vector<std::pair<QString, ShownText>> shownTexts() const;
    // The bubble of a message, if shown.
    QWidget* bubbleOf(const QString& messageId) const;
    // Opens the menu of a message's bubble at a point of the screen (as a right click does);
    // false for a message that has none (another person's).
    bool openMenu(const QString& messageId, QPoint globalPosition);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Card;
    void rebuild();
    void addRow(QWidget* row);
    QWidget* makeBubble(const ChatMessage& message);
    QWidget* makeCard(const ChatMessage& message);
    // The menu of a message (null for one that has none: another person's, a suggestion).
    std::shared_ptr<const zyn::Menu> menuOf(const QString& messageId);

    Props props_;
    QVBoxLayout* column_ = nullptr;
    std::vector<ChatMessage> shown_;
    // The messages' fingerprints, to drop a list equal to the one shown.
    QStringList shownKeys_;
    // The suggestion cards' view models by message id: they live as long as their bubbles' messages.
    std::vector<std::unique_ptr<Card>> cards_;
    // The audio messages' players by message id: a clip plays on while the rows are made again.
    std::vector<std::pair<QString, std::shared_ptr<AudioWaveformPlayerViewModel>>> players_;
    zyn::MenuIds menuIds_;
};

}  // namespace quillane
