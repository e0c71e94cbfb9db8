#pragma once

// The editor's text blocks in the application's style: plain paragraphs and headings (their
// spacing by level, the hint of a document's only line), numbered and bulleted list items (the
// marker column) and quotes (the bar at their left).

#include "kit/editor/view/component_builder.h"
#include "kit/editor/view/component_view_models.h"

#include <QString>

#include <functional>
#include <set>
#include <utility>

namespace quillane {

// A plain paragraph or heading; `isOnlyNode` when the document held only this line when the
// view model was made (it then shows its block type's hint while empty).
struct ParagraphWithHintComponentViewModel
    : kit::editor::ViewModelOf<ParagraphWithHintComponentViewModel, kit::editor::HintComponentViewModel> {
    QString blockType;  // empty without one
    bool isOnlyNode = false;
    bool sameAs(const ParagraphWithHintComponentViewModel& o) const {
        return HintComponentViewModel::sameAs(o) && blockType == o.blockType && isOnlyNode == o.isOnlyNode;
    }
};

// A numbered or bulleted item; `indent` is the drawn indent (held to 0..10), `storedIndent` the
// node's own.
struct ZynListItemComponentViewModel : kit::editor::ViewModelOf<ZynListItemComponentViewModel, kit::editor::ListItemComponentViewModel> {
    int storedIndent = 0;
    bool sameAs(const ZynListItemComponentViewModel& o) const { return ListItemComponentViewModel::sameAs(o) && storedIndent == o.storedIndent; }
};

// A quote: no background, a bar at its left in `barColor`.
struct ZynBlockquoteComponentViewModel : kit::editor::ViewModelOf<ZynBlockquoteComponentViewModel, kit::editor::BlockquoteComponentViewModel> {
    QColor barColor;
    bool sameAs(const ZynBlockquoteComponentViewModel& o) const { return BlockquoteComponentViewModel::sameAs(o) && barColor == o.barColor; }
};

// Reports a stored value drawn otherwise once per line and message (view models are made on
// every change of the document).
class InvalidValueReport {
public:
    explicit InvalidValueReport(std::function<void(QString)> report) : report_(std::move(report)) {}
    void operator()(const QString& nodeId, const QString& message) const {
        if (report_ && reported_.insert(nodeId + QLatin1Char('\n') + message).second) report_(message);
    }

private:
    std::function<void(QString)> report_;
    mutable std::set<QString> reported_;
};

// The hint of the only line, by its block type: none or "paragraph", the three headings; any
// other block type has none (an empty text).
QString onlyLineHint(const QString& blockType);

// Space above and below a paragraph by its block type: headings 22/18/16 above and 8 below,
// everything else 4 and 4.
std::pair<qreal, qreal> paragraphSpacing(const QString& blockType);

// A numbered item's number: 1 plus the numbered items of the same indent right above it,
// deeper numbered items skipped; any other line (a shallower item, a bulleted one) ends the
// count.
int orderedListOrdinal(const kit::editor::Document& document, const kit::editor::DocumentNode& node);

// The indents a list item is drawn with.
inline constexpr int kMaxDrawnIndent = 10;

// The builders, in the order they must stand (a quote before the paragraphs, which would take
// it). `reportInvalid` hears of a stored value drawn otherwise ("Invalid indent: 14").
std::vector<kit::editor::ComponentBuilderPtr> textBlockComponentBuilders(bool dark, std::function<void(QString message)> reportInvalid);

}  // namespace quillane
