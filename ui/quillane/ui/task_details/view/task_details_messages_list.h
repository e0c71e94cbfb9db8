#pragma once

// A task's conversation under the author and access lines (the page draws the rule above those
// lines while there are messages): the messages by day,
// oldest day first, under a header ("Tuesday, December 29"), each in a bubble: the signed-in
// person's own on the right in blue, other people's on the left in grey with the author's first
// name, each with its local time ("3:05 PM"); texts show their links and mentions. An audio
// message shows its recording's bubble with the time, and a due-date suggestion its question.
// Nothing (no rule) without messages.

#include "ui/quillane/business_logic/messages/chat_message.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QVBoxLayout;

namespace quillane {

class AutoStyleTextViewModel;
class UrlHandler;

class TaskDetailsMessagesList final : public QWidget {
    Q_OBJECT
signals:
    // The rows were made again (other messages, another theme): their height may differ.
    void rebuilt();

public:
    struct Props {
        // A text's links and mentions (one per message); none: the text as it is.
        std::function<std::shared_ptr<AutoStyleTextViewModel>()> makeTextViewModel;
        std::shared_ptr<UrlHandler> urlHandler;
    };

    explicit TaskDetailsMessagesList(Props props, QWidget* parent = nullptr);

    // Rebuilds the rows when the messages differ from those shown (true then).
    bool setMessages(const std::vector<ChatMessage>& messages);
    bool isEmpty() const { return shown_.empty(); }
    // What shows, top down: day headers as they read, messages as "<id> <mine|theirs> <time>".
    QStringList shownRows() const;
    // The bubble of a message, if shown.
    QWidget* bubbleOf(const QString& messageId) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    void rebuild();
    void addRow(QWidget* row);

    Props props_;
    QVBoxLayout* column_ = nullptr;
    std::vector<ChatMessage> shown_;
    // The messages' fingerprints, to drop a list equal to the one shown.
    QStringList shownKeys_;
    QStringList rows_;
};

}  // namespace quillane
