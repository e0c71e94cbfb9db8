#pragma once

#include "kit/editor/model/attributed_text.h"
#include "kit/editor/view/laid_out_text.h"

#include <QColor>
#include <QImage>
#include <QMarginsF>

#include <memory>
#include <optional>

namespace kit::editor {

// What a component shows, as a value: the builders make it from a node, the style phases
// change copies of it, and equality decides whether the component is laid out and painted
// again.
struct ComponentViewModel {
    QString nodeId;
    std::optional<qreal> maxWidth;
    QMarginsF padding;

    virtual ~ComponentViewModel() = default;
    virtual std::unique_ptr<ComponentViewModel> clone() const = 0;
    virtual bool equals(const ComponentViewModel& other) const = 0;

protected:
    bool baseEquals(const ComponentViewModel& o) const {
        return nodeId == o.nodeId && maxWidth == o.maxWidth && padding == o.padding;
    }
};

template <class Self, class Base>
struct ViewModelOf : Base {
    std::unique_ptr<ComponentViewModel> clone() const override { return std::make_unique<Self>(static_cast<const Self&>(*this)); }
    bool equals(const ComponentViewModel& other) const override {
        const auto* o = dynamic_cast<const Self*>(&other);
        return o && typeid(other) == typeid(Self) && static_cast<const Self&>(*this).sameAs(*o);
    }
};

// A text component: the text and how it looks; the selection and composing region inside it.
struct TextComponentViewModel : ComponentViewModel {
    AttributedText text;
    kit::TextStyle textStyle;
    std::shared_ptr<const InlineTextStyler> textStyleBuilder;
    std::vector<InlineViewBuilderPtr> inlineViewBuilders;
    Qt::LayoutDirection textDirection = Qt::LayoutDirectionAuto;
    Qt::Alignment textAlignment = Qt::AlignLeft;
    std::optional<TextRange> selection;
    QColor selectionColor = Qt::transparent;
    bool highlightWhenEmpty = false;
    std::optional<TextRange> composingRegion;
    UnderlineStyle composingRegionUnderlineStyle;
    bool showComposingRegionUnderline = false;
    std::vector<TextRange> spellingErrors;
    UnderlineStyle spellingErrorUnderlineStyle{UnderlineStyle::Kind::squiggle, QColor(0xFF, 0, 0)};

    TextLayoutInput layoutInput() const;
    bool textEquals(const TextComponentViewModel& o) const;
};

// The shared no-style builder: text in the base style, attributions not drawn.
std::shared_ptr<const InlineTextStyler> noStyleBuilder();

struct ParagraphComponentViewModel : ViewModelOf<ParagraphComponentViewModel, TextComponentViewModel> {
    QString blockType = QStringLiteral("paragraph");
    bool sameAs(const ParagraphComponentViewModel& o) const { return textEquals(o) && blockType == o.blockType; }
};

struct HintComponentViewModel : ViewModelOf<HintComponentViewModel, TextComponentViewModel> {
    QString hintText;
    kit::TextStyle hintStyle;
    bool sameAs(const HintComponentViewModel& o) const {
        return textEquals(o) && hintText == o.hintText && hintStyle == o.hintStyle;
    }
};

struct ListItemComponentViewModel : ViewModelOf<ListItemComponentViewModel, TextComponentViewModel> {
    bool ordered = false;
    int indent = 0;
    int ordinal = 1;  // the number shown by an ordered item
    QColor dotColor = Qt::black;
    bool sameAs(const ListItemComponentViewModel& o) const {
        return textEquals(o) && ordered == o.ordered && indent == o.indent && ordinal == o.ordinal && dotColor == o.dotColor;
    }
};

struct TaskComponentViewModel : ViewModelOf<TaskComponentViewModel, TextComponentViewModel> {
    bool isComplete = false;
    QColor checkboxColor = QColor(0x25, 0x63, 0xEB);
    bool sameAs(const TaskComponentViewModel& o) const {
        return textEquals(o) && isComplete == o.isComplete && checkboxColor == o.checkboxColor;
    }
};

struct BlockquoteComponentViewModel : ViewModelOf<BlockquoteComponentViewModel, TextComponentViewModel> {
    QColor backgroundColor = QColor(0, 0, 0, 16);
    qreal borderRadius = 4;
    bool sameAs(const BlockquoteComponentViewModel& o) const {
        return textEquals(o) && backgroundColor == o.backgroundColor && borderRadius == o.borderRadius;
    }
};

// An image block: the box of `height` with the alt text until the picture is loaded, then the
// picture at the column's width (never wider than it is, nor taller than `maxImageHeight`).
struct ImageComponentViewModel : ViewModelOf<ImageComponentViewModel, ComponentViewModel> {
    QString imageUrl;
    QString altText;
    qreal height = 160;
    QImage image;
    qreal maxImageHeight = 480;
    bool selected = false;
    QColor selectionColor = Qt::transparent;
    QColor placeholderColor = QColor(0, 0, 0, 20);
    bool sameAs(const ImageComponentViewModel& o) const {
        return baseEquals(o) && imageUrl == o.imageUrl && altText == o.altText && height == o.height &&
               image.cacheKey() == o.image.cacheKey() && maxImageHeight == o.maxImageHeight && selected == o.selected &&
               selectionColor == o.selectionColor && placeholderColor == o.placeholderColor;
    }
};

}  // namespace kit::editor
