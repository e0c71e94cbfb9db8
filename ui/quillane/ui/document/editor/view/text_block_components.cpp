/*
 * Turns document nodes into view models, and those into the components that paint paragraphs, list
 * items and quotes. A builder's two methods each test the exact type they are given and return
 * null for one they don't handle, so the editor can offer a node to several builders. View models
 * carry what the components need to draw, so painting never goes back to the document. The free
 * functions at the end supply hints, spacing and numbering to the code above them.
 */
#include "ui/quillane/ui/document/editor/view/text_block_components.h"

#include "ui/quillane/ui/document/editor/view/app_node_components.h"

#include "kit/editor/model/document.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/view/node_components.h"

#include <QPainter>

#include <algorithm>
#include <memory>
#include <set>
#include <typeinfo>

namespace quillane {

namespace {

using kit::editor::ComponentViewModel;
using kit::editor::DocumentNode;
using kit::editor::NodeComponent;

QString blockTypeOf(const DocumentNode& node) {
    const auto type = node.blockType();
    return type ? type->id() : QString();
}

// Span ends include their last character while the ranges exclude it, hence the + 1: a span from 0
// to 4 becomes the range 0 to 5. Spans without an attribution are passed over.
std::vector<kit::editor::TextRange> spellingErrorsOf(const kit::editor::AttributedText& text) {
    std::vector<kit::editor::TextRange> ranges;
    for (const auto& span : text.spans())
        if (span.attribution && span.attribution->id() == QLatin1String("spelling-error")) ranges.push_back({span.start, span.end + 1});
    return ranges;
}

// Fills what the three builders have in common. Direction, alignment, indent and numbering differ
// by kind of block and stay with the caller.
template <class VM>
void fillText(VM& vm, const DocumentNode& node, const kit::editor::TextNode& text) {
    vm.nodeId = node.id();
    vm.text = text.text();
    vm.textStyleBuilder = kit::editor::noStyleBuilder();
    vm.spellingErrors = spellingErrorsOf(text.text());
}

// --- paragraphs and headings ---

class ParagraphWithHintComponent final : public kit::editor::HintComponent {
public:
    // Both ways in, this constructor and setViewModel, pass through spaced(); if one skipped it,
    // the spacing would change between the first build and an update. It is static because it runs
    // before the base class exists.
    explicit ParagraphWithHintComponent(const ParagraphWithHintComponentViewModel& vm) : HintComponent(spaced(vm)) {}
    void setViewModel(const ComponentViewModel& vm) override {
        HintComponent::setViewModel(spaced(static_cast<const ParagraphWithHintComponentViewModel&>(vm)));
    }

private:
    // The stylesheet's sides with the block type's own space above and below.
    static ParagraphWithHintComponentViewModel spaced(const ParagraphWithHintComponentViewModel& vm) {
        // Works on a copy because the caller's view model is const and keeps the stylesheet's
        // padding. For "header1" the copy gets 22 on top and 8 below, with left and right
        // untouched.
        ParagraphWithHintComponentViewModel copy = vm;
        const auto [above, below] = paragraphSpacing(vm.blockType);
        copy.padding.setTop(above);
        copy.padding.setBottom(below);
        return copy;
    }
};

class ParagraphWithHintBuilder final : public kit::editor::ComponentBuilder {
public:
    std::unique_ptr<ComponentViewModel> createViewModel(const kit::editor::Document& document, const DocumentNode& node) const override {
        // Compares the exact type, so a class derived from ParagraphNode is refused here, which a
        // dynamic_cast would let through.
        if (typeid(node) != typeid(kit::editor::ParagraphNode)) return nullptr;
        const auto& paragraph = static_cast<const kit::editor::ParagraphNode&>(node);
        auto vm = std::make_unique<ParagraphWithHintComponentViewModel>();
        fillText(*vm, node, paragraph);
        vm->blockType = blockTypeOf(node);
        // Depends on the whole document, not on this node alone: adding a second line changes the
        // first line's view model too, and sameAs() compares the flag so that the change is
        // noticed.
        vm->isOnlyNode = document.nodeCount() == 1;
        vm->textDirection = paragraph.text().text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        vm->hintText = vm->isOnlyNode ? onlyLineHint(vm->blockType) : QString();
        return vm;
    }
    std::unique_ptr<NodeComponent> createComponent(const kit::editor::ComponentContext&, const ComponentViewModel& vm) const override {
        if (typeid(vm) != typeid(ParagraphWithHintComponentViewModel)) return nullptr;
        return std::make_unique<ParagraphWithHintComponent>(static_cast<const ParagraphWithHintComponentViewModel&>(vm));
    }
};

// --- list items ---

// The marker column: 22 per indent level, a 20 wide marker box, 8 before the text.
constexpr qreal kIndentStep = 22;
constexpr qreal kMarkerWidth = 20;
constexpr qreal kMarkerGap = 8;
// Width of the box for numerals from 10 up. It shares its right edge with the 20 wide marker box,
// so it starts 42 - 20 = 22 further left, one indent step.
constexpr qreal kMarkerOverflow = 42;

class ZynListItemComponent final : public kit::editor::TextNodeComponent {
public:
    using TextNodeComponent::TextNodeComponent;

    // The cast is unchecked and relies on createComponent having compared the exact type first.
    const ZynListItemComponentViewModel& item() const { return static_cast<const ZynListItemComponentViewModel&>(viewModel()); }
    // The marker's box, in the component's coordinates, on the first line.
    QRectF markerBox() const {
        // The caret at offset 0 gives the top and height of the first line, so the marker stays
        // there when the text wraps. With indent 2 and no left padding the box runs from 44 to 64.
        const QRectF line = laidOutText().caretRect(0).translated(textOrigin());
        return QRectF(item().padding.left() + kIndentStep * item().indent, line.top(), kMarkerWidth, line.height());
    }

protected:
    // Must agree with markerBox(): at indent 2 this is 44 + 20 + 8 = 72, which leaves the gap of 8
    // after a marker box ending at 64. The left padding is not part of it.
    qreal leadingWidth() const override { return kIndentStep * item().indent + kMarkerWidth + kMarkerGap; }

    void paintLeading(QPainter& painter) const override {
        const ZynListItemComponentViewModel& vm = item();
        const QRectF box = markerBox();
        // Paired with the restore() below, so the marker's font and pen don't carry over into what
        // is painted next.
        painter.save();
        painter.setFont(vm.textStyle.toFont());
        painter.setPen(vm.dotColor);
        if (vm.ordered) {
            // Up to 9 centred in the column; from 10 right-aligned, spilling to the left.
            const QString numeral = QString::number(vm.ordinal) + QLatin1Char('.');
            if (vm.ordinal <= 9)
                painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip, numeral);
            else
                painter.drawText(QRectF(box.right() - kMarkerOverflow, box.top(), kMarkerOverflow, box.height()),
                                 Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, numeral);
        } else {
            painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip, QStringLiteral("•"));
        }
        painter.restore();
    }
};

class ZynListItemBuilder final : public kit::editor::ComponentBuilder {
public:
    explicit ZynListItemBuilder(std::shared_ptr<InvalidValueReport> report) : report_(std::move(report)) {}

    std::unique_ptr<ComponentViewModel> createViewModel(const kit::editor::Document& document, const DocumentNode& node) const override {
        if (typeid(node) != typeid(kit::editor::ListItemNode)) return nullptr;
        const auto& item = static_cast<const kit::editor::ListItemNode&>(node);
        auto vm = std::make_unique<ZynListItemComponentViewModel>();
        fillText(*vm, node, item);
        vm->ordered = item.itemType() == kit::editor::ListItemType::ordered;
        // Kept beside the drawn indent for sameAs(): a change from 12 to 14 draws the same but
        // still makes the view models differ.
        vm->storedIndent = item.indent();
        vm->indent = std::clamp(item.indent(), 0, kMaxDrawnIndent);
        // A stored 14 is drawn at 10 and a stored -1 at 0, and both are reported with the stored
        // value. View models are made again and again, so the repeats are dropped in
        // InvalidValueReport.
        if (vm->indent != item.indent()) (*report_)(node.id(), QStringLiteral("Invalid indent: %1").arg(item.indent()));
        // Bulleted items skip the walk up the document and keep the default ordinal.
        if (vm->ordered) vm->ordinal = orderedListOrdinal(document, node);
        return vm;
    }
    std::unique_ptr<NodeComponent> createComponent(const kit::editor::ComponentContext&, const ComponentViewModel& vm) const override {
        if (typeid(vm) != typeid(ZynListItemComponentViewModel)) return nullptr;
        return std::make_unique<ZynListItemComponent>(static_cast<const ZynListItemComponentViewModel&>(vm));
    }

private:
    std::shared_ptr<InvalidValueReport> report_;
};

// --- quotes ---

constexpr qreal kQuoteBarWidth = 3;
constexpr qreal kQuoteTextInset = 10;

class ZynBlockquoteComponent final : public kit::editor::TextNodeComponent {
public:
    using TextNodeComponent::TextNodeComponent;

protected:
    // The bar covers 2 to 5 from the left edge, which leaves 5 between it and this inset.
    qreal leadingWidth() const override { return kQuoteTextInset; }
    void paintBackground(QPainter& painter) const override {
        const auto& vm = static_cast<const ZynBlockquoteComponentViewModel&>(viewModel());
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(vm.barColor);
        // Taking 4 off the height leaves 2 free above and below, and a radius of half the width
        // rounds the bar's ends fully.
        painter.drawRoundedRect(QRectF(2, 2, kQuoteBarWidth, size().height() - 4), kQuoteBarWidth / 2, kQuoteBarWidth / 2);
        painter.restore();
    }
};

// An explicit alignment wins over the text's direction. A missing value, one that isn't a string
// and an unknown word all fall through to the side where the text starts.
Qt::Alignment quoteAlignment(const DocumentNode& node, bool rightToLeft) {
    if (const auto value = node.metadata().value(QStringLiteral("textAlign"))) {
        if (const auto* text = std::get_if<QString>(&*value)) {
            if (*text == QLatin1String("left")) return Qt::AlignLeft;
            if (*text == QLatin1String("center")) return Qt::AlignHCenter;
            if (*text == QLatin1String("right")) return Qt::AlignRight;
            if (*text == QLatin1String("justify")) return Qt::AlignJustify;
        }
    }
    return rightToLeft ? Qt::AlignRight : Qt::AlignLeft;
}

class ZynBlockquoteBuilder final : public kit::editor::ComponentBuilder {
public:
    explicit ZynBlockquoteBuilder(bool dark) : dark_(dark) {}
    std::unique_ptr<ComponentViewModel> createViewModel(const kit::editor::Document&, const DocumentNode& node) const override {
        // A quote is a ParagraphNode told apart only by its block type, so both tests are needed;
        // other paragraphs are left for ParagraphWithHintBuilder.
        if (typeid(node) != typeid(kit::editor::ParagraphNode) || blockTypeOf(node) != QLatin1String("blockquote")) return nullptr;
        const auto& paragraph = static_cast<const kit::editor::ParagraphNode&>(node);
        auto vm = std::make_unique<ZynBlockquoteComponentViewModel>();
        fillText(*vm, node, paragraph);
        const bool rightToLeft = paragraph.text().text().isRightToLeft();
        vm->textDirection = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
        vm->textAlignment = quoteAlignment(node, rightToLeft);
        vm->borderRadius = 0;
        // The theme is fixed when the builder is made, so switching between dark and light takes
        // new builders.
        vm->barColor = dark_ ? QColor(0x63, 0x63, 0x66) : QColor(0xC7, 0xC7, 0xCC);
        return vm;
    }
    std::unique_ptr<NodeComponent> createComponent(const kit::editor::ComponentContext&, const ComponentViewModel& vm) const override {
        if (typeid(vm) != typeid(ZynBlockquoteComponentViewModel)) return nullptr;
        // The stylesheet gives quotes a background; this component draws only its bar.
        return std::make_unique<ZynBlockquoteComponent>(static_cast<const ZynBlockquoteComponentViewModel&>(vm));
    }

private:
    bool dark_;
};

}  // namespace

QString onlyLineHint(const QString& blockType) {
    if (blockType.isEmpty() || blockType == QLatin1String("paragraph")) return kDocumentParagraphHint;
    if (blockType == QLatin1String("header1")) return QStringLiteral("Heading 1");
    if (blockType == QLatin1String("header2")) return QStringLiteral("Heading 2");
    if (blockType == QLatin1String("header3")) return QStringLiteral("Heading 3");
    return QString();
}

std::pair<qreal, qreal> paragraphSpacing(const QString& blockType) {
    if (blockType == QLatin1String("header1")) return {22, 8};
    if (blockType == QLatin1String("header2")) return {18, 8};
    if (blockType == QLatin1String("header3")) return {16, 8};
    return {4, 4};
}

// For numbered items with indents 0, 1, 0 above a node of indent 0, the walk counts the nearest,
// passes over the deeper one, counts the first and returns 3.
int orderedListOrdinal(const kit::editor::Document& document, const DocumentNode& node) {
    const auto* item = dynamic_cast<const kit::editor::ListItemNode*>(&node);
    if (!item) return 1;
    int ordinal = 1;
    for (int i = document.indexOfNode(node.id()) - 1; i >= 0; --i) {
        const auto* above = dynamic_cast<const kit::editor::ListItemNode*>(document.nodeAt(i).get());
        // Tested before counting, so that a line ending the list is never counted itself. A deeper
        // numbered item passes this test and fails the next, which lets a nested list sit between
        // two items without restarting the outer numbers.
        if (!above || above->itemType() != kit::editor::ListItemType::ordered || above->indent() < item->indent()) break;
        if (above->indent() == item->indent()) ++ordinal;
    }
    return ordinal;
}

// The memory of what was already reported lives as long as these builders; a new call starts with
// an empty one and may report the same line again.
std::vector<kit::editor::ComponentBuilderPtr> textBlockComponentBuilders(bool dark, std::function<void(QString message)> reportInvalid) {
    auto report = std::make_shared<InvalidValueReport>(std::move(reportInvalid));
    return {std::make_shared<ZynBlockquoteBuilder>(dark), std::make_shared<ZynListItemBuilder>(report),
            std::make_shared<ParagraphWithHintBuilder>()};
}

}  // namespace quillane
