/*
 * Draws a pill-shaped card that stands for one meeting and hands the meeting's id to a callback
 * when it is activated by click, key or its round button. Mouse handlers only change the hover and
 * press flags and then call refresh(), which pushes that state into the child button and the
 * animated background. Painting reads the animated value and the button's position, so the layout
 * set on resize also decides how much room the text gets.
 */
#include "ui/quillane/ui/document/page/view/document_page_meeting_card.h"

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace quillane {

namespace {

constexpr int kBadge = 36;
constexpr int kInset = 10;
constexpr int kButton = 20;

}  // namespace

// Builds the line under the title, such as "Mar 4, 2025 · 45 min". The month name is English
// whatever the system locale, and the day is the viewer's local one: a start at 23:30 UTC falls on
// the next day at UTC+2.
QString meetingTranscriptMetadata(const MeetingStub& meeting) {
    const QString date = QLocale(QLocale::English).toString(meeting.startedAt.toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
    // Without a duration the date stands alone, with no separator after it.
    if (!meeting.duration) return date;
    // Adding 30 before the division rounds to the nearest minute: 89 gives 119 / 60 = 1 and 90
    // gives 120 / 60 = 2. The floor of 1 keeps a 10-second meeting from reading "0 min".
    const auto minutes = std::max<std::int64_t>(1, (meeting.duration->count() + 30) / 60);
    return date + QStringLiteral(" · ") + QString::number(minutes) + QStringLiteral(" min");
}

DocumentPageMeetingCard::DocumentPageMeetingCard(MeetingStub meeting, std::function<void(const QString&)> openTranscript, QWidget* parent)
    : QWidget(parent), meeting_(std::move(meeting)), openTranscript_(std::move(openTranscript)),
      background_(this, 100, {}, [this] { update(); }) {
    setObjectName(QStringLiteral("documentPageMeetingCard"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(kHeight);
    background_.setTarget(0);
    button_ = new zyn::ZynButton({}, this);
    button_->setObjectName(QStringLiteral("meetingTranscriptOpenButton"));
    // Must follow the creation of button_, which refresh() dereferences.
    refresh();
}

QSize DocumentPageMeetingCard::sizeHint() const { return {360, kHeight}; }

void DocumentPageMeetingCard::refresh() {
    const bool on = isEmphasised();
    zyn::ZynButton::Props props;
    // The arrow in the bright style while the card is hovered or pressed, the content mark otherwise.
    props.icon = on ? zyn::QuillaneIcons::arrow_right : zyn::QuillaneIcons::content;
    props.style = zyn::PlainZynButtonStyle::make(on ? zyn::ZynButtonVariant::bright : zyn::ZynButtonVariant::contained);
    props.fixedSize = QSizeF(kButton, kButton);
    props.padding = QMarginsF();
    props.tooltip = AppLocalizations::current().meetingTranscriptCardAction();
    props.tooltipOffset = 12;
    props.tooltipPreferBelow = false;
    props.onPressed = [this] { open(); };
    button_->setProps(std::move(props));
    background_.setTarget(on ? 1 : 0);
    update();
}

// The shared end of all three ways to activate the card. Without a callback it does nothing.
void DocumentPageMeetingCard::open() {
    if (openTranscript_) openTranscript_(meeting_.id);
}

void DocumentPageMeetingCard::resizeEvent(QResizeEvent*) {
    button_->setGeometry(width() - kInset - 6 - kButton, (height() - kButton) / 2, kButton, kButton);
}

void DocumentPageMeetingCard::paintEvent(QPaintEvent*) {
    const auto theme = zyn::QuillaneTheme::of(this);
    const auto& colours = theme.colorScheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half of the 1.5 pen width, so the outline is not cut off at the widget's edge.
    const QRectF pill = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QColor fill = colours.fillSubtle;
    // Scales the colour's own alpha by the animation, so at 0 only the outline shows and at 1 the
    // full subtle fill.
    fill.setAlphaF(fill.alphaF() * background_.value());
    p.setBrush(fill);
    p.setPen(QPen(hasFocus() ? colours.textSecondary : colours.fill, 1.5));
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    // The conversation badge.
    const QRectF badge(kInset, (height() - kBadge) / 2.0, kBadge, kBadge);
    p.setPen(Qt::NoPen);
    p.setBrush(colours.fill);
    p.drawEllipse(badge);
    zyn::paintQuillaneIcon(p, QRectF(badge.center() - QPointF(10, 10), QSizeF(20, 20)), {zyn::QuillaneIcons::conversation, 20, colours.textPrimary},
                           zyn::iconDefaultsAt(this));
    // The title over the date and length, each on one line.
    const int left = int(badge.right()) + 10;
    // Text stops 10 short of the button. At a width of 360 the button starts at 324 and the text
    // at 56, leaving 258; a very narrow card gets 0 instead of a negative width.
    const int room = std::max(0, button_->x() - 10 - left);
    const QFont titleFont = theme.textTheme().controlsSingle.toFont();
    const QFont metaFont = theme.textTheme().metadataSingle.toFont();
    const QFontMetrics titleMetrics(titleFont), metaMetrics(metaFont);
    // Both lines and the gap of 2 between them are centred as one block.
    const int block = titleMetrics.height() + 2 + metaMetrics.height();
    const int top = (height() - block) / 2;
    p.setFont(titleFont);
    p.setPen(colours.textPrimary);
    p.drawText(QRect(left, top, room, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(AppLocalizations::current().meetingTranscriptCardTitle(), Qt::ElideRight, room));
    p.setFont(metaFont);
    p.setPen(colours.textSecondary);
    p.drawText(QRect(left, top + titleMetrics.height() + 2, room, metaMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               metaMetrics.elidedText(meetingTranscriptMetadata(meeting_), Qt::ElideRight, room));
}

void DocumentPageMeetingCard::enterEvent(QEnterEvent*) {
    hovered_ = true;
    refresh();
}

void DocumentPageMeetingCard::leaveEvent(QEvent*) {
    hovered_ = false;
    // Leaving also drops the press, so a later release opens nothing without a new press.
    pressed_ = false;
    refresh();
}

void DocumentPageMeetingCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    refresh();
}

void DocumentPageMeetingCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // Cleared before refresh(), so the card no longer counts as pressed when its look is
    // recomputed.
    const bool wasPressed = std::exchange(pressed_, false);
    refresh();
    // Releasing outside the card cancels the click. open() comes last, so no member is touched
    // after the callback has run.
    if (wasPressed && rect().contains(event->position().toPoint())) open();
}

void DocumentPageMeetingCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        open();
        return;
    }
    // Other keys go to the base class, which ignores them so that the parent can handle them.
    QWidget::keyPressEvent(event);
}

}  // namespace quillane

#include "moc_document_page_meeting_card.cpp"
