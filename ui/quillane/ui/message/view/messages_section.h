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
#include <optional>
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
    // Rows came, went or were made again (other messages, another theme): the height may differ.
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

    // Shows `messages` when they differ from those shown (true then): rows are kept by message id
    // (a day's header by its day), so only a new message's row is made, a removed one's dropped and
    // a changed one's made again in its place; every other row stays the same widget, with its
    // hover, its selection and its open menu.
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

    // The row at `y` of the section (a message by "<id>", a header by "day:<yyyy-MM-dd>") and how
    // far below its top `y` lies; none outside the rows. With rowTop, a host that scrolls the
    // section keeps what the user reads in place while rows above it come or go.
    struct RowPoint {
        QString key;
        int below = 0;
    };
    std::optional<RowPoint> rowAt(int y) const;
    // The top of a row (by rowAt's key) in the section, as laid out now; none when it is gone.
    std::optional<int> rowTop(const QString& key) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Card;
    // A row of the column: its key (rowAt's), what it shows (a change makes it again) and its widget.
    struct Row {
        QString key;
        QString shows;
        QWidget* widget = nullptr;
    };
    // Every row made again (another theme).
    void rebuild();
    // The rows brought to the messages shown: made, dropped and moved where they differ.
    void applyMessages();
    void dropRow(std::size_t index);
    QWidget* makeRow(const ChatMessage* message, const QDate& day);
    QWidget* makeBubble(const ChatMessage& message);
    QWidget* makeCard(const ChatMessage& message);
    // The menu of a message (null for one that has none: another person's, a suggestion).
    std::shared_ptr<const zyn::Menu> menuOf(const QString& messageId);

    Props props_;
    QVBoxLayout* column_ = nullptr;
    std::vector<ChatMessage> shown_;
    // The column's rows, in its order.
    std::vector<Row> rows_;
    // The messages' fingerprints, to drop a list equal to the one shown.
    QStringList shownKeys_;
    // The suggestion cards' view models by message id: they live as long as their bubbles' messages.
    std::vector<std::unique_ptr<Card>> cards_;
    // The audio messages' players by message id: a clip plays on while the rows are made again.
    std::vector<std::pair<QString, std::shared_ptr<AudioWaveformPlayerViewModel>>> players_;
    zyn::MenuIds menuIds_;
};

}  // namespace quillane
