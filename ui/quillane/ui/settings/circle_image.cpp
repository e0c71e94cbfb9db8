/*
 * Builds a CachedImage of fixed size that paints its picture clipped to a circle, and gives it one
 * factory for the mark used both while loading and after a failure.
 */
#include "ui/quillane/ui/settings/circle_image.h"

#include "ui/quillane/design_system/components/images/cached_image.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace quillane {

QWidget* makeCircleImage(const std::optional<QString>& url, double size, const zyn::QuillaneIconData& placeholderIcon, QWidget* parent) {
    // Captures copies, because the image can call this after makeCircleImage has returned and
    // placeholderIcon is only a reference. Each call makes a new widget without a parent, which
    // the caller has to take over.
    const auto placeholder = [size, placeholderIcon] {
        struct Mark final : QWidget {
            zyn::QuillaneIconData icon;
            void paintEvent(QPaintEvent*) override {
                QPainter painter(this);
                painter.setRenderHint(QPainter::Antialiasing);
                // Looked up at each paint, so a repaint uses the colors then in force.
                const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
                painter.setPen(Qt::NoPen);
                painter.setBrush(theme.colorScheme().fill);
                painter.drawEllipse(QRectF(rect()));
                // The icon takes half the width and is centered: in a 40 pixel mark it is 20
                // across, 10 from each edge.
                const double inner = width() / 2.0;
                zyn::paintQuillaneIcon(painter, QRectF((width() - inner) / 2, (height() - inner) / 2, inner, inner),
                                       {icon, inner, theme.colorScheme().textSecondary}, theme.iconTheme());
            }
        };
        auto* mark = new Mark;
        mark->icon = placeholderIcon;
        mark->setFixedSize(int(size), int(size));
        return static_cast<QWidget*>(mark);
    };
    RemoteImage::Props props;
    props.url = url.value_or(QString());
    props.placeholder = placeholder;
    props.errorPlaceholder = placeholder;
    props.width = size;
    props.height = size;
    props.imageBuilder = [](QPainter& painter, const QRectF& rect, const QImage& image) {
        QPainterPath circle;
        circle.addEllipse(rect);
        // save() and restore() keep the circular clip from reaching whatever is painted next with
        // the same painter.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(circle);
        paintImageFitted(painter, rect, image, ImageFit::cover);
        painter.restore();
    };
    auto* image = new CachedImage(std::move(props), parent);
    // The widget's size is cut to whole pixels, as the mark's is, while the props keep the exact
    // value.
    image->setFixedSize(int(size), int(size));
    return image;
}

}  // namespace quillane
