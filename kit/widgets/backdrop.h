#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace kit {

// How the blurred picture meets what lies behind it.
enum class BackdropBlend {
    source,    // the blur replaces what is behind ("src")
    sourceIn,  // the same over an opaque window (source-in keeps the destination's alpha)
    color,     // hue and saturation of the blur, luminosity of what is behind
};

// The "color" blend of two opaque pictures of one size: each pixel takes the hue and saturation
// of `source` and the luminosity of `backdrop`.
QImage colorBlend(const QImage& source, const QImage& backdrop);

// What lies behind `widget` within `area` (in the coordinates of its window's root): the own
// paint of each ancestor and, under each link of the chain, the siblings below it with their
// subtrees; never the widget's own subtree or anything stacked above. Parts of `area` outside
// the window repeat the nearest edge pixels. `scale` (at most 1) paints a smaller picture of the
// same area: its size is the area's in the window's device pixels times `scale` (its device
// pixel ratio stays the window's).
QImage renderBehind(const QWidget* widget, const QRect& area, double scale = 1);

// A blur of what lies behind the widget's rect, at `sigma`, within `clip` (widget coordinates;
// none: the whole rect) and at `opacity`. The picture is taken at most once per frame, in the
// frame's pre-paint phase, and only after something behind repainted within reach of the blur
// (its rect grown by 3 sigma) or the widget or an ancestor moved or resized: an idle window
// takes no pictures. The widget paints every pixel of its rect (outside the clip, what is behind
// as it was taken), so the widgets below are not repainted when it or what lies above it
// changes.
class BackdropBlur final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        double sigma = 0;
        BackdropBlend blend = BackdropBlend::source;
        std::optional<QPainterPath> clip;
        double opacity = 1;
        // Below 1: what lies behind is painted at this scale and blurred, and the blur is
        // enlarged as it is drawn. For a large sigma, whose blur keeps no detail a full-size
        // picture would add, it costs a fraction. The picture of what is behind is then kept
        // only where it shows (a clip, an opacity below 1 or the colour blend).
        double pictureScale = 1;
    };

    explicit BackdropBlur(Props props, QWidget* parent = nullptr);
    ~BackdropBlur() override;
    void setProps(Props props);
    const Props& props() const { return props_; }

    // Pictures taken so far.
    int grabCount() const { return grabs_; }
    // The blurred picture of the widget's rect (after the blend), and what lay behind it (see
    // `pictureScale`), at the widget's size.
    QImage blurred() const { return atWidgetSize(blurred_); }
    QImage behind() const { return atWidgetSize(behind_); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect reach() const;  // the rect grown by 3 sigma, in root coordinates
    QImage atWidgetSize(const QImage& image) const;
    bool isBehind(const QWidget* widget) const;
    void watchChain();
    void markDirty();
    void takePicture();

    Props props_;
    QImage blurred_, behind_;
    std::vector<QPointer<QWidget>> chain_;
    int grabs_ = 0;
    bool dirty_ = false;
    bool rendering_ = false;
};

}  // namespace kit
