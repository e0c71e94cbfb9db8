/*
 * Lays out and paints the blocks of a document from view models. A text block keeps its own copy
 * of its model, and layout() turns that into input for a LaidOutText; paint() then draws
 * background, leading mark, selection, text and overlay in that order, with hooks through which
 * list items, tasks, quotes and hints add their parts. Images follow the same cycle without a text
 * layout. After setViewModel(), layout() has to run before paint(), since sizes and lines still
 * belong to the old model.
 */
#include "kit/editor/view/node_components.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kit::editor {

// The selection is not part of the input, which is why layout() can skip the text work when only
// the selection changed.
TextLayoutInput TextComponentViewModel::layoutInput() const {
    TextLayoutInput input;
    input.text = text;
    input.style = textStyle;
    input.styler = textStyleBuilder;
    input.inlineViewBuilders = inlineViewBuilders;
    input.direction = textDirection;
    input.alignment = textAlignment;
    input.composingRegion = composingRegion;
    input.showComposingUnderline = showComposingRegionUnderline;
    input.composingUnderline = composingRegionUnderlineStyle;
    input.spellingErrors = spellingErrors;
    input.spellingErrorUnderline = spellingErrorUnderlineStyle;
    return input;
}

bool TextComponentViewModel::textEquals(const TextComponentViewModel& o) const {
    return baseEquals(o) && text == o.text && textStyle == o.textStyle && textStyleBuilder == o.textStyleBuilder &&
           inlineViewBuilders == o.inlineViewBuilders &&
           textDirection == o.textDirection && textAlignment == o.textAlignment && selection == o.selection &&
           selectionColor == o.selectionColor && highlightWhenEmpty == o.highlightWhenEmpty &&
           composingRegion == o.composingRegion && composingRegionUnderlineStyle == o.composingRegionUnderlineStyle &&
           showComposingRegionUnderline == o.showComposingRegionUnderline && spellingErrors == o.spellingErrors &&
           spellingErrorUnderlineStyle == o.spellingErrorUnderlineStyle;
}

std::shared_ptr<const InlineTextStyler> noStyleBuilder() {
    // One shared instance: a new pointer on each call would make equal models compare as changed
    // and lay their text out again.
    static const auto builder = std::make_shared<const InlineTextStyler>([](const AttributionSet&, QTextCharFormat&) {});
    return builder;
}

// Subclasses cast viewModel() down to their own model type, so clone() has to keep the real type.
TextNodeComponent::TextNodeComponent(const TextComponentViewModel& viewModel)
    : viewModel_(static_cast<TextComponentViewModel*>(viewModel.clone().release())) {}

void TextNodeComponent::setViewModel(const ComponentViewModel& viewModel) {
    viewModel_.reset(static_cast<TextComponentViewModel*>(viewModel.clone().release()));
}

void TextNodeComponent::layout(qreal width) {
    const QMarginsF& p = viewModel_->padding;
    // With width 400, no padding and a leading of 26 the text gets 374; the floor of 1 holds when
    // the margins take more than the width.
    const qreal inner = std::max<qreal>(1, width - p.left() - p.right() - leadingWidth());
    // Only a changed text or width lays the text out again; a selection change only repaints.
    const TextLayoutInput input = viewModel_->layoutInput();
    if (!(input == text_.input()) || inner != text_.width() || text_.lineHeight() == 0) text_.layout(input, inner);
    textOrigin_ = QPointF(p.left() + leadingWidth(), p.top());
    size_ = QSizeF(width, p.top() + text_.height() + p.bottom());
}

void TextNodeComponent::paint(QPainter& painter) const {
    paintBackground(painter);
    paintLeading(painter);
    const auto& vm = *viewModel_;
    if (vm.selection && vm.selection->isValid()) {
        if (!vm.selection->isCollapsed()) {
            for (const QRectF& box : text_.getBoxesForSelection(*vm.selection))
                painter.fillRect(box.translated(textOrigin_), vm.selectionColor);
        }
        // An empty text has no selection boxes, so a strip 5 wide at the caret stands in to show
        // that the block is selected.
        if (vm.highlightWhenEmpty && vm.text.isEmpty()) {
            const QRectF caret = text_.caretRect(0).translated(textOrigin_);
            painter.fillRect(QRectF(caret.left(), caret.top(), 5, caret.height()), vm.selectionColor);
        }
    }
    text_.paint(painter, textOrigin_);
    paintOver(painter);
}

void HintComponent::paintOver(QPainter& painter) const {
    const auto& vm = static_cast<const HintComponentViewModel&>(viewModel());
    if (!vm.text.isEmpty() || vm.hintText.isEmpty()) return;
    // Laid out on each paint, at the text's width so that it wraps in the same column; its height
    // does not count towards the block's size.
    LaidOutText hint;
    TextLayoutInput input;
    input.text = AttributedText(vm.hintText);
    input.style = vm.hintStyle;
    hint.layout(input, laidOutText().width());
    hint.paint(painter, textOrigin());
}

qreal ListItemComponent::leadingWidth() const {
    const auto& vm = static_cast<const ListItemComponentViewModel&>(viewModel());
    // Each indent level adds 26, starting with one: indent 0 gives 26 and indent 2 gives 78.
    return 26.0 * (vm.indent + 1);
}

void ListItemComponent::paintLeading(QPainter& painter) const {
    const auto& vm = static_cast<const ListItemComponentViewModel&>(viewModel());
    const QRectF line = laidOutText().caretRect(0).translated(textOrigin());
    const qreal right = textOrigin().x() - 8;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (vm.ordered) {
        painter.setFont(vm.textStyle.toFont());
        painter.setPen(vm.dotColor);
        painter.drawText(QRectF(right - 40, line.top(), 40, line.height()), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(vm.ordinal) + QLatin1Char('.'));
    } else {
        const qreal r = 2.5;
        painter.setPen(Qt::NoPen);
        painter.setBrush(vm.dotColor);
        // With the text at x 26, right is 18 and the dot's centre 14, so it spans 11.5 to 16.5.
        painter.drawEllipse(QPointF(right - 4, line.center().y()), r, r);
    }
    painter.restore();
}

TaskComponent::TaskComponent(const TaskComponentViewModel& viewModel, std::function<void()> onToggle)
    : TextNodeComponent(viewModel), onToggle_(std::move(onToggle)) {}

// Both painting and the press test use this rectangle. It is 18 square, starts 26 before the text,
// which leaves a gap of 8, and is centred on the first line.
QRectF TaskComponent::checkboxRect() const {
    const QRectF line = laidOutText().caretRect(0).translated(textOrigin());
    return QRectF(textOrigin().x() - 26, line.center().y() - 9, 18, 18);
}

// Accepts presses up to 4 outside the box, a target 26 square, and reports them as not handled
// when there is no callback. It changes no state here: the box looks different only after a new
// view model arrives.
bool TaskComponent::handlePress(QPointF point) {
    if (!checkboxRect().adjusted(-4, -4, 4, 4).contains(point) || !onToggle_) return false;
    onToggle_();
    return true;
}

void TaskComponent::paintLeading(QPainter& painter) const {
    const auto& vm = static_cast<const TaskComponentViewModel&>(viewModel());
    const QRectF box = checkboxRect();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (vm.isComplete) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(vm.checkboxColor);
        painter.drawRoundedRect(box, 5, 5);
        QPen pen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        QPainterPath check;
        check.moveTo(box.left() + 4.5, box.center().y());
        check.lineTo(box.left() + 7.5, box.bottom() - 5);
        check.lineTo(box.right() - 4, box.top() + 5);
        painter.drawPath(check);
    } else {
        painter.setPen(QPen(vm.checkboxColor, 1.5));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen's width of 1.5, so the outline's outer edge lies on the box.
        painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 5, 5);
    }
    painter.restore();
}

void BlockquoteComponent::paintBackground(QPainter& painter) const {
    const auto& vm = static_cast<const BlockquoteComponentViewModel&>(viewModel());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(vm.backgroundColor);
    painter.drawRoundedRect(QRectF(QPointF(), size()), vm.borderRadius, vm.borderRadius);
    painter.restore();
}

ImageComponent::ImageComponent(const ImageComponentViewModel& viewModel) : viewModel_(viewModel) {}

void ImageComponent::setViewModel(const ComponentViewModel& viewModel) {
    viewModel_ = static_cast<const ImageComponentViewModel&>(viewModel);
}

// Needs the size set by layout(). A picture of 100 by 50 in a box 600 by 50 stays 100 by 50 and
// starts 250 from the box's left; the box's height is what keeps it from being enlarged.
QRectF ImageComponent::pictureRect() const {
    const QRectF box = QRectF(QPointF(), size()).marginsRemoved(viewModel_.padding);
    if (viewModel_.image.isNull()) return box;
    const QSizeF picture = QSizeF(viewModel_.image.size()).scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.left() + (box.width() - picture.width()) / 2, box.top(), picture.width(), picture.height());
}

void ImageComponent::layout(qreal width) {
    qreal height = viewModel_.height;
    if (const QImage& image = viewModel_.image; !image.isNull()) {
        // The picture at the column's width, smaller ones at their own size, tall ones held.
        const qreal inner = std::max<qreal>(1, width - viewModel_.padding.left() - viewModel_.padding.right());
        const qreal scale = std::min<qreal>(1, inner / image.width());
        // A picture of 1200 by 800 in an inner width of 600 is scaled by 0.5 to a height of 400.
        // With a maximum of 300 it is held there, and pictureRect() narrows it to 450.
        height = std::min(viewModel_.maxImageHeight, image.height() * scale);
    }
    setSize(QSizeF(width, viewModel_.padding.top() + height + viewModel_.padding.bottom()));
}

void ImageComponent::paint(QPainter& painter) const {
    const QRectF box = pictureRect();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (!viewModel_.image.isNull()) {
        QPainterPath rounded;
        rounded.addRoundedRect(box, 8, 8);
        painter.setClipPath(rounded);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(box, viewModel_.image);
        painter.setClipping(false);
    } else {
        painter.setBrush(viewModel_.placeholderColor);
        painter.drawRoundedRect(box, 8, 8);
    }
    if (viewModel_.image.isNull() && !viewModel_.altText.isEmpty()) {
        painter.setPen(QColor(128, 128, 128));
        painter.drawText(box, Qt::AlignCenter, viewModel_.altText);
    }
    // Comes last and covers the picture, so an opaque selection colour would hide it.
    if (viewModel_.selected) {
        painter.setBrush(viewModel_.selectionColor);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(box, 8, 8);
    }
    painter.restore();
}

}  // namespace kit::editor
