/*
 * Paints the full-window state pages with QPainter and places their child widgets, the loader and
 * the update button, in resizeEvent. The loader repaints at each tick of its driver and works out
 * its strokes from the driver's value alone, so no frame depends on the one before. The update and
 * maintenance pages share one scaffold, whose painting and button placement compute the same
 * vertical layout separately and have to agree. The make functions put that scaffold into a
 * ScreenWithTrafficLights and give the window buttons their own theme.
 */
#include "ui/quillane/ui/authenticated/state_pages.h"

#include "kit/widgets/text_style.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/home/traffic_lights.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_typography.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quillane {

namespace {

// The track the loader's strokes run along: one wave across the artboard.
QPainterPath loaderTrack(const QRectF& box) {
    // For the loader's 184 by 92 widget the box is 176 by 76 at (4, 8), so the track runs from x
    // 12 to 172 around y 46 with an amplitude of 21.28. The sine is subtracted because y grows
    // downwards, so the wave rises first.
    QPainterPath path;
    const double midY = box.center().y();
    const double amplitude = box.height() * 0.28;
    path.moveTo(box.left() + 8, midY);
    const int steps = 64;
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        path.lineTo(box.left() + 8 + t * (box.width() - 16), midY - amplitude * std::sin(t * 2 * M_PI));
    }
    return path;
}

void strokeSegment(QPainter& painter, const QPainterPath& path, double from, double to, const QColor& colour, double width) {
    if (to <= from) return;
    QPainterPath segment;
    const int steps = 24;
    for (int i = 0; i <= steps; ++i) {
        // The fractions are of the path's length. The clamp keeps a rounding error from leaving 0
        // to 1, the range that pointAtPercent accepts.
        const double t = std::clamp(from + (to - from) * i / steps, 0.0, 1.0);
        const QPointF point = path.pointAtPercent(t);
        if (i == 0) segment.moveTo(point);
        else segment.lineTo(point);
    }
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(segment);
}

// Our own "flow" mark: three waves, one above the other, drawn with round ends.
void paintFlowMark(QPainter& painter, const QRectF& box, const QColor& colour) {
    painter.save();
    painter.setPen(QPen(colour, std::max(1.5, box.width() / 14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    for (int row = 0; row < 3; ++row) {
        const double y = box.top() + box.height() * (0.28 + 0.22 * row);
        const double amplitude = box.height() * 0.07;
        QPainterPath wave;
        wave.moveTo(box.left() + box.width() * 0.12, y);
        // The control points lie two amplitudes off the line, yet the curve itself reaches only
        // about 0.58 of one. Both halves have the same slope where they meet in the centre, so the
        // join shows no corner.
        wave.cubicTo(box.left() + box.width() * 0.32, y - 2 * amplitude, box.left() + box.width() * 0.42, y + 2 * amplitude,
                     box.center().x(), y);
        wave.cubicTo(box.left() + box.width() * 0.58, y - 2 * amplitude, box.left() + box.width() * 0.68, y + 2 * amplitude,
                     box.right() - box.width() * 0.12, y);
        painter.drawPath(wave);
    }
    painter.restore();
}

}  // namespace

LoadingAnimation::LoadingAnimation(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loadingAnimation"));
    setFixedSize(sizeHint());
    driver_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{1800, -1, 0, 1, 0});
    driver_->addListener([this] { update(); });
    driver_->repeat(1800);
    zyn::QuillaneTheme::depend(this, [this] { update(); });
}

QColor LoadingAnimation::strokeColor(const QString& component) const {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const zyn::ColorScheme& c = theme.colorScheme();
    if (component == QLatin1String("green-line")) return c.green;
    if (component == QLatin1String("blue-line")) return c.blue;
    if (component == QLatin1String("purple-line")) return c.purple;
    if (component == QLatin1String("red-line")) return QColor::fromRgba(0xFFF84F39);
    // The background track and any unknown name end here. The red above is a fixed colour and does
    // not follow the theme.
    return c.fill;
}

void LoadingAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath track = loaderTrack(QRectF(rect()).adjusted(4, 8, -4, -8));
    painter.setPen(QPen(strokeColor(QStringLiteral("bg-line")), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(track);
    // Four strokes chase each other along the track, each a quarter of a cycle behind the last.
    const double t = driver_->value();
    const char* names[] = {"red-line", "purple-line", "blue-line", "green-line"};
    for (int i = 0; i < 4; ++i) {
        const double phase = std::fmod(t + i * 0.25, 1.0);
        // The head runs to 1.3 so that the tail can leave the track too: at phase 0.5 the stroke
        // covers 0.43 to 0.65, at 0.9 only 0.95 to 1, and from about 0.94 nothing is drawn until
        // the phase wraps. Heads are 0.325 apart and a stroke is 0.22 long, which leaves gaps
        // between the colours.
        const double head = phase * 1.3;
        const double tail = head - 0.22;
        strokeSegment(painter, track, std::max(0.0, tail), std::min(1.0, head), strokeColor(QString::fromLatin1(names[i])), 8);
    }
}

LoadingPage::LoadingPage(QWidget* parent) : QWidget(parent), animation_(new LoadingAnimation(this)) {
    setObjectName(QStringLiteral("loadingPage"));
    zyn::QuillaneTheme::depend(this, [this] { update(); });
}

void LoadingPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), zyn::QuillaneTheme::of(this).colorScheme().background);
}

void LoadingPage::resizeEvent(QResizeEvent*) {
    // A page smaller than the loader gives a negative offset, which cuts it on both sides: a width
    // of 100 gives (100 - 184) / 2 = -42.
    animation_->move((width() - animation_->width()) / 2, (height() - animation_->height()) / 2);
}

void BackgroundImage::paintEvent(QPaintEvent*) {
    // Our own offline art: a pale dawn sky with soft hills, which the dark texts sit on.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor::fromRgba(0xFFF3F1FB));
    sky.setColorAt(0.6, QColor::fromRgba(0xFFE9E6F6));
    sky.setColorAt(1, QColor::fromRgba(0xFFDCD8EE));
    painter.fillRect(rect(), sky);
    const double w = width(), h = height();
    const QColor hills[] = {QColor::fromRgba(0x336B66DA), QColor::fromRgba(0x4D8F89FA), QColor::fromRgba(0x338F89FA)};
    for (int i = 0; i < 3; ++i) {
        QPainterPath hill;
        // At a height of 1000 the left edges start at 780, 850 and 920, so each hill lies lower
        // than the one before. The fills are translucent and deepen where they overlap.
        const double base = h * (0.78 + 0.07 * i);
        hill.moveTo(0, h);
        hill.lineTo(0, base);
        hill.cubicTo(w * (0.2 + 0.1 * i), base - h * 0.12, w * (0.55 - 0.05 * i), base + h * 0.08, w, base - h * 0.05);
        hill.lineTo(w, h);
        hill.closeSubpath();
        painter.fillPath(hill, hills[i]);
    }
    painter.setBrush(QColor::fromRgba(0x40FFFFFF));
    painter.setPen(Qt::NoPen);
    // Both radii come from the height, so the disc stays round whatever the window's shape.
    painter.drawEllipse(QPointF(w * 0.8, h * 0.18), h * 0.09, h * 0.09);
}

AuthenticatedPageScaffold::AuthenticatedPageScaffold(QString title, QString subtitle, QWidget* action, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), subtitle_(std::move(subtitle)), action_(action) {
    setObjectName(QStringLiteral("authenticatedPageScaffold"));
    // The subtree uses the design system's dark theme whatever the interface theme.
    zyn::QuillaneTheme::provide(this, zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark));
    // Reparenting hands the action to the scaffold, which then deletes it. It happens before the
    // page is first shown, so the button appears together with it.
    if (action_) action_->setParent(this);
}

// Opposite margins are equal, so the box is centred: a page of 1000 by 800 gives (75, 176) with a
// size of 850 by 448.
QRectF AuthenticatedPageScaffold::box() const { return QRectF(0.075 * width(), 0.22 * height(), 0.85 * width(), 0.56 * height()); }

void AuthenticatedPageScaffold::paintEvent(QPaintEvent*) {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const bool narrow = isNarrow();
    const QRectF b = box();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = QColor::fromRgba(kTextColor);
    const double iconSize = narrow ? 36 : 42;
    paintFlowMark(painter, QRectF(b.center().x() - iconSize / 2, b.top(), iconSize, iconSize), ink);
    // On a page of 1000 by 800 the icon starts at y 176 and the title at 238; with a title height
    // of 40 the subtitle follows at 290. A change to these steps has to be made in resizeEvent
    // too.
    double y = b.top() + iconSize + 20;
    const QFont titleFont = (narrow ? theme.textTheme().h2 : theme.textTheme().h1).toFont();
    const QFont subtitleFont = (narrow ? theme.textTheme().controlsSingle : theme.textTheme().textSingle).toFont();
    painter.setPen(ink);
    painter.setFont(titleFont);
    const int titleHeight = QFontMetrics(titleFont).height();
    painter.drawText(QRectF(b.left(), y, b.width(), titleHeight), Qt::AlignHCenter | Qt::AlignTop, title_);
    y += titleHeight + 12;
    painter.setFont(subtitleFont);
    const int subtitleHeight = QFontMetrics(subtitleFont).height();
    painter.drawText(QRectF(b.left(), y, b.width(), subtitleHeight), Qt::AlignHCenter | Qt::AlignTop, subtitle_);
}

void AuthenticatedPageScaffold::resizeEvent(QResizeEvent*) {
    if (!action_) return;
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const bool narrow = isNarrow();
    const QRectF b = box();
    const double iconSize = narrow ? 36 : 42;
    const int titleHeight = QFontMetrics((narrow ? theme.textTheme().h2 : theme.textTheme().h1).toFont()).height();
    const int subtitleHeight = QFontMetrics((narrow ? theme.textTheme().controlsSingle : theme.textTheme().textSingle).toFont()).height();
    // Repeats the sum from paintEvent and adds the gap above the button: 176 + 42 + 20, a title of
    // 40, 12, a subtitle of 20 and 12 give 322. The fonts chosen by isNarrow must match as well,
    // or the button would drift from the text.
    const double y = b.top() + iconSize + 20 + titleHeight + 12 + subtitleHeight + 12;
    const QSize hint = action_->sizeHint();
    action_->setGeometry(qRound(b.center().x() - hint.width() / 2.0), qRound(y), hint.width(), hint.height());
}

namespace {

// The offline picture is light in every theme: the window buttons' circles over it take the
// light look, so that they stay visible.
void lightCircles(ScreenWithTrafficLights* page) {
    zyn::QuillaneTheme::provide(page->trafficLights(), zyn::themeFor(zyn::InterfaceTheme::light, zyn::Brightness::light));
}

}  // namespace

QWidget* makeMaintenanceModePage(QWidget* parent) {
    const AppLocalizations& t = AppLocalizations::current();
    // Without an action the scaffold's resizeEvent returns at once. The texts are handed over when
    // the page is made, so another language takes a new page.
    auto* scaffold = new AuthenticatedPageScaffold(t.maintenanceScreenTitleText(), t.maintenanceScreenDescriptionText(), nullptr);
    auto* page = new ScreenWithTrafficLights(scaffold, parent);
    page->setObjectName(QStringLiteral("maintenanceModePage"));
    lightCircles(page);
    return page;
}

QWidget* makeUpgradeNeededPage(std::function<void()> checkForUpdates, QWidget* parent) {
    const AppLocalizations& t = AppLocalizations::current();
    zyn::ZynButton::Props props;
    props.label = t.updateNeededScreenButtonText();
    props.onPressed = std::move(checkForUpdates);
    props.borderRadius = 999;
    zyn::ZynButtonStyle::Overrides overrides;
    overrides.backgroundOverride = [](const kit::InteractionState& state, QColor own) {
        // Hover is tested first and so wins over pressed and focused. At rest the fill is the same
        // colour as kTextColor; pressed or focused without hover keeps the style's own colour.
        if (state.hovered) return QColor::fromRgba(0x3DDEDDF9);
        if (!state.pressed && !state.focused) return QColor::fromRgba(0xFF26253B);
        return own;
    };
    overrides.foregroundOverride = [](const kit::InteractionState&, QColor) { return QColor(Qt::white); };
    props.style = zyn::ZynButtonStyle::withOverrides(zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::contained), std::move(overrides));
    auto* button = new zyn::ZynButton(std::move(props));
    button->setObjectName(QStringLiteral("updateNowButton"));
    auto* scaffold = new AuthenticatedPageScaffold(t.updateNeededScreenTitleText(), t.updateNeededScreenDescriptionText(), button);
    auto* page = new ScreenWithTrafficLights(scaffold, parent);
    page->setObjectName(QStringLiteral("upgradeNeededPage"));
    lightCircles(page);
    return page;
}

}  // namespace quillane
