/*
 * Gives tests a document with exact geometry and no fonts, widgets or painting. The layout walks
 * the document's nodes in order and sums their heights, so positions follow from line counts
 * alone. Both geometry queries get their components from componentByNodeId, which builds them on
 * demand and rebuilds one when its node has been exchanged. ViewFixture puts this layout on top of
 * an editor fixture and hands the operations and the keyboard context a callback to it, so edits
 * and caret movement work against the same document.
 */
#pragma once

#include "kit/editor/input/common_editor_operations.h"
#include "kit/editor/input/document_layout.h"
#include "kit/editor/input/keyboard_action.h"
#include "kit/editor/model/monospace_text_layout.h"
#include "kit/editor/model/tests/editor_fixture.h"

#include <map>
#include <memory>

namespace kit::editor::testing {

// A text node laid out in fixed cells: `columns` characters of 8 px per line, 16 px lines.
class MonospaceComponent final : public TextDocumentComponent {
public:
    // layout_ reads the member text_, not the moved-from parameter, so text_ must stay declared
    // before layout_.
    MonospaceComponent(QString text, int columns) : text_(std::move(text)), columns_(columns), layout_(text_, columns) {}
    // An empty text still takes one line. With 20 columns, three lines give 160 x 48 and no lines
    // give 160 x 16.
    QSizeF size() const override { return {columns_ * 8.0, std::max<qsizetype>(1, layout_.lines().size()) * 16.0}; }
    int textLength() const override { return int(text_.size()); }
    const TextLayout* textLayout() const override { return &layout_; }

protected:
    QString plainText() const override { return text_; }

private:
    QString text_;
    int columns_;
    MonospaceTextLayout layout_;
};

// The document's nodes stacked in one column: text nodes in monospace cells, blocks 40 high.
class FakeDocumentLayout final : public DocumentLayout {
public:
    FakeDocumentLayout(const Document& document, int columns = 20) : document_(document), columns_(columns) {}

    const Document& document() const override { return document_; }
    const DocumentComponent* componentByNodeId(const QString& id) const override {
        const auto node = document_.nodeById(id);
        if (!node) return nullptr;
        auto& slot = cache_[id];
        // An edit that puts a new node object under the same id makes the pointers differ and the
        // component is rebuilt. The slot holds the old node alive, so its address cannot be reused
        // by the new one. A returned pointer is good until its slot is rebuilt.
        if (slot.first != node) {
            slot.first = node;
            if (const auto* text = dynamic_cast<const TextNode*>(node.get()))
                slot.second = std::make_unique<MonospaceComponent>(text->text().text(), columns_);
            else
                slot.second = std::make_unique<BlockDocumentComponent>(QSizeF(columns_ * 8.0, 40));
        }
        return slot.second.get();
    }
    std::optional<QRectF> componentRect(const QString& id) const override {
        qreal top = 0;
        for (const auto& node : document_.nodes()) {
            const QSizeF size = componentByNodeId(node->id())->size();
            if (node->id() == id) return QRectF(QPointF(0, top), size);
            top += size.height();
        }
        return std::nullopt;
    }
    QString nodeIdAtY(qreal y) const override {
        qreal top = 0;
        QString last;
        for (const auto& node : document_.nodes()) {
            top += componentByNodeId(node->id())->size().height();
            last = node->id();
            // The comparison is strict: with two one-line paragraphs, y = 16 already belongs to
            // the second. A negative y gives the first node, a y below everything the last, and an
            // empty document a null string.
            if (y < top) return last;
        }
        return last;
    }

private:
    const Document& document_;
    int columns_;
    mutable std::map<QString, std::pair<NodePtr, std::unique_ptr<DocumentComponent>>> cache_;
};

// An editor, its fake layout, the common operations and the keyboard actions' context.
struct ViewFixture : EditorFixture {
    // The base comes first, so the document and composer exist when the members are built. The
    // callbacks capture `this`, so a fixture must stay where it was made, and their explicit
    // return type hands out the layout by reference instead of a copy.
    explicit ViewFixture(std::vector<NodePtr> nodes, std::optional<DocumentSelection> selection = {}, int columns = 20)
        : EditorFixture(std::move(nodes), std::move(selection)),
          layout(*document, columns),
          ops(*editor, [this]() -> const DocumentLayout& { return layout; }),
          context{*editor, *document, *composer, [this]() -> const DocumentLayout& { return layout; }, ops} {}

    QString text() const { return describeDocument(*document); }
    QString selectionText() const { return describeSelection(composer->selection()); }

    FakeDocumentLayout layout;
    CommonEditorOperations ops;
    EditorViewContext context;
};

}  // namespace kit::editor::testing
