/*
 * Draws a divider as two tinted SVG pieces and fits it into the editor's component pipeline. The
 * builder turns a DividerNode into a view model with its colour already resolved, then makes a
 * component from that model. Components paint from a picture cache that the builder creates once
 * and shares with them, so dividers of equal look and size reuse the same images.
 */
#include "ui/quillane/ui/document/editor/view/divider_component.h"

#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/view/app_node_components.h"
#include "ui/quillane/ui/document/editor/view/text_block_components.h"

#include "kit/editor/view/node_components.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QSvgRenderer>

#include <map>
#include <memory>
#include <tuple>
#include <typeinfo>

namespace quillane {

namespace {

using kit::editor::ComponentViewModel;
using kit::editor::DocumentNode;
using kit::editor::NodeComponent;

constexpr qreal kPieceHeight = 32;
constexpr qreal kLeftWidth = 112;
constexpr qreal kRightStart = 110;  // the pieces overlap by 2
constexpr qreal kSpace = 6;

// The builder's pictures: one renderer per asset, and the tinted pictures at the sizes drawn
// (a few per divider and window width; let go of when they pile up).
class DividerPictures {
public:
    // Returns the tinted piece, rendering it on a miss. The key holds the logical size and the
    // ratio in hundredths (1.25 becomes 125), so a window moved to a screen of another density
    // gets its own picture.
    QImage piece(bool left, int variant, QSize size, qreal pixelRatio, QColor color) const {
        const auto key = std::make_tuple(left, variant, size.width(), size.height(), int(pixelRatio * 100), color.rgba());
        if (auto it = tinted_.find(key); it != tinted_.end()) return it->second;
        // Tested before the new picture goes in, so the map holds 97 at most. Images already
        // handed out survive the clearing, as QImage shares its pixels by reference count.
        if (tinted_.size() > 96) tinted_.clear();
        QSvgRenderer& renderer = rendererFor(dividerAsset(left, variant));
        QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
        // Set before painting, so that the painter works in logical units: 112 x 32 at a ratio of
        // 1.5 fills 168 x 48 pixels.
        image.setDevicePixelRatio(pixelRatio);
        // A new QImage holds undefined pixels. If the asset does not load, this transparent
        // picture is what gets cached and drawn.
        image.fill(Qt::transparent);
        if (renderer.isValid()) {
            QPainter painter(&image);
            renderer.render(&painter, QRectF(QPointF(), QSizeF(size)));
            // Source-in: the strokes' coverage in the divider's colour.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(QRectF(QPointF(), QSizeF(size)), color);
        }
        return tinted_[key] = image;
    }

private:
    QSvgRenderer& rendererFor(const QString& asset) const {
        auto& renderer = renderers_[asset];
        if (!renderer) {
            renderer = std::make_unique<QSvgRenderer>(asset);
            // Lets the right piece stretch to the width asked for while its height stays fixed.
            renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
        }
        return *renderer;
    }

    // Mutable because components hold the cache through a const pointer. No lock guards the two
    // maps, so piece() must be called from one thread.
    mutable std::map<QString, std::unique_ptr<QSvgRenderer>> renderers_;
    mutable std::map<std::tuple<bool, int, int, int, int, QRgb>, QImage> tinted_;
};

class DividerComponent final : public kit::editor::BlockDocumentComponent, public NodeComponent {
public:
    DividerComponent(const DividerComponentViewModel& vm, std::shared_ptr<const DividerPictures> pictures)
        : vm_(vm), pictures_(std::move(pictures)) {}
    const ComponentViewModel& viewModel() const override { return vm_; }
    // The cast is unchecked: the caller must pass a DividerComponentViewModel.
    void setViewModel(const ComponentViewModel& vm) override { vm_ = static_cast<const DividerComponentViewModel&>(vm); }
    void layout(qreal width) override { setSize(QSizeF(width, vm_.padding.top() + kSpace + kPieceHeight + kSpace + vm_.padding.bottom())); }
    QSizeF size() const override { return BlockDocumentComponent::size(); }
    void paint(QPainter& painter) const override {
        const QRectF box = QRectF(QPointF(), size()).marginsRemoved(vm_.padding);
        if (vm_.selected) {
            // Painted before the pieces, so the tint (alpha 40 of 255) lies behind the strokes.
            QColor highlight = vm_.color;
            highlight.setAlpha(40);
            painter.fillRect(box, highlight);
        }
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const qreal top = box.top() + kSpace;
        // In a box 600 wide the left piece covers 0 to 112 and the right one 110 to 600; in one 80
        // wide the left piece is squeezed to 80 and the right one is left out.
        const QRectF left(box.left(), top, std::min(kLeftWidth, box.width()), kPieceHeight);
        painter.drawImage(left, pictures_->piece(true, vm_.variantIndex, left.size().toSize(), ratio, vm_.color));
        if (box.width() > kRightStart) {
            const QRectF right(box.left() + kRightStart, top, box.width() - kRightStart, kPieceHeight);
            painter.drawImage(right, pictures_->piece(false, vm_.variantIndex, right.size().toSize(), ratio, vm_.color));
        }
    }

private:
    DividerComponentViewModel vm_;
    std::shared_ptr<const DividerPictures> pictures_;
};

class DividerBuilder final : public kit::editor::ComponentBuilder {
public:
    DividerBuilder(bool dark, std::function<void(QString)> reportInvalid) : dark_(dark), report_(std::move(reportInvalid)) {}
    std::unique_ptr<ComponentViewModel> createViewModel(const kit::editor::Document&, const DocumentNode& node) const override {
        // An exact type match: a class derived from DividerNode gets null as well.
        if (typeid(node) != typeid(DividerNode)) return nullptr;
        const auto& divider = static_cast<const DividerNode&>(node);
        auto vm = std::make_unique<DividerComponentViewModel>();
        vm->nodeId = node.id();
        vm->colorIndex = divider.drawnColorIndex();
        vm->variantIndex = divider.drawnVariantIndex();
        // The drawn index differs from the stored one when the stored one could not be used. The
        // model carries the drawn index, while the message names the stored one.
        if (vm->colorIndex != divider.colorIndex()) report_(node.id(), QStringLiteral("Invalid color index: %1").arg(divider.colorIndex()));
        if (vm->variantIndex != divider.variantIndex())
            report_(node.id(), QStringLiteral("Invalid variant index: %1").arg(divider.variantIndex()));
        vm->color = dividerColor(vm->colorIndex, dark_);
        return vm;
    }
    std::unique_ptr<NodeComponent> createComponent(const kit::editor::ComponentContext&, const ComponentViewModel& vm) const override {
        if (typeid(vm) != typeid(DividerComponentViewModel)) return nullptr;
        return std::make_unique<DividerComponent>(static_cast<const DividerComponentViewModel&>(vm), pictures_);
    }

private:
    // Fixed at construction and baked into the colours of the view models, so a change of theme
    // needs a new builder.
    bool dark_;
    InvalidValueReport report_;
    std::shared_ptr<const DividerPictures> pictures_ = std::make_shared<DividerPictures>();
};

}  // namespace

QString dividerAsset(bool left, int variant) {
    // The variant goes into the path unchecked; the component passes the node's drawn index.
    return QStringLiteral(":/zyn_design/assets/dividers/divider_%1_%2.svg").arg(left ? QStringLiteral("left") : QStringLiteral("right")).arg(variant);
}

kit::editor::ComponentBuilderPtr dividerComponentBuilder(bool dark, std::function<void(QString message)> reportInvalid) {
    return std::make_shared<DividerBuilder>(dark, std::move(reportInvalid));
}

}  // namespace quillane
