/*
 * Builds a row of buttons from one ordered list of block types and reports presses through the
 * callbacks in its props. The list decides both which buttons exist and their order, and each
 * button's object name is derived from its type, which is how button() finds it again. Neither the
 * bar nor its buttons accept focus, so a press leaves the keyboard where it was.
 */
#include "ui/quillane/ui/task_details/view/task_details_bottom_bar.h"

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_display.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"

#include <QHBoxLayout>

namespace quillane {

const std::vector<BlockType>& TaskDetailsBottomNavigationBar::blockTypes() {
    // Built on the first call and shared afterwards, so the returned reference stays valid. Adding
    // a type here adds its button.
    static const std::vector<BlockType> types{BlockType::task,       BlockType::talk,    BlockType::paragraph,       BlockType::heading1,
                                              BlockType::heading2,   BlockType::heading3, BlockType::make,           BlockType::divider,
                                              BlockType::orderedListItem, BlockType::unorderedListItem, BlockType::blockquote,
                                              BlockType::image,      BlockType::attachment};
    return types;
}

TaskDetailsBottomNavigationBar::TaskDetailsBottomNavigationBar(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("taskDetailsBottomBar"));
    setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(4);
    for (BlockType type : blockTypes()) {
        zyn::ZynButton::Props button;
        button.icon = type == BlockType::task ? zyn::QuillaneIcons::add : blockTypeIcon(type);
        if (type == BlockType::task) {
            button.label = AppLocalizations::current().inlineTaskAddHint();
            button.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::bright);
        } else {
            button.style = zyn::IconZynButtonStyle::make(zyn::ZynButtonVariant::text);
        }
        // 12 more above to hit.
        button.hitTargetPadding = QMarginsF(0, 12, 0, 0);
        // Created with empty props first, because the press handler needs the button's pointer to
        // report its position; the real props follow below.
        auto* shown = new zyn::ZynButton({}, this);
        button.onPressed = [this, type, shown] {
            // Talk is decided first and never reaches onBlockTypeSelected, even when onTalk is
            // unset; the press then does nothing.
            if (type == BlockType::talk) {
                // boxRect() is in the button's own coordinates, so its corner is mapped to the
                // window. The corner is rounded to whole pixels, while the size keeps its
                // fractions.
                if (props_.onTalk) props_.onTalk(QRectF(shown->mapTo(shown->window(), shown->boxRect().topLeft().toPoint()), shown->boxRect().size()));
            } else if (props_.onBlockTypeSelected) {
                props_.onBlockTypeSelected(type);
            }
        };
        shown->setProps(std::move(button));
        shown->setObjectName(QStringLiteral("taskDetailsBottomBar:") + blockTypeName(type));
        shown->setFocusPolicy(Qt::NoFocus);
        row->addWidget(shown);
    }
    // Takes up the spare width, so the buttons stay together at the start of the row.
    row->addStretch(1);
}

QWidget* TaskDetailsBottomNavigationBar::button(BlockType type) const {
    // Null for a type that is not in blockTypes().
    return findChild<QWidget*>(QStringLiteral("taskDetailsBottomBar:") + blockTypeName(type));
}

}  // namespace quillane

#include "moc_task_details_bottom_bar.cpp"
