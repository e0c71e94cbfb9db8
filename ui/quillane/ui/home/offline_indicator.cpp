/*
 * Decides when the offline badge is visible, and paints it. The logic class keeps one visible flag
 * and at most one running grace timer; pauses, resumes and view model changes feed it, and it
 * calls `changed` whenever its owner should read the flag again. The badge widget knows nothing of
 * the connection and shows what setShown() gives it.
 */
#include "ui/quillane/ui/home/offline_indicator.h"

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_typography.h"

#include <QPainter>
#include <QPainterPath>

namespace quillane {

OfflineIndicatorLogic::OfflineIndicatorLogic(std::chrono::milliseconds delay, kit::TimerFactory& timers, std::function<bool()> isOffline,
                                             std::function<bool()> isResumed, std::function<void()> changed)
    : delay_(delay), timers_(timers), isOffline_(std::move(isOffline)), isResumed_(std::move(isResumed)), changed_(std::move(changed)) {
    // The first state is taken without calling `changed`, so a start while offline has the badge
    // set at once, with no grace delay.
    show_ = isOffline_();
    wasOnlineWhenPaused_ = !show_;
}

OfflineIndicatorLogic::~OfflineIndicatorLogic() {
    *alive_ = false;
    if (timer_) timer_->cancel();
}

// Records the badge, not the connection: a pause during the grace delay, with the badge still
// hidden, earns the next resume a new delay.
void OfflineIndicatorLogic::onPause() { wasOnlineWhenPaused_ = !show_; }

void OfflineIndicatorLogic::onResume() {
    // A second resume restarts the delay. Two timers must not run side by side, as a non-null
    // timer_ also tells onViewModelChanged() that the delay is on.
    if (timer_) std::exchange(timer_, nullptr)->cancel();
    if (!wasOnlineWhenPaused_) return;
    std::weak_ptr<bool> alive = alive_;
    timer_ = timers_.startTimer(delay_, [this, alive] {
        if (alive.expired()) return;
        // Cleared before `changed` runs, so that graceDelayRunning() is already false for whoever
        // reacts to it.
        timer_ = nullptr;
        show_ = isOffline_();
        changed_();
    });
}

// Suppose a delay of 3 s after a resume. Going offline at 1 s stays hidden until the timer fires
// at 3 s; coming back online at 2 s cancels the timer, and the badge never appears.
void OfflineIndicatorLogic::onViewModelChanged() {
    if (!isOffline_()) {
        if (timer_) std::exchange(timer_, nullptr)->cancel();
        if (show_) {
            show_ = false;
            changed_();
        }
        return;
    }
    // An offline change that arrives while not resumed is not lost: the badge was hidden at the
    // pause, so the next onResume() starts the timer, which asks for the connection again.
    if (isResumed_() && !timer_ && !show_) {
        show_ = true;
        changed_();
    }
}

namespace {

// Our own no-internet mark: the three arcs of a wireless signal and its dot, struck through.
void paintNoInternetIcon(QPainter& p, const QRectF& box, const QColor& colour) {
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width() / 20.0, box.height() / 20.0);
    QPen pen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF centre(10, 15.5);
    for (double radius : {4.0, 8.0, 12.0}) {
        const QRectF arc(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        // Qt counts arc angles in sixteenths of a degree from three o'clock, counterclockwise:
        // each arc runs from 45 to 135 degrees, centred on straight up.
        p.drawArc(arc, 45 * 16, 90 * 16);
    }
    p.setBrush(colour);
    p.drawEllipse(centre, 1.1, 1.1);
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(3.5, 3), QPointF(16.5, 17));
    p.restore();
}

}  // namespace

OfflineIndicatorBadge::OfflineIndicatorBadge(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("offlineIndicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    zyn::QuillaneTheme::depend(this, [this] { update(); });
    QWidget::hide();
}

void OfflineIndicatorBadge::setShown(bool shown) {
    shown_ = shown;
    setVisible(shown);
    update();
}

QSize OfflineIndicatorBadge::sizeHint() const {
    QFont font = zyn::QuillaneTheme::of(this).textTheme().textSingle.toFont();
    const int text = QFontMetrics(font).horizontalAdvance(AppLocalizations::current().offlineIndicatorText());
    // Left margin 12, icon 20, gap 8, the text, right margin 16. The first three add up to the 40
    // at which paintEvent() starts the text, so the two must change together.
    return QSize(12 + 20 + 8 + text + 16, 40);
}

void OfflineIndicatorBadge::paintEvent(QPaintEvent*) {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const zyn::ColorScheme& colors = theme.colorScheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel inwards, the one-pixel border falls on whole pixels instead of being blurred
    // over two.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(path, colors.backgroundSecondary);
    p.setPen(QPen(colors.fill, 1));
    p.drawPath(path);
    paintNoInternetIcon(p, QRectF(12, (height() - 20) / 2.0, 20, 20), colors.textSecondary);
    p.setPen(colors.textPrimary);
    p.setFont(theme.textTheme().textSingle.toFont());
    p.drawText(QRectF(40, 0, width() - 40, height()), Qt::AlignLeft | Qt::AlignVCenter, AppLocalizations::current().offlineIndicatorText());
}

}  // namespace quillane
