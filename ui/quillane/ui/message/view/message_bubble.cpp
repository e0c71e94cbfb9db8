/*
 * Stacks the given parts of one message inside a painted frame: alert, author, player, text, time,
 * actions, each left out when its prop is missing. Everything is laid out once, in the
 * constructor; the parts raise a running content width, and the end of build() turns that width
 * into the bubble's size. Label fonts and colours are taken from the theme at that moment, while
 * the frame reads the theme at each paint.
 */
#include "ui/quillane/ui/message/view/message_bubble.h"

#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/utils/quillane_date_format.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace quillane {

namespace {

constexpr double kRadius = 16, kTailRadius = 6;

QColor onBlue() { return QColor::fromRgba(0xFFF7F7FF); }

// The bubble's shape and fill.
class BubbleFrame final : public QWidget {
public:
    BubbleFrame(bool own, bool interactive, QWidget* parent) : QWidget(parent), own_(own), interactive_(interactive) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const zyn::ColorScheme colours = zyn::QuillaneTheme::of(this).colorScheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The tighter corner is at the bottom, on the side the bubble leans to: own gives 16 left
        // and 6 right, others 6 left and 16 right.
        const double bottomLeft = own_ ? kRadius : kTailRadius, bottomRight = own_ ? kTailRadius : kRadius;
        QPainterPath path;
        path.moveTo(r.left() + kRadius, r.top());
        // Qt counts angles counter-clockwise from three o'clock, so start 90 and sweep -90 turn
        // the top right corner clockwise. arcTo() first draws a straight line to its start, which
        // makes the edges; the four corners must therefore stay in this clockwise order.
        path.arcTo(QRectF(r.right() - 2 * kRadius, r.top(), 2 * kRadius, 2 * kRadius), 90, -90);
        path.arcTo(QRectF(r.right() - 2 * bottomRight, r.bottom() - 2 * bottomRight, 2 * bottomRight, 2 * bottomRight), 0, -90);
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bottomLeft, 2 * bottomLeft, 2 * bottomLeft), 270, -90);
        path.arcTo(QRectF(r.left(), r.top(), 2 * kRadius, 2 * kRadius), 180, -90);
        path.closeSubpath();
        if (interactive_) {
            painter.fillPath(path, colours.background);
            painter.setPen(QPen(colours.fill, 1));
            painter.drawPath(path);
        } else {
            painter.fillPath(path, own_ ? colours.blue : colours.fill);
        }
    }

private:
    bool own_;
    bool interactive_;
};

QLabel* label(const QString& text, const kit::TextStyle& style, const QColor& colour, QWidget* parent) {
    auto* shown = new QLabel(text, parent);
    shown->setFont(style.toFont());
    shown->setWordWrap(true);
    QPalette palette = shown->palette();
    palette.setColor(QPalette::WindowText, colour);
    shown->setPalette(palette);
    return shown;
}

// "Alice Smith" gives "Alice"; leading blanks are skipped, and an empty or blank name gives an
// empty string instead of an index error.
QString firstWord(const QString& name) { return name.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0); }

}  // namespace

MessageBubble::MessageBubble(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) { build(); }

void MessageBubble::build() {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(parentWidget() ? parentWidget() : this);
    const zyn::ColorScheme& colours = theme.colorScheme();
    const zyn::QuillaneTextTheme& text = theme.textTheme();
    const bool interactive = props_.type == MessageBubbleType::interactive;
    // Interactive messages take the own side whatever the caller set; the author line below is
    // skipped for them for the same reason.
    const bool own = props_.isAuthorCurrentUser || interactive;

    auto* line = new QHBoxLayout(this);
    // Text and audio keep 54 free on the far side: own gets 54 left and 0 right, others 0 left and
    // 54 right. An interactive bubble gets 0 on both.
    line->setContentsMargins(own && !interactive ? kSideMargin : 0, 0, own ? 0 : kSideMargin, 6);
    line->setSpacing(0);
    bubble_ = new BubbleFrame(own, interactive, this);
    const int maxWidth = interactive ? kInteractiveMaxWidth : kMaxWidth;
    bubble_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* content = new QVBoxLayout(bubble_);
    const int padding = interactive ? 11 : 12;
    content->setContentsMargins(padding, interactive ? 11 : 10, padding, interactive ? 11 : 10);
    content->setSpacing(0);
    // As wide as its widest part, at most the kind's width. A styled text tells its own width (the
    // names its mentions show once the people are known), so then the layout decides.
    int natural = 0;
    bool adaptive = false;

    if (own && props_.alertText && !props_.alertText->isEmpty()) {
        auto* header = new QHBoxLayout;
        header->setSpacing(4);
        header->addWidget(new zyn::QuillaneIcon({zyn::QuillaneIcons::info, 16, colours.purple}, bubble_));
        QLabel* alert = label(*props_.alertText, text.metadataSingle, colours.purple, bubble_);
        alert->setObjectName(QStringLiteral("messageAlert"));
        alert->setWordWrap(false);
        header->addWidget(alert, 1);
        if (props_.onAlertDismissed) {
            zyn::ZynButton::Props dismiss;
            dismiss.icon = zyn::QuillaneIcons::dismiss;
            dismiss.style = zyn::IconZynButtonStyle::make(zyn::ZynButtonVariant::text);
            dismiss.fixedSize = QSizeF(20, 20);
            dismiss.padding = QMarginsF(2, 2, 2, 2);
            dismiss.onPressed = props_.onAlertDismissed;
            auto* button = new zyn::ZynButton(std::move(dismiss), bubble_);
            button->setObjectName(QStringLiteral("messageAlertDismiss"));
            header->addWidget(button);
        }
        content->addLayout(header);
        content->addSpacing(6);
        // The running width counts content without the padding, so this asks for the full width:
        // for an interactive bubble 260 - 22 = 238, and the padding brings it back to 260.
        natural = std::max(natural, maxWidth - 2 * padding);
    }
    if (!own && props_.author && props_.author->displayName) {
        auto* authorLine = new QHBoxLayout;
        authorLine->setSpacing(6);
        authorLine->setContentsMargins(0, 0, 0, 4);
        UserAvatar::Props avatar;
        avatar.user = *props_.author;
        avatar.size = 16;
        authorLine->addWidget(new UserAvatar(std::move(avatar), bubble_));
        const QString first = firstWord(*props_.author->displayName);
        QLabel* author = label(first, text.controlsMulti, colours.textSecondary, bubble_);
        author->setObjectName(QStringLiteral("taskDetailsMessageAuthor"));
        author->setWordWrap(false);
        authorLine->addWidget(author);
        authorLine->addStretch(1);
        content->addLayout(authorLine);
        // 22 is the 16 of the avatar and the 6 of spacing before the name.
        natural = std::max(natural, 22 + QFontMetrics(text.controlsMulti.toFont()).horizontalAdvance(first));
    }
    if (props_.type == MessageBubbleType::audio && props_.audioBuilder) {
        if (QWidget* player = props_.audioBuilder(bubble_)) {
            content->addSpacing(own ? 4 : 0);
            content->addWidget(player);
            content->addSpacing(own ? 4 : 0);
            // The waveform takes what the button and the time leave: the bubble is as wide as it may be.
            bubble_->setMinimumWidth(maxWidth);
            // More than the content can take, since the padding is still to be added; std::min
            // below cuts 340 + 24 back to 340.
            natural = maxWidth;
        }
    }
    if (props_.message && !props_.message->isEmpty()) {
        kit::TextStyle style = text.controlsMulti;
        style.color = interactive ? colours.purple : own ? onBlue() : colours.textPrimary;
        QWidget* body = props_.textBuilder ? props_.textBuilder(*props_.message, style, bubble_) : nullptr;
        adaptive = body != nullptr;
        // No builder, or one that returned null: the text goes into a plain label the user can
        // select from.
        if (!body) {
            QLabel* plain = label(*props_.message, style, *style.color, bubble_);
            plain->setTextInteractionFlags(Qt::TextSelectableByMouse);
            body = plain;
        }
        body->setObjectName(QStringLiteral("taskDetailsMessageText"));
        content->addWidget(body);
        const QFontMetrics metrics(style.toFont());
        // The longest line of a text with breaks decides, not their sum; each gets 4 spare pixels.
        for (const QString& part : props_.message->split(QLatin1Char('\n'))) natural = std::max(natural, metrics.horizontalAdvance(part) + 4);
    }
    if (props_.createdAt) {
        const QString time = QuillaneDateFormat::format12HourHoursMinutes(*props_.createdAt);
        QColor colour = own ? onBlue() : colours.textSecondary;
        if (own) colour.setAlphaF(0.6);
        content->addSpacing(own ? 4 : 6);
        QLabel* at = label(time, text.metadataSingle, colour, bubble_);
        at->setWordWrap(false);
        at->setObjectName(QStringLiteral("taskDetailsMessageTime"));
        content->addWidget(at);
        natural = std::max(natural, QFontMetrics(text.metadataSingle.toFont()).horizontalAdvance(time));
    }
    if (!props_.actions.empty()) {
        content->addSpacing(16);
        auto* actions = new QHBoxLayout;
        actions->setSpacing(own ? 8 : 0);
        actions->addStretch(1);
        // Each maker gets the bubble as parent and may return null, which is skipped. The stretch
        // before them pushes the buttons to the right.
        for (const auto& make : props_.actions)
            if (QWidget* action = make(bubble_)) actions->addWidget(action);
        content->addLayout(actions);
        natural = maxWidth;
    }
    if (adaptive) {
        // Only a ceiling: the body may still change its width once its names are known. A minimum
        // set for a player above stays in force.
        bubble_->setMaximumWidth(maxWidth);
    } else {
        // A plain label's own hint wraps a long text short of the bubble's width: the bubble is as
        // wide as the text written on one line, at most the kind's width.
        const int width = std::min(maxWidth, natural + 2 * padding);
        // A plain text 100 wide gives 100 + 4 + 24 = 128; one 400 wide would need 428 and is cut
        // to 340, where it wraps.
        bubble_->setMaximumWidth(width);
        // Minimum and maximum meet at this width, so the bubble neither shrinks to the label's
        // hint nor stretches with the window.
        bubble_->setMinimumWidth(std::max(bubble_->minimumWidth(), width));
    }
    // The stretch takes the free width: before the bubble it pushes it to the right, after it to
    // the left.
    if (own) line->addStretch(1);
    line->addWidget(bubble_);
    if (!own) line->addStretch(1);
}

}  // namespace quillane

#include "moc_message_bubble.cpp"
