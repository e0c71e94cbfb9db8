/*
 * Draws themed SVG icons, both through a painter and as widgets, plus a rotating loading image. An
 * icon's props are combined with the defaults found at the widget, fileFor picks the file for the
 * size, and quillaneIconImage renders and tints it or returns it from a cache shared by all
 * callers. QuillaneIcon and AnimatedQuillaneIcon both paint through paintQuillaneIcon; the
 * animated one feeds it the size and colour of the moment. The resources have to be registered
 * before a file is opened, which ensureResources does on first use.
 */
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include "kit/widgets/color_math.h"
#include "kit/widgets/scope.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_utils/host_platform.h"

#include <QPainter>
#include <QCache>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands outside zyn.
static void initZynDesignResources() { Q_INIT_RESOURCE(assets); }

namespace zyn {

namespace {

void ensureResources() {
    // The comma expression runs the registration while initialising a static local, so it happens
    // once, on the first call, however often this is called.
    static const bool done = (initZynDesignResources(), true);
    static_cast<void>(done);
}

}  // namespace

QString QuillaneIconData::fileFor(double size) const {
    const int n = static_cast<int>(std::trunc(size));
    const QString* file = nullptr;
    switch (n) {
    case 12: file = &path12; break;
    case 16: file = &path16; break;
    case 20: file = &path20; break;
    case 24: file = &path24; break;
    case 28: file = &path28; break;
    default: break;
    }
    // A size without its own case, or with an empty entry, falls back to the default file.
    return file && !file->isEmpty() ? *file : path;
}

namespace QuillaneIcons {
// The table is a list of ICON lines that is included with different definitions of the macro. Here
// it defines the constants; the extern declarations in the header give these const objects
// external linkage.
#define ICON(ident, name, path, p12, p16, p20, p24, p28) \
    const QuillaneIconData ident{QStringLiteral(path), p12, p16, p20, p24, p28};
#include "ui/zyn_design/src/widgets/icon/quillane_icons_table.inc"
#undef ICON

const QList<QPair<QString, const QuillaneIconData*>>& all() {
    // The same table again, now as pairs of name and address. The entries point at the constants
    // and do not copy them.
    static const QList<QPair<QString, const QuillaneIconData*>> table = {
#define ICON(ident, name, path, p12, p16, p20, p24, p28) {QStringLiteral(name), &ident},
#include "ui/zyn_design/src/widgets/icon/quillane_icons_table.inc"
#undef ICON
    };
    return table;
}
}  // namespace QuillaneIcons

IconThemeData iconDefaultsAt(const QWidget* widget) {
    if (const auto* data = kit::Scope<IconThemeData>::maybeOf(widget)) return *data;
    return QuillaneTheme::of(widget).iconTheme();
}

void provideIconDefaults(QWidget* host, IconThemeData data) {
    // A host that already has a scope gets new data in it, so repeated calls do not stack scopes
    // on one widget.
    if (auto* scope = kit::Scope<IconThemeData>::on(host)) scope->setData(std::move(data));
    else new kit::Scope<IconThemeData>(host, std::move(data));
}

QImage quillaneIconImage(const QString& file, QSize size, std::optional<QColor> color, qreal dpr) {
    ensureResources();
    // Images, not pixmaps: the tinted premultiplied pixels are drawn as they are.
    static QCache<QString, QImage> cache(512);
    // The key has to name everything that changes the pixels: file, both sizes, the colour with
    // its alpha, and the pixel ratio. Leaving one out would hand a caller the image of another.
    const QString key = QStringLiteral("%1:%2x%3:%4:%5")
                            .arg(file)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(color ? QString::number(color->rgba(), 16) : QStringLiteral("orig"))
                            .arg(dpr);
    if (const QImage* cached = cache.object(key)) return *cached;
    // The image is made in device pixels: 16 by 16 at a ratio of 1.5 gives 24 by 24. Its ratio is
    // set only after painting, so the painter below works in those raw pixels.
    auto* image = new QImage(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image->fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/zyn_design/") + file);
    {
        QPainter p(image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size * dpr)));
        if (color) {
            // Source-in replaces the colour of what is already drawn and scales it by the existing
            // alpha, so the fill reaches only the shapes. It must follow the SVG rendering.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image->rect(), *color);
        }
    }
    image->setDevicePixelRatio(dpr);
    // Copied before the insert because QCache takes ownership and may delete the image at any
    // later insert. The copy shares its pixels and is cheap.
    const QImage result = *image;
    cache.insert(key, image);
    return result;
}

void paintQuillaneIcon(QPainter& painter, const QRectF& rect, const QuillaneIconProps& props,
                       const IconThemeData& defaults) {
    const double size = props.size.value_or(defaults.size > 0 ? defaults.size : 16);
    std::optional<QColor> color;
    if (!props.keepOriginalColors) {
        color = props.color.value_or(defaults.color);
        // The opacity applies to an explicit colour as well as to the default one. Icons that keep
        // their original colours skip it, since color then stays empty.
        if (defaults.opacity != 1) color = kit::scaleOpacity(*color, defaults.opacity);
    }
    const QString file = props.icon.fileFor(size);
    // The image is rounded up to whole pixels while the target keeps the exact size: 16.9 uses the
    // 16-pixel file, renders at 17 and is drawn 16.9 wide. The minimum of 1 avoids an empty image.
    const int pixels = std::max(1, static_cast<int>(std::ceil(size)));
    QSizeF drawn(size, size);
    if (props.fit == BoxFit::fill) drawn = rect.size();
    const QImage image = quillaneIconImage(file, QSize(pixels, pixels), color, painter.device()->devicePixelRatioF());
    const QRectF target(rect.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image, QRectF(QPointF(0, 0), image.size()));
    painter.restore();
}

QuillaneIcon::QuillaneIcon(QuillaneIconProps props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QuillaneTheme::depend(this, [this] { update(); });
}

void QuillaneIcon::setProps(QuillaneIconProps props) {
    // Equal props return early, which spares a layout pass and a repaint when a host sets the same
    // icon again.
    if (props.icon == props_.icon && props.size == props_.size && props.color == props_.color &&
        props.keepOriginalColors == props_.keepOriginalColors && props.fit == props_.fit) {
        return;
    }
    props_ = std::move(props);
    updateGeometry();
    update();
}

QSize QuillaneIcon::sizeHint() const {
    const int s = static_cast<int>(std::ceil(props_.size.value_or(iconDefaultsAt(this).size)));
    return {s, s};
}

void QuillaneIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintQuillaneIcon(painter, rect(), props_, iconDefaultsAt(this));
}

AnimatedQuillaneIcon::AnimatedQuillaneIcon(Props props, QWidget* parent)
    : QWidget(parent), props_(props), size_(this, props.durationMs, props.curve, [this] { update(); }),
      color_(this, props.durationMs, props.curve, [this] { update(); }) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    size_.setTarget(props.size);
    color_.setTarget(props.color.value_or(iconDefaultsAt(this).color));
}

void AnimatedQuillaneIcon::setProps(Props props) {
    props_ = std::move(props);
    // Durations and curves are set before the targets, so that the change started by setTarget
    // runs with the new ones.
    size_.setDurationMs(props_.durationMs);
    color_.setDurationMs(props_.durationMs);
    size_.setCurve(props_.curve);
    color_.setCurve(props_.curve);
    size_.setTarget(props_.size);
    color_.setTarget(props_.color.value_or(iconDefaultsAt(this).color));
    update();
}

QSize AnimatedQuillaneIcon::sizeHint() const {
    // Uses the target size, not the animated one, so the hint does not move during an animation.
    const int s = static_cast<int>(std::ceil(props_.size));
    return {s, s};
}

void AnimatedQuillaneIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The file follows the animated size: on the way from 16 to 20, a value of 18 draws the
    // default file even when both ends have their own.
    paintQuillaneIcon(painter, rect(), {props_.icon, size_.value(), color_.value(), false, BoxFit::contain},
                      iconDefaultsAt(this));
}

QuillaneIconProps expandChevronIcon(bool pointsDown, std::optional<QColor> color) {
    return {pointsDown ? QuillaneIcons::chevron_down : QuillaneIcons::chevron_up,
            platformAdaptiveValue(16.0, 20.0), color, false, BoxFit::contain};
}

QuillaneIconProps brightnessAdaptiveIcon(const QuillaneThemeData& theme,
                                         const std::function<QuillaneIconData(Brightness)>& builder,
                                         std::optional<double> size) {
    return {builder(theme.brightness()), size, std::nullopt, true, BoxFit::contain};
}

LoadingIcon::LoadingIcon(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(32, 32);
}

LoadingIcon::~LoadingIcon() = default;

// The driver exists only while the icon is shown; without one the angle is 0.
double LoadingIcon::turns() const { return driver_ ? driver_->value() : 0; }
bool LoadingIcon::isTurning() const { return driver_ && driver_->isAnimating(); }

void LoadingIcon::showEvent(QShowEvent*) {
    // A further show event while the driver exists must not restart the turn.
    if (driver_) return;
    driver_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{2500});
    driver_->addListener([this] { update(); });
    driver_->repeat(2500);
}

// Dropping the driver ends the repaints of a hidden icon; the next show creates a new one.
void LoadingIcon::hideEvent(QHideEvent*) { driver_.reset(); }

void LoadingIcon::paintEvent(QPaintEvent*) {
    ensureResources();
    static const QString file = QStringLiteral(":/zyn_design/assets/images/loading.png");
    QPixmap image;
    if (!QPixmapCache::find(file, &image)) {
        image.load(file);
        QPixmapCache::insert(file, image);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the centre before the rotation, and the image is drawn around that
    // origin, so it turns in place. A value of 0.25 turns is 90 degrees.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(turns() * 360.0);
    // The width follows the image's proportions at a height of 32: 100 by 50 gives 64. An image
    // that failed to load has height 0, and the test avoids dividing by it.
    const double w = image.height() > 0 ? 32.0 * image.width() / image.height() : 32;
    painter.drawPixmap(QRectF(-w / 2, -16, w, 32), image, image.rect());
}

}  // namespace zyn

#include "moc_quillane_icon.cpp"
