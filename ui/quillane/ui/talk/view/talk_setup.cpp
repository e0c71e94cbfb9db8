/*
 * Draws the set-up of the talk dialog: a blurred, moving background with a tutorial and a
 * permission step above it. Both steps are built once and stay in place, and a single fade value
 * decides how much of each is seen. The set-up's view model notifies, sync() writes the texts and
 * buttons for the first missing permission, and presses call the view model, whose changes come
 * back through sync(). Fonts and colours are applied apart from that by restyle(), which also runs
 * when the theme changes.
 */
#include "ui/quillane/ui/talk/view/talk_setup.h"

#include "kit/async/detached.h"
#include "kit/widgets/animation_driver.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/paint.h"
#include "kit/widgets/transform_effect.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace quillane::talk {

namespace {

// Shared by the text slide and the fade between the two steps, so both take the same time when
// they start together.
constexpr std::int64_t kSwitchMs = 175;
constexpr std::int64_t kBackgroundMs = 5000;
constexpr double kBlurSigma = 43;
constexpr double kTutorialBand = 300;

double radians(double degrees) { return degrees * M_PI / 180.0; }
double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Index 0 of each array holds the value at the start of the animation and index 1 the value at its
// end. Positions are offsets from the centre of the widget, and the skews are in degrees.
struct Shape {
    QColor color;
    QSizeF size[2];
    QPointF position[2];
    double skewX[2];
    double skewY[2];
    kit::Curve curve;
};

// Draws one shape at time t. The shape's own curve turns t into p, and size, position and skew are
// all interpolated with that p. With p at 0.5, a position going from (50, 50) to (-20, 40) gives
// (15, 45).
void paintShape(QPainter& painter, const QPointF& centre, const Shape& shape, double t) {
    const double p = shape.curve.transform(t);
    const QSizeF size(lerp(shape.size[0].width(), shape.size[1].width(), p), lerp(shape.size[0].height(), shape.size[1].height(), p));
    const QPointF at(lerp(shape.position[0].x(), shape.position[1].x(), p), lerp(shape.position[0].y(), shape.position[1].y(), p));
    painter.save();
    painter.translate(centre + at);
    // Combined with the translation already set, so the shear acts around the shape's own centre
    // and does not move it. A skew of -20 degrees becomes a factor of about -0.35.
    painter.setTransform(QTransform().shear(radians(lerp(shape.skewX[0], shape.skewX[1], p)), radians(lerp(shape.skewY[0], shape.skewY[1], p))),
                         true);
    QColor fill = shape.color;
    // About half opaque, so the colours mix where shapes overlap.
    fill.setAlpha(127);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // A corner radius equal to the height rounds the short sides fully.
    const double radius = std::min(size.height(), size.width() / 2);
    // The rectangle is centred on the origin, which the translation has put at the shape's
    // position. For a size of 177 by 150 the radius is 88.5 across and is limited to 75 down,
    // which makes a full ellipse.
    painter.drawRoundedRect(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), radius, std::min(radius, size.height() / 2));
    painter.restore();
}

QLabel* makeLabel(QWidget* parent, const QString& text, Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(alignment);
    // Keeps a text with angle brackets from being read as rich text, which QLabel would otherwise
    // detect by itself.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// One line of text cut with an ellipsis where it does not fit.
class ElidedLine final : public QLabel {
public:
    ElidedLine(const QString& text, QWidget* parent) : QLabel(text, parent) {
        // The ignored width lets a row give the line less room than its text needs; a plain QLabel
        // would ask for the full width and the ellipsis would not come into play. The fixed height
        // takes the one text line from sizeHint().
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setMinimumWidth(0);
    }
    QSize sizeHint() const override { return QSize(fontMetrics().horizontalAdvance(text()), fontMetrics().height()); }

protected:
    // Replaces QLabel's painting and cuts the text at the current width, so a resize needs no
    // further work. The colour comes from the palette, where setTextColor() puts it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

void setTextColor(QWidget* widget, QColor color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

}  // namespace

// ---- background -------------------------------------------------------------------------------

TalkSetupBackground::TalkSetupBackground(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("talkSetupBackground"));
    // The background is decoration only, so mouse events pass it by.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    driver_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{kBackgroundMs});
    driver_->addListener([this] { update(); });
}

TalkSetupBackground::~TalkSetupBackground() = default;

double TalkSetupBackground::progress() const { return driver_->value(); }

void TalkSetupBackground::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A show event can come while the animation runs; the check keeps it from jumping back to the
    // start.
    if (!driver_->isAnimating()) driver_->repeat(kBackgroundMs, true);
}

void TalkSetupBackground::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Stops the driver while hidden, since each of its steps asks for a repaint with a costly
    // blur.
    driver_->stop();
}

void TalkSetupBackground::paintEvent(QPaintEvent*) {
    // An image without width or height is null and cannot be painted on.
    if (width() <= 0 || height() <= 0) return;
    const QColor schemeColor = zyn::QuillaneTheme::of(this).colorScheme().purple;
    // Built at each paint, so the second shape follows the theme's colour without a listener.
    const Shape shapes[] = {
        {QColor(0xF8, 0x4F, 0x39), {QSizeF(177, 150), QSizeF(177, 150)}, {QPointF(50, 50), QPointF(-20, 40)}, {0, 0}, {-20, -10},
         kit::curves::easeInOut()},
        {schemeColor, {QSizeF(153, 115), QSizeF(180, 200)}, {QPointF(0, -50), QPointF(80, 20)}, {-20, -30}, {-2, -10},
         kit::Curve::cubic(0.785, 0.135, 0.15, 0.86)},
        {QColor(0xF9, 0x85, 0xE1), {QSizeF(195, 187), QSizeF(200, 100)}, {QPointF(-30, -30), QPointF(-40, -40)}, {-5, -5}, {-10, -10},
         kit::Curve::cubic(0.55, 0.055, 0.675, 0.19)},
    };
    // The shapes are drawn into an image first because the blur works on finished pixels. A new
    // QImage holds undefined content, so it is cleared to transparent before use.
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The block ends this painter before blurImage() changes the image it paints on.
        QPainter shapesPainter(&image);
        shapesPainter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(width() / 2.0, height() / 2.0);
        for (const Shape& shape : shapes) paintShape(shapesPainter, centre, shape, driver_->value());
    }
    kit::blurImage(image, kBlurSigma);
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), image);
}

// ---- sliding text -----------------------------------------------------------------------------

SlidingText::SlidingText(QFont font, int maxWidth, QWidget* parent) : QWidget(parent), font_(std::move(font)), maxWidth_(maxWidth) {
    slide_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{kSwitchMs});
    // Starts at the end of the slide, the resting state in which the current text is drawn in
    // full.
    slide_->setValue(1);
    slide_->addListener([this] { update(); });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

SlidingText::~SlidingText() = default;

// Slides only from one visible text to another; a first text, or one set while hidden, stands at
// once. An unchanged text returns early, so repeated calls from sync() do not restart a running
// slide. If a third text comes during a slide, the second becomes the old one and the first
// disappears.
void SlidingText::setText(const QString& text) {
    if (text == text_) return;
    old_ = text_;
    text_ = text;
    updateGeometry();
    if (old_.isEmpty() || !isVisible()) {
        old_.clear();
        slide_->setValue(1);
    } else {
        slide_->setValue(0);
        slide_->forward();
    }
    update();
}

void SlidingText::setColor(const QColor& color) {
    color_ = color;
    update();
}

void SlidingText::setTextFont(const QFont& font) {
    font_ = font;
    // The height depends on the font and the text, so the layout has to ask for the size again.
    updateGeometry();
    update();
}

// Measures the wrapped text in a box of the allowed width and a height of 10000, large enough not
// to limit it. The result is rounded up, so 40.2 gives 41 and the last line is not cut.
int SlidingText::textHeight(const QString& text, int width) const {
    const QFontMetricsF metrics(font_);
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, std::min(width, maxWidth_), 10000), Qt::AlignHCenter | Qt::TextWordWrap, text);
    return static_cast<int>(std::ceil(bounds.height()));
}

// Never less than one line, so an empty text still keeps its place in the column.
int SlidingText::heightForWidth(int width) const { return std::max(textHeight(text_, width), QFontMetrics(font_).height()); }

QSize SlidingText::sizeHint() const { return QSize(maxWidth_, heightForWidth(maxWidth_)); }

void SlidingText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font_);
    const double t = kit::curves::easeInOut().transform(slide_->value());
    const int width = std::min(this->width(), maxWidth_);
    // Centres the text area when the widget is wider than the limit: at a width of 300 and a limit
    // of 208 the box starts at 46.
    const QRectF box((this->width() - width) / 2.0, 0, width, height());
    const auto draw = [&](const QString& text, double opacity, double dx) {
        if (text.isEmpty() || opacity <= 0) return;
        painter.setOpacity(opacity);
        painter.setPen(color_);
        painter.drawText(box.translated(dx, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
    };
    // With t at 0.5 both texts have opacity 0.5, the old one 1.5 to the left and the new one 2 to
    // the right of its final place. At t 1 the old text has opacity 0 and is skipped.
    draw(old_, 1 - t, -3 * t);
    draw(text_, t, 4 * (1 - t));
}

// ---- the screen -------------------------------------------------------------------------------

TalkSetup::TalkSetup(std::shared_ptr<TalkSetupViewModel> viewModel, QWidget* parent) : QWidget(parent), vm_(std::move(viewModel)) {
    setObjectName(QStringLiteral("talkSetup"));
    background_ = new TalkSetupBackground(this);
    buildTutorial();
    buildPermissions();
    showingTutorial_ = vm_->showTutorial();
    fade_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{kSwitchMs});
    fade_->setValue(showingTutorial_ ? 1 : 0);
    // Effects that draw what they hold through a picture of it when a part of it fades through
    // an effect of its own (a button): drawn straight, that part would begin a second painter.
    auto* tutorialOpacity = new kit::TransformEffect(tutorial_);
    auto* permissionsOpacity = new kit::TransformEffect(permissions_);
    tutorial_->setGraphicsEffect(tutorialOpacity);
    permissions_->setGraphicsEffect(permissionsOpacity);
    // The value 1 means the tutorial and 0 the permissions. At 0.25 both are visible, with
    // opacities 0.25 and 0.75. At either end the unseen step is hidden as well, because a
    // transparent widget would still take clicks and the keyboard.
    const auto applyFade = [this, tutorialOpacity, permissionsOpacity] {
        const double v = fade_->value();
        tutorialOpacity->setOpacity(v);
        permissionsOpacity->setOpacity(1 - v);
        tutorial_->setVisible(v > 0);
        permissions_->setVisible(v < 1);
    };
    fade_->addListener(applyFade);
    // Applies the starting value by hand, as the listener runs only when the driver reports a
    // change.
    applyFade();

    std::weak_ptr<bool> alive = alive_;
    listener_ = vm_->addListener([this, alive] {
        if (!alive.expired()) sync();
    });
    zyn::QuillaneTheme::depend(this, [this, alive] {
        if (!alive.expired()) restyle();
    });
    restyle();
    sync();
}

// The view model is shared with the container and can outlive this view, so the listener has to be
// removed.
TalkSetup::~TalkSetup() {
    alive_.reset();
    vm_->removeListener(listener_);
}

void TalkSetup::buildTutorial() {
    const AppLocalizations& l10n = AppLocalizations::current();
    tutorial_ = new QWidget(this);
    tutorial_->setObjectName(QStringLiteral("talkTutorial"));
    auto* column = new QVBoxLayout(tutorial_);
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(0);
    column->addStretch();
    tutorialTitle_ = new SlidingText(QFont(), 208, tutorial_);
    // Set while the widget is not yet visible, so the title stands without a slide.
    tutorialTitle_->setText(l10n.talkTutorialTitle());
    column->addWidget(tutorialTitle_);
    column->addSpacing(20);
    const std::pair<const zyn::QuillaneIconData*, QString> bullets[] = {
        {&zyn::QuillaneIcons::task, l10n.talkTutorialBullet1()},
        {&zyn::QuillaneIcons::content, l10n.talkTutorialBullet2()},
        {&zyn::QuillaneIcons::inbox, l10n.talkTutorialBullet3()},
        {&zyn::QuillaneIcons::globe, l10n.talkTutorialBullet4()},
    };
    auto* list = new QWidget(tutorial_);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    for (const auto& [icon, text] : bullets) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* glyph = new zyn::QuillaneIcon(zyn::QuillaneIconProps{*icon, 16.0}, list);
        bulletIcons_.push_back(glyph);
        row->addWidget(glyph);
        QLabel* line = new ElidedLine(text, list);
        bullets_.push_back(line);
        row->addWidget(line, 1);
        rows->addLayout(row);
    }
    // The icon takes 16 and the spacing 10, which leaves 214 for the text; a longer line gets an
    // ellipsis.
    list->setFixedWidth(240);
    column->addWidget(list, 0, Qt::AlignHCenter);
    column->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch();
    zyn::ZynButton::Props go;
    go.label = l10n.talkTutorialSubmit();
    go.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::highContrast);
    go.minSize = QSizeF(36, 36);
    std::weak_ptr<bool> alive = alive_;
    std::shared_ptr<TalkSetupViewModel> vm = vm_;
    // Only asks the view model to end the tutorial. The fade to the permissions starts in sync(),
    // once showTutorial() has become false.
    go.onPressed = [vm, alive] {
        if (!alive.expired()) kit::startDetached(vm->dismissTutorial());
    };
    letsGo_ = new zyn::ZynButton(std::move(go), tutorial_);
    letsGo_->setObjectName(QStringLiteral("talkTutorialSubmit"));
    bottom->addWidget(letsGo_);
    column->addLayout(bottom);
}

// Creates the widgets without texts or actions; sync() fills them in as soon as a permission is
// missing. The stretches above and below keep the middle part centred between the counter and the
// bottom row.
void TalkSetup::buildPermissions() {
    permissions_ = new QWidget(this);
    permissions_->setObjectName(QStringLiteral("talkPermissions"));
    auto* column = new QVBoxLayout(permissions_);
    column->setContentsMargins(24, 24, 24, 0);
    column->setSpacing(0);
    counter_ = makeLabel(permissions_, QString(), Qt::AlignHCenter);
    column->addWidget(counter_);
    column->addStretch();
    title_ = new SlidingText(QFont(), 260, permissions_);
    column->addWidget(title_);
    column->addSpacing(8);
    description_ = new SlidingText(QFont(), 227, permissions_);
    column->addWidget(description_);
    column->addSpacing(20);
    permissionButton_ = new zyn::ZynButton(zyn::ZynButton::Props{}, permissions_);
    permissionButton_->setObjectName(QStringLiteral("talkPermissionButton"));
    column->addWidget(permissionButton_, 0, Qt::AlignHCenter);
    column->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    continue_ = new zyn::ZynButton(zyn::ZynButton::Props{}, permissions_);
    continue_->setObjectName(QStringLiteral("talkSetupContinue"));
    bottom->addWidget(continue_);
    column->addLayout(bottom);
}

// The background and the two steps overlap and so are placed by hand, not by a layout.
void TalkSetup::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    background_->setGeometry(rect());
    // The bottom rows keep the dialog's 14 margin; the tutorial's content sits in a band of 300.
    const QRect inner = rect().adjusted(0, 0, -14, -14);
    const int band = std::min(static_cast<int>(kTutorialBand), inner.height());
    // QRect::bottom() is one less than top plus height, hence the 1. In a view of 360 by 500 the
    // inner height is 486, so the band of 300 starts at 186. If the inner height is below 300, the
    // band takes all of it.
    tutorial_->setGeometry(QRect(inner.left(), inner.bottom() + 1 - band, inner.width(), band));
    permissions_->setGeometry(inner);
}

// Runs from the constructor and at each theme change, so it sets fonts and colours only and leaves
// texts and buttons to sync().
void TalkSetup::restyle() {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const auto& colors = theme.colorScheme();
    const auto& text = theme.textTheme();
    tutorialTitle_->setTextFont(text.h3.toFont());
    tutorialTitle_->setColor(colors.textPrimary);
    for (QLabel* line : bullets_) {
        line->setFont(text.textSingle.toFont());
        setTextColor(line, colors.textPrimary);
    }
    QColor faded = colors.textPrimary;
    faded.setAlphaF(0.4);
    for (QWidget* icon : bulletIcons_) {
        // The cast holds because buildTutorial() puts nothing but QuillaneIcon objects into
        // bulletIcons_. Starting from the icon's present props keeps its glyph and size.
        auto* glyph = static_cast<zyn::QuillaneIcon*>(icon);
        zyn::QuillaneIconProps props = glyph->props();
        props.color = faded;
        glyph->setProps(props);
    }
    QColor counter = colors.textPrimary;
    counter.setAlphaF(0.6);
    counter_->setFont(text.metadataSingle.toFont());
    setTextColor(counter_, counter);
    title_->setTextFont(text.h3.toFont());
    title_->setColor(colors.textPrimary);
    description_->setTextFont(text.textMulti.toFont());
    description_->setColor(colors.textSecondary);
}

void TalkSetup::sync() {
    const bool tutorial = vm_->showTutorial();
    // Compared with the last known step so that other notifications do not restart a running fade.
    // This comes before the early return below, so the fade also starts when no permission is
    // missing.
    if (tutorial != showingTutorial_) {
        showingTutorial_ = tutorial;
        fade_->animateTo(tutorial ? 1 : 0, kSwitchMs);
    }
    const std::vector<TalkSetupPermission> missing = vm_->missingPermissions();
    if (missing.empty()) return;  // nothing to ask: the container moves on
    const AppLocalizations& l10n = AppLocalizations::current();
    // One permission is asked for at a time. When the first has left the list, the next becomes
    // the front and its texts slide in.
    const TalkSetupPermission shown = missing.front();
    const QString counter = talkSetupStepCounter(*vm_);
    // A single space keeps the label one line high, so the rows below do not move; stepCounter()
    // trims it away again.
    counter_->setText(counter.isEmpty() ? QStringLiteral(" ") : counter);
    const bool microphone = shown == TalkSetupPermission::microphone;
    title_->setText(microphone ? l10n.talkPermissionMicrophoneTitle() : l10n.talkPermissionSystemAudioTitle());
    description_->setText(microphone ? l10n.talkPermissionMicrophoneDescription() : l10n.talkPermissionSystemAudioDescription());

    const TalkPermissionButton button = talkPermissionButton(shown, *vm_);
    zyn::ZynButton::Props props;
    props.label = button.usesIcon ? button.label : button.emoji + QStringLiteral("  ") + button.label;
    if (button.usesIcon) props.icon = microphone ? zyn::QuillaneIcons::microphone : zyn::QuillaneIcons::sound;
    props.style = zyn::PlainZynButtonStyle::make(button.look == TalkPermissionButton::Look::highContrast ? zyn::ZynButtonVariant::highContrast
                                                                                                     : zyn::ZynButtonVariant::bright);
    props.minSize = QSizeF(36, 36);
    // Once granted it stays, without dimming, and takes no press.
    if (!button.enabled) props.disabledOpacity = 1.0;
    // The callback is set only while the button may be pressed, and it goes through
    // pressPermission(), which checks the state again.
    if (button.enabled) {
        QPointer<TalkSetup> self(this);
        props.onPressed = [self] {
            if (self) self->pressPermission();
        };
    }
    permissionButton_->setProps(std::move(props));

    zyn::ZynButton::Props next;
    next.label = talkSetupContinueLabel(*vm_);
    next.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::highContrast);
    next.minSize = QSizeF(36, 36);
    next.labelChangeMs = 175;
    if (talkSetupContinueEnabled(*vm_)) {
        std::weak_ptr<bool> alive = alive_;
        std::shared_ptr<TalkSetupViewModel> vm = vm_;
        // The list is checked again at the moment of the press, since it may have become empty
        // after these props were set.
        next.onPressed = [vm, alive] {
            if (!alive.expired() && !vm->missingPermissions().empty()) vm->validatePermission();
        };
    }
    continue_->setProps(std::move(next));
}

// Works out the front permission and its button anew, so a late press acts on the present state.
// If the button requests, the asynchronous request is started detached; otherwise the matching
// settings are opened, where the user can grant the permission.
void TalkSetup::pressPermission() {
    const std::vector<TalkSetupPermission> missing = vm_->missingPermissions();
    if (missing.empty()) return;
    const TalkSetupPermission shown = missing.front();
    const TalkPermissionButton button = talkPermissionButton(shown, *vm_);
    if (!button.enabled) return;
    if (shown == TalkSetupPermission::microphone) {
        if (button.requests)
            kit::startDetached(vm_->requestMicrophonePermission());
        else
            vm_->openMicrophoneSettings();
    } else {
        if (button.requests)
            kit::startDetached(vm_->requestSystemAudioPermission());
        else
            vm_->openSystemAudioSettings();
    }
}

QString TalkSetup::stepCounter() const { return counter_->text().trimmed(); }
// showingTutorial_ changes when the fade starts, so during a fade this returns the title of the
// step that is coming in.
QString TalkSetup::title() const { return showingTutorial_ ? tutorialTitle_->text() : title_->text(); }
QString TalkSetup::description() const { return showingTutorial_ ? QString() : description_->text(); }

}  // namespace quillane::talk

#include "moc_talk_setup.cpp"
