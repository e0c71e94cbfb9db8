#pragma once

#include "kit/widgets/animated_value.h"
#include "kit/widgets/animation_driver.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QPainter;

namespace zyn {

// Which file draws an icon: the default and the optional per-size files.
struct QuillaneIconData {
    QString path;
    QString path12, path16, path20, path24, path28;

    // The file for a drawing size: the size truncated to an integer picks its own file when
    // the icon has one (12, 16, 20, 24, 28), else the default. Never the nearest other size:
    // 14 draws the default, 16.9 the 16-pixel file.
    QString fileFor(double size) const;
    friend bool operator==(const QuillaneIconData&, const QuillaneIconData&) = default;
};

namespace QuillaneIcons {
#define ICON(ident, name, path, p12, p16, p20, p24, p28) extern const QuillaneIconData ident;
#include "ui/zyn_design/src/widgets/icon/quillane_icons_table.inc"
#undef ICON
// Every icon with its name.
const QList<QPair<QString, const QuillaneIconData*>>& all();
}  // namespace QuillaneIcons

enum class BoxFit { contain, fill };

// The icon defaults in effect at a widget: the nearest installed ones, else the theme's.
IconThemeData iconDefaultsAt(const QWidget* widget);
// Installs icon defaults for a subtree (buttons install theirs with their foreground colour).
void provideIconDefaults(QWidget* host, IconThemeData data);

struct QuillaneIconProps {
    QuillaneIconData icon;
    std::optional<double> size;   // else the defaults' size, else 16
    std::optional<QColor> color;  // else the defaults' colour
    bool keepOriginalColors = false;
    BoxFit fit = BoxFit::contain;
};

// Paints an icon centred in `rect` (see QuillaneIconProps; opacity of the defaults multiplies
// the colour's alpha). Files are drawn by an SVG renderer into pixmaps cached per file, size and
// colour, tinted in source-in mode (the shapes take the colour, their alpha kept).
void paintQuillaneIcon(QPainter& painter, const QRectF& rect, const QuillaneIconProps& props,
                       const IconThemeData& defaults);

// The image of one file at a size and colour (none: untinted), from the cache.
QImage quillaneIconImage(const QString& file, QSize size, std::optional<QColor> color, qreal devicePixelRatio);

// An icon as a widget (for places that lay icons out; hosts usually paint them directly).
class QuillaneIcon final : public QWidget {
    Q_OBJECT
public:
    explicit QuillaneIcon(QuillaneIconProps props, QWidget* parent = nullptr);
    void setProps(QuillaneIconProps props);
    const QuillaneIconProps& props() const { return props_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QuillaneIconProps props_;
};

// An icon whose size and colour animate implicitly to each new value (the first shows at once).
class AnimatedQuillaneIcon final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QuillaneIconData icon;
        double size = 16;
        std::optional<QColor> color;
        std::int64_t durationMs = 100;
        kit::Curve curve;
    };
    explicit AnimatedQuillaneIcon(Props props, QWidget* parent = nullptr);
    void setProps(Props props);
    double shownSize() const { return size_.value(); }
    QColor shownColor() const { return color_.value(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Props props_;
    kit::AnimatedValue<double> size_;
    kit::AnimatedValue<QColor> color_;
};

// `chevron_down` when pointing down, else `chevron_up`, at 16 (desktop) or 20 (mobile).
QuillaneIconProps expandChevronIcon(bool pointsDown, std::optional<QColor> color);

// The data fitting the theme's brightness, drawn with its own colours.
QuillaneIconProps brightnessAdaptiveIcon(const QuillaneThemeData& theme,
                                         const std::function<QuillaneIconData(Brightness)>& builder,
                                         std::optional<double> size);

// The loading image at a height of 32, turning clockwise once every 2500 ms while shown.
class LoadingIcon final : public QWidget {
    Q_OBJECT
public:
    explicit LoadingIcon(QWidget* parent = nullptr);
    ~LoadingIcon() override;
    double turns() const;
    bool isTurning() const;
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::unique_ptr<kit::AnimationDriver> driver_;
};

}  // namespace zyn
