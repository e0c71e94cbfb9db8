/*
 * Shows a task's chat as a column of day headers and message bubbles. setMessages() compares the
 * new list with the one shown and, when it differs, stores it and calls rebuild(), which drops
 * every row and builds them all again; a theme change takes the same path with the stored
 * messages. Alongside the widgets, rebuild() keeps a text line per row, which shownRows() returns.
 * Each rebuild ends with the `rebuilt` signal, also when the list is empty and the widget hides.
 */
#include "ui/quillane/ui/task_details/view/task_details_messages_list.h"

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/auto_style_text/view/auto_style_text.h"
#include "ui/quillane/ui/task_details/task_details_values.h"
#include "ui/quillane/utils/quillane_date_format.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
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

constexpr int kBubbleMaxWidth = 340;
constexpr int kSideMargin = 54;
constexpr double kBubbleRadius = 16, kTailRadius = 6;

QColor onBlue() { return QColor::fromRgba(0xFFF7F7FF); }

// One message's bubble: rounded, the corner at the author's side smaller.
class Bubble final : public QWidget {
public:
    Bubble(bool own, bool interactive, QWidget* parent) : QWidget(parent), own_(own), interactive_(interactive) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const zyn::ColorScheme colours = zyn::QuillaneTheme::of(this).colorScheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half of the 1 pixel outline, so that it stays inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The smaller corner is at the bottom right for own messages and at the bottom left for
        // others.
        const double bottomLeft = own_ ? kBubbleRadius : kTailRadius, bottomRight = own_ ? kTailRadius : kBubbleRadius;
        QPainterPath path;
        // Runs clockwise from the top edge: each arc sweeps -90 degrees, and arcTo() draws the
        // straight side that leads to it.
        path.moveTo(r.left() + kBubbleRadius, r.top());
        path.arcTo(QRectF(r.right() - 2 * kBubbleRadius, r.top(), 2 * kBubbleRadius, 2 * kBubbleRadius), 90, -90);
        path.arcTo(QRectF(r.right() - 2 * bottomRight, r.bottom() - 2 * bottomRight, 2 * bottomRight, 2 * bottomRight), 0, -90);
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bottomLeft, 2 * bottomLeft, 2 * bottomLeft), 270, -90);
        path.arcTo(QRectF(r.left(), r.top(), 2 * kBubbleRadius, 2 * kBubbleRadius), 180, -90);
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
    // Lets a long text wrap within the bubble's maximum width; without it the text would be cut
    // off there.
    shown->setWordWrap(true);
    QPalette palette = shown->palette();
    palette.setColor(QPalette::WindowText, colour);
    shown->setPalette(palette);
    return shown;
}

// "  Sam Lee" gives "Sam". A name that is empty or all blanks gives an empty string, since
// value(0) tolerates an empty list.
QString firstWord(const QString& name) { return name.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0); }

}  // namespace

TaskDetailsMessagesList::TaskDetailsMessagesList(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("taskDetailsMessages"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // Labels take their fonts and colours from the theme when they are created, so a new theme
    // means new rows.
    zyn::QuillaneTheme::depend(this, [this] { rebuild(); });
    hide();
}

// Returns whether the rows were rebuilt. Messages are compared by their toString(), so an
// unchanged list keeps its widgets, and a change that toString() leaves out does not show.
bool TaskDetailsMessagesList::setMessages(const std::vector<ChatMessage>& messages) {
    QStringList keys;
    for (const ChatMessage& m : messages) keys << m.toString();
    if (keys == shownKeys_) return false;
    shownKeys_ = std::move(keys);
    // Stored before the rebuild, which reads shown_ and not the argument.
    shown_ = messages;
    rebuild();
    return true;
}

QStringList TaskDetailsMessagesList::shownRows() const { return rows_; }

// Looks for the object name that rebuild() gives each bubble; null when no bubble has that id.
QWidget* TaskDetailsMessagesList::bubbleOf(const QString& messageId) const {
    return findChild<QWidget*>(QStringLiteral("taskDetailsMessage:") + messageId);
}

// Asks the layout directly, as wrapped texts make the height depend on the width.
int TaskDetailsMessagesList::heightForWidth(int width) const { return column_->totalHeightForWidth(width); }

void TaskDetailsMessagesList::addRow(QWidget* row) {
    column_->addWidget(row);
    // Shown now, not when the layout gets to it: the height asked for right after a rebuild (a
    // theme's change on a shown page) counts the new rows.
    row->show();
}

void TaskDetailsMessagesList::rebuild() {
    // takeAt() hands over the layout item but not its widget, so both are disposed of here. The
    // widget is hidden at once and deleted later, because a rebuild may be started from an event
    // that one of these rows is still handling.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    rows_.clear();
    setVisible(!shown_.empty());
    if (shown_.empty()) {
        updateGeometry();
        // Listeners are told of an emptied list too.
        emit rebuilt();
        return;
    }
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const zyn::ColorScheme& colours = theme.colorScheme();
    const zyn::QuillaneTextTheme& text = theme.textTheme();
    const AppLocalizations& l10n = AppLocalizations::current();

    for (const ChatDay& day : chatMessagesByDay(shown_)) {
        const QString header = chatDayText(day.day);
        QLabel* headerLabel = label(header, text.metadataSingle, colours.textSecondary, this);
        headerLabel->setAlignment(Qt::AlignCenter);
        headerLabel->setContentsMargins(0, 12, 0, 12);
        addRow(headerLabel);
        rows_ << header;
        for (const ChatMessage& message : day.messages) {
            const bool interactive = message.messageType == MessageType::dueDateChangeSuggested;
            // A due date suggestion counts as own whoever wrote it: it stands at the right and has
            // no author line.
            const bool own = message.isAuthorCurrentUser || interactive;
            auto* row = new QWidget(this);
            auto* line = new QHBoxLayout(row);
            // Own messages keep 54 free at the left and others 54 at the right, while a suggestion
            // may use the whole row. All have 6 below.
            line->setContentsMargins(own && !interactive ? kSideMargin : 0, 0, own ? 0 : kSideMargin, 6);
            auto* bubble = new Bubble(own, interactive, row);
            bubble->setObjectName(QStringLiteral("taskDetailsMessage:") + message.id);
            bubble->setMaximumWidth(interactive ? 260 : kBubbleMaxWidth);
            bubble->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
            auto* content = new QVBoxLayout(bubble);
            content->setContentsMargins(12, 10, 12, 10);
            content->setSpacing(0);
            const QColor textColour = interactive ? colours.purple : own ? onBlue() : colours.textPrimary;
            if (!own && !message.displayName.isEmpty()) {
                QLabel* author = label(firstWord(message.displayName), text.controlsMulti, colours.textSecondary, bubble);
                author->setObjectName(QStringLiteral("taskDetailsMessageAuthor"));
                author->setContentsMargins(0, 0, 0, 4);
                content->addWidget(author);
            }
            // A suggestion's message holds a number, divided by 86400 to give whole days: "172800"
            // gives 2 and "90000" gives 1. Text that is not a number reads as 0.
            const QString bodyText =
                interactive ? l10n.dueDateChangeSuggestedMessageText(int(message.message.toLongLong() / 86400)) : message.message;
            if (message.messageType == MessageType::audio) {
                auto* recording = new zyn::QuillaneIcon({zyn::QuillaneIcons::microphone, 20, own ? onBlue() : colours.textSecondary}, bubble);
                content->addWidget(recording, 0, Qt::AlignLeft);
            } else {
                // Styled text needs a view model, and each message gets one from its own call to
                // the factory. Without a factory, and for suggestions, a plain selectable label is
                // used.
                if (props_.makeTextViewModel && !interactive) {
                    AutoStyleText::Props styled;
                    styled.text = bodyText;
                    styled.style = text.controlsMulti;
                    styled.style.color = textColour;
                    styled.selectable = true;
                    styled.viewModel = props_.makeTextViewModel();
                    styled.urlHandler = props_.urlHandler;
                    auto* body = new AutoStyleText(std::move(styled), bubble);
                    body->setObjectName(QStringLiteral("taskDetailsMessageText"));
                    content->addWidget(body);
                } else {
                    QLabel* body = label(bodyText, text.controlsMulti, textColour, bubble);
                    body->setObjectName(QStringLiteral("taskDetailsMessageText"));
                    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
                    content->addWidget(body);
                }
            }
            // Stays empty for a suggestion, which then has no time label, no width for it below
            // and no time in rows_.
            QString time;
            if (!interactive) {
                time = QuillaneDateFormat::format12HourHoursMinutes(localDateTimeOf(message.createdAt));
                QColor timeColour = own ? onBlue() : colours.textSecondary;
                if (own) timeColour.setAlphaF(0.6);
                content->addSpacing(own ? 4 : 6);
                QLabel* at = label(time, text.metadataSingle, timeColour, bubble);
                at->setObjectName(QStringLiteral("taskDetailsMessageTime"));
                content->addWidget(at);
            }
            // As wide as its longest line, at most the bubble's width.
            int natural = QFontMetrics(text.metadataSingle.toFont()).horizontalAdvance(time);
            // Others' bubbles must also fit the author's first name; the maximum leaves the widest
            // part in charge.
            if (!own) natural = std::max(natural, QFontMetrics(text.controlsMulti.toFont()).horizontalAdvance(firstWord(message.displayName)));
            if (message.messageType == MessageType::audio) {
                // The microphone icon is 20 wide, and the recording's message text is not shown,
                // so it is not measured.
                natural = std::max(natural, 20);
            } else {
                // The text as written (a mention's markup is longer than the name it shows).
                const QFontMetrics metrics(text.controlsMulti.toFont());
                // Measured line by line, as a line break starts a new line in the bubble; the 4 is
                // slack for each.
                for (const QString& part : bodyText.split(QLatin1Char('\n'))) natural = std::max(natural, metrics.horizontalAdvance(part) + 4);
            }
            // The 24 is the content's margins of 12 on both sides. A longest line of 100 gives 100
            // + 4 + 24 = 128; one of 500 gives 528, so the bubble stops at 340 and the text wraps.
            bubble->setMaximumWidth(std::min(bubble->maximumWidth(), natural + 24));
            // The stretch goes before an own bubble and after another's, which pushes each to its
            // side.
            if (own) line->addStretch(1);
            line->addWidget(bubble);
            if (!own) line->addStretch(1);
            addRow(row);
            // A row reads as id, side and time. For a suggestion the time is empty, and trimmed()
            // removes the blank left at the end.
            rows_ << QStringLiteral("%1 %2 %3").arg(message.id, own ? QStringLiteral("mine") : QStringLiteral("theirs"), time).trimmed();
        }
    }
    // The parent layout has to ask for the height again, as the new rows may need a different one.
    updateGeometry();
    emit rebuilt();
}

}  // namespace quillane
