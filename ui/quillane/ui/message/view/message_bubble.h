#pragma once

// One message of a task's conversation in its bubble: the signed-in person's own on the right in
// blue (the bottom-right corner tighter), other people's on the left in grey with the author's
// avatar and first name (the bottom-left corner tighter), audio messages with the caller's
// player, and the system's interactive messages on the own side, outlined, with an alert header
// that can be dismissed and action buttons wrapped from the right. Stateless: everything shown
// comes from its props.

#include "kit/widgets/text_style.h"
#include "ui/quillane/design_system/components/avatar/user_stub.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace quillane {

enum class MessageBubbleType { text, audio, interactive };

class MessageBubble final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        // Drawn on the right; interactive messages are always passed as own.
        bool isAuthorCurrentUser = false;
        MessageBubbleType type = MessageBubbleType::text;
        // Shown on others' messages (given only with a display name).
        std::optional<UserStub> author;
        std::optional<QString> message;
        // The local time it was written, shown as "3:05 PM".
        std::optional<QDateTime> createdAt;
        // The player of an audio message.
        std::function<QWidget*(QWidget* parent)> audioBuilder;
        // The message's text in a style (links and mentions styled); none: the plain text.
        std::function<QWidget*(const QString& text, const kit::TextStyle& style, QWidget* parent)> textBuilder;
        std::optional<QString> alertText;
        std::vector<std::function<QWidget*(QWidget* parent)>> actions;
        std::function<void()> onAlertDismissed;
    };
    static constexpr int kMaxWidth = 340;
    static constexpr int kInteractiveMaxWidth = 260;
    static constexpr int kSideMargin = 54;

    explicit MessageBubble(Props props, QWidget* parent = nullptr);

    const Props& props() const { return props_; }
    // The painted bubble (inside the row's margins).
    QWidget* bubble() const { return bubble_; }

private:
    void build();

    Props props_;
    QWidget* bubble_ = nullptr;
};

}  // namespace quillane
