#pragma once

#include "kit/editor/view/component_builder.h"

#include <QColor>
#include <QString>

#include <functional>
#include <vector>

namespace quillane {

// How a divider looks: its colour (one of five) and drawn variant (one of eight). An index the
// node holds outside its range is drawn as 0.
struct DividerComponentViewModel : kit::editor::ViewModelOf<DividerComponentViewModel, kit::editor::ComponentViewModel> {
    int colorIndex = 0;
    int variantIndex = 0;
    QColor color;
    bool selected = false;
    bool sameAs(const DividerComponentViewModel& o) const {
        return baseEquals(o) && colorIndex == o.colorIndex && variantIndex == o.variantIndex && color == o.color && selected == o.selected;
    }
};

// A row standing for an embedded list or attachment: an icon, a title and a secondary line.
struct EmbedRowComponentViewModel : kit::editor::ViewModelOf<EmbedRowComponentViewModel, kit::editor::ComponentViewModel> {
    enum class Kind { sublist, attachment };
    Kind kind = Kind::sublist;
    QString title;
    QString detail;
    bool dark = false;
    bool selected = false;
    bool sameAs(const EmbedRowComponentViewModel& o) const {
        return baseEquals(o) && kind == o.kind && title == o.title && detail == o.detail && dark == o.dark && selected == o.selected;
    }
};

// The five divider colours, light or dark.
QColor dividerColor(int colorIndex, bool dark);

// What the rows show of embedded lists and attachments; empty answers show "Untitled list" and
// "Attachment".
struct EmbedTitles {
    std::function<QString(const QString& sublistId)> sublistTitle;
    std::function<QString(const QString& attachmentId)> attachmentName;
};

// The builders of the application's nodes, to stand before the toolkit's: task lines (the
// toolkit's checkbox line; the box completes or reopens the line's task), dividers, sublist rows
// and attachment rows.
std::vector<kit::editor::ComponentBuilderPtr> appNodeComponentBuilders(bool dark, EmbedTitles titles = {});

}  // namespace quillane
