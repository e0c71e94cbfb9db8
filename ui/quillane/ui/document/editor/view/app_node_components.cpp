#include "ui/quillane/ui/document/editor/view/app_node_components.h"

#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include "kit/async/clock.h"
#include "kit/editor/model/document.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/node_requests.h"
#include "kit/editor/view/node_components.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>
#include <typeinfo>

namespace quillane {

namespace {

using kit::editor::ComponentViewModel;
using kit::editor::DocumentNode;
using kit::editor::NodeComponent;

template <class T>
const T* exactly(const DocumentNode& node) {
    return typeid(node) == typeid(T) ? static_cast<const T*>(&node) : nullptr;
}

class TaskItemBuilder final : public kit::editor::ComponentBuilder {
public:
    std::unique_ptr<ComponentViewModel> createViewModel(const kit::editor::Document&, const DocumentNode& node) const override {
        const auto* task = exactly<TaskItemNode>(node);
        if (!task) return nullptr;
        auto vm = std::make_unique<kit::editor::TaskComponentViewModel>();
        vm->nodeId = node.id();
        vm->text = task->text();
        vm->textStyleBuilder = kit::editor::noStyleBuilder();
        vm->isComplete = task->isCompleted();
        return vm;
    }
    std::unique_ptr<NodeComponent> createComponent(const kit::editor::ComponentContext& context, const ComponentViewModel& vm) const override {
        if (typeid(vm) != typeid(kit::editor::TaskComponentViewModel)) return nullptr;
        if (!exactly<TaskItemNode>(*context.document.nodeById(vm.nodeId))) return nullptr;
        QPointer<kit::editor::Editor> editor = context.editor;
        const QString id = vm.nodeId;
        auto toggle = [editor, id] {
            if (!editor) return;
            const auto* task = exactly<TaskItemNode>(*editor->document().nodeById(id));
            if (!task) return;
            TaskItemNodeChanges changes;
            changes.completedAt = task->isCompleted()
                                      ? FieldChange<zyn::UtcDateTime>::setNone()
                                      : FieldChange<zyn::UtcDateTime>::set(zyn::UtcDateTime::fromMicrosecondsSinceEpoch(kit::currentClock().nowMicros()));
            editor->execute(std::make_shared<const kit::editor::ReplaceNodeRequest>(id, task->copyTaskItemNodeWith(changes)));
        };
        return std::make_unique<kit::editor::TaskComponent>(static_cast<const kit::editor::TaskComponentViewModel&>(vm),
                                                            context.editor ? std::function<void()>(toggle) : std::function<void()>());
    }
};

class DividerComponent final : public kit::editor::BlockDocumentComponent, public NodeComponent {
public:
    explicit DividerComponent(const DividerComponentViewModel& vm) : vm_(vm) {}
    const ComponentViewModel& viewModel() const override { return vm_; }
    void setViewModel(const ComponentViewModel& vm) override { vm_ = static_cast<const DividerComponentViewModel&>(vm); }
    void layout(qreal width) override { setSize(QSizeF(width, vm_.padding.top() + 28 + vm_.padding.bottom())); }
    QSizeF size() const override { return BlockDocumentComponent::size(); }
    void paint(QPainter& painter) const override {
        const QRectF box = QRectF(QPointF(), size()).marginsRemoved(vm_.padding);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        if (vm_.selected) {
            QColor highlight = vm_.color;
            highlight.setAlpha(40);
            painter.fillRect(box, highlight);
        }
        // Each variant a line of its own: the wave's length and height and the ends' marks vary.
        const int v = vm_.variantIndex;
        const qreal mid = box.center().y();
        const qreal wave = 4 + (v % 4) * 3;
        const qreal amplitude = v < 4 ? 2.5 : 0.0;
        QPainterPath path;
        path.moveTo(box.left() + 8, mid);
        for (qreal x = box.left() + 8; x <= box.right() - 8; x += 1) {
            path.lineTo(x, mid + amplitude * std::sin((x - box.left()) / wave));
        }
        QPen pen(vm_.color, v < 4 ? 2.0 : 2.5, v >= 4 && v % 2 ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.drawPath(path);
        painter.setPen(Qt::NoPen);
        painter.setBrush(vm_.color);
        const qreal dot = 3 + (v % 3);
        painter.drawEllipse(QPointF(box.left() + 4, mid), dot, dot);
        painter.drawEllipse(QPointF(box.right() - 4, mid), dot, dot);
        painter.restore();
    }

private:
    DividerComponentViewModel vm_;
};

class DividerBuilder final : public kit::editor::ComponentBuilder {
public:
    explicit DividerBuilder(bool dark) : dark_(dark) {}
    std::unique_ptr<ComponentViewModel> createViewModel(const kit::editor::Document&, const DocumentNode& node) const override {
        const auto* divider = exactly<DividerNode>(node);
        if (!divider) return nullptr;
        auto vm = std::make_unique<DividerComponentViewModel>();
        vm->nodeId = node.id();
        vm->colorIndex = divider->drawnColorIndex();
        vm->variantIndex = divider->drawnVariantIndex();
        vm->color = dividerColor(vm->colorIndex, dark_);
        return vm;
    }
    std::unique_ptr<NodeComponent> createComponent(const kit::editor::ComponentContext&, const ComponentViewModel& vm) const override {
        if (typeid(vm) != typeid(DividerComponentViewModel)) return nullptr;
        return std::make_unique<DividerComponent>(static_cast<const DividerComponentViewModel&>(vm));
    }

private:
    bool dark_;
};

class EmbedRowComponent final : public kit::editor::BlockDocumentComponent, public NodeComponent {
public:
    explicit EmbedRowComponent(const EmbedRowComponentViewModel& vm) : vm_(vm) {}
    const ComponentViewModel& viewModel() const override { return vm_; }
    void setViewModel(const ComponentViewModel& vm) override { vm_ = static_cast<const EmbedRowComponentViewModel&>(vm); }
    void layout(qreal width) override { setSize(QSizeF(width, vm_.padding.top() + 44 + vm_.padding.bottom())); }
    QSizeF size() const override { return BlockDocumentComponent::size(); }
    void paint(QPainter& painter) const override {
        const QRectF box = QRectF(QPointF(), size()).marginsRemoved(vm_.padding).adjusted(0, 2, 0, -2);
        const QColor fill = vm_.dark ? QColor(0x2C, 0x2C, 0x2E) : QColor(0xF2, 0xF2, 0xF7);
        const QColor border = vm_.selected ? QColor(0x25, 0x63, 0xEB) : (vm_.dark ? QColor(0x3A, 0x3A, 0x3C) : QColor(0xE5, 0xE5, 0xEA));
        const QColor primary = vm_.dark ? QColor(0xF2, 0xF2, 0xF7) : QColor(0x1C, 0x1C, 0x1E);
        const QColor secondary = vm_.dark ? QColor(0x98, 0x98, 0x9F) : QColor(0x6C, 0x6C, 0x70);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(box, 8, 8);
        // The icon: a list's lines or a file's page.
        const QRectF icon(box.left() + 12, box.center().y() - 9, 18, 18);
        painter.setPen(QPen(secondary, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        if (vm_.kind == EmbedRowComponentViewModel::Kind::sublist) {
            for (int i = 0; i < 3; ++i) {
                const qreal y = icon.top() + 4 + i * 5;
                painter.drawPoint(QPointF(icon.left() + 2, y));
                painter.drawLine(QPointF(icon.left() + 6, y), QPointF(icon.right(), y));
            }
        } else {
            QPainterPath page;
            page.moveTo(icon.left() + 3, icon.top());
            page.lineTo(icon.right() - 5, icon.top());
            page.lineTo(icon.right(), icon.top() + 5);
            page.lineTo(icon.right(), icon.bottom());
            page.lineTo(icon.left() + 3, icon.bottom());
            page.closeSubpath();
            painter.drawPath(page);
        }
        QFont font = painter.font();
        font.setPixelSize(14);
        font.setWeight(QFont::Medium);
        painter.setFont(font);
        painter.setPen(primary);
        const QRectF text(icon.right() + 10, box.top(), box.right() - icon.right() - 22, box.height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, painter.fontMetrics().elidedText(vm_.title, Qt::ElideRight, int(text.width() * 0.7)));
        font.setWeight(QFont::Normal);
        font.setPixelSize(12);
        painter.setFont(font);
        painter.setPen(secondary);
        painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, vm_.detail);
        painter.restore();
    }

private:
    EmbedRowComponentViewModel vm_;
};

class EmbedRowBuilder final : public kit::editor::ComponentBuilder {
public:
    EmbedRowBuilder(bool dark, EmbedTitles titles) : dark_(dark), titles_(std::move(titles)) {}
    std::unique_ptr<ComponentViewModel> createViewModel(const kit::editor::Document&, const DocumentNode& node) const override {
        auto vm = std::make_unique<EmbedRowComponentViewModel>();
        vm->nodeId = node.id();
        vm->dark = dark_;
        if (const auto* sublist = exactly<SublistNode>(node)) {
            vm->kind = EmbedRowComponentViewModel::Kind::sublist;
            vm->title = titles_.sublistTitle ? titles_.sublistTitle(sublist->sublistId()) : QString();
            if (vm->title.isEmpty()) vm->title = QStringLiteral("Untitled list");
            vm->detail = QStringLiteral("List");
        } else if (const auto* attachment = exactly<AttachmentNode>(node)) {
            vm->kind = EmbedRowComponentViewModel::Kind::attachment;
            vm->title = titles_.attachmentName ? titles_.attachmentName(attachment->attachmentId()) : QString();
            if (vm->title.isEmpty()) vm->title = QStringLiteral("Attachment");
            vm->detail = QStringLiteral("File");
        } else {
            return nullptr;
        }
        return vm;
    }
    std::unique_ptr<NodeComponent> createComponent(const kit::editor::ComponentContext&, const ComponentViewModel& vm) const override {
        if (typeid(vm) != typeid(EmbedRowComponentViewModel)) return nullptr;
        return std::make_unique<EmbedRowComponent>(static_cast<const EmbedRowComponentViewModel&>(vm));
    }

private:
    bool dark_;
    EmbedTitles titles_;
};

}  // namespace

QColor dividerColor(int colorIndex, bool dark) {
    static constexpr QRgb light[DividerNode::kColorCount] = {0xFF8E8E93, 0xFF2563EB, 0xFF16A34A, 0xFFEA580C, 0xFFDB2777};
    static constexpr QRgb darkColors[DividerNode::kColorCount] = {0xFF98989F, 0xFF60A5FA, 0xFF4ADE80, 0xFFFB923C, 0xFFF472B6};
    const int index = colorIndex >= 0 && colorIndex < DividerNode::kColorCount ? colorIndex : 0;
    return QColor::fromRgba(dark ? darkColors[index] : light[index]);
}

std::vector<kit::editor::ComponentBuilderPtr> appNodeComponentBuilders(bool dark, EmbedTitles titles) {
    return {std::make_shared<TaskItemBuilder>(), std::make_shared<DividerBuilder>(dark), std::make_shared<EmbedRowBuilder>(dark, std::move(titles))};
}

}  // namespace quillane
